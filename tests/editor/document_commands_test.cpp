// The document's toolbar and commands on a real document in a real window:
// compiling into a real ROM file, debug compiles, decompiling into the
// document, the offset box, the label jump, the context menu, the keys and
// the emulator start.
#include "editor/document_commands.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>
#include <memory>

#include "../support/rom_builder.h"
#include "editor/code_edit.h"
#include "editor/document_toolbar.h"
#include "editor/frm_ivrel_ide.h"
#include "editor/label_jump.h"
#include "support/dialog_driver.h"
#include "tools/compiler_output/frm_compiler_output.h"
#include "ui_common/ini_file.h"
#include "ui_common/settings.h"
#include "ui_common/string_table.h"

using namespace korvex;

namespace {

// A file that can't be opened reads as empty. The emulator test relies on this when it polls for
// an output file that is not there yet.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A script at 0x800 that only ends, in a FireRed image of free space.
testing::RomBuilder SmallRom(std::size_t size = 0x30000) {
  testing::RomBuilder rom(size, 0xFF);
  rom.Game("BPR").Bytes(0x800, {0x02});
  return rom;
}

}  // namespace

// Each test gets a new folder, settings, window, document and command host from init. The tests
// work as a user does: Type sends keys, SelectRom puts a ROM into the document's ROM slot, and
// toolbar actions are triggered. Results are read from the ROM file, the document's model, the
// last status message and the dialogs that a DialogDriver answered.
class DocumentCommandsTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    // Tests change these through the host, for example no_log and the emulator path, so they start
    // from defaults each time, before the new host gets them.
    settings_ = Settings{};
    ini_ = std::make_unique<IniFile>(dir_->filePath("Settings.ini"));
    main_ = std::make_unique<QMainWindow>();
    doc_ = new FrmIvrelIDE(main_.get());
    main_->setCentralWidget(doc_);
    host_ = new DocumentCommandHost(main_.get(), settings_, *ini_);
    host_->SetProgramFolder(dir_->path());
    host_->Attach(doc_);
    // Looked up after Attach, since the commands are found as a child of the document.
    commands_ = doc_->findChild<DocumentCommands*>();
    status_.clear();
    connect(doc_, &FrmIvrelIDE::StatusMessage, this, [this](const QString& s) { status_ = s; });
    main_->resize(900, 500);
    main_->show();
    // Key and mouse events need a window that is really on screen and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
  }
  // The window goes first and takes the document with it. init replaces the folder and the ini
  // file before it makes a new window, and the old host still refers to that ini file. doc_, host_
  // and commands_ must not be used between here and the next init.
  void cleanup() { main_.reset(); }

  void CompileWritesTheBytesAndShowsTheLog() {
    // The "end" that SmallRom puts at 0x800 is wiped, so a 0x02 found there later must come from
    // the compile.
    const QString rom = RomFile(SmallRom().Fill(0x800, 1, 0xFF));
    Type("#dynamic 0x1000\n#org @main\nend\n#org 0x800\nend");
    QVERIFY2(!Toolbar()->actCompile()->isEnabled(), "Compile waits for the ROM slot");
    SelectRom(rom);
    QVERIFY(Toolbar()->actCompile()->isEnabled());
    QVERIFY(Toolbar()->actShowLog()->isChecked());
    Toolbar()->actCompile()->trigger();

    const QByteArray bytes = ReadAll(rom);
    QCOMPARE(bytes.at(0x800), char(0x02));
    FrmCompilerOutput* output = host_->CompilerOutput();
    QVERIFY(output->isVisible());
    QCOMPARE(output->Model().Labels(), QStringList{"@main"});
    // The log gives the offset as hex text. The compiler chooses the place itself, so the test
    // asks just that it is not below #dynamic and that the script's byte is there.
    const int placed = output->Model().Offsets().value(0).toInt(nullptr, 16);
    QVERIFY(placed >= 0x1000);
    QCOMPARE(bytes.at(placed), char(0x02));
    QVERIFY(output->Model().LogText().contains("Opening output: " + rom + "..."));
    QVERIFY(status_.startsWith("Script compiled in "));
    // The model separates lines with U+2029, not "\n". The labels are still in the text, so the
    // compile did not put the chosen offsets in their place.
    QCOMPARE(doc_->Model()->Text(),
             QString("#dynamic 0x1000\u2029#org @main\u2029end\u2029#org 0x800\u2029end"));
  }

  void LogOffPutsTheOffsetOnTheClipboardAndShowsNothing() {
    const QString rom = RomFile(SmallRom());
    Type("#dynamic 0x1000\n#org @a\nend");
    SelectRom(rom);
    // The action starts checked, so one trigger switches the log off. no_log holds the opposite of
    // the check mark.
    Toolbar()->actShowLog()->trigger();
    QVERIFY(settings_.no_log);
    QVERIFY(!Toolbar()->actShowLog()->isChecked());
    // A marker, to tell an offset put there by the compile from a clipboard left alone.
    QApplication::clipboard()->setText("before");
    Toolbar()->actCompile()->trigger();
    QVERIFY(!host_->HasCompilerOutput() || !host_->CompilerOutput()->isVisible());
    const QString offset = QApplication::clipboard()->text();
    QVERIFY(offset != "before");
    QCOMPARE(ReadAll(rom).at(offset.toInt(nullptr, 16)), char(0x02));
  }

  void FailingCompileMovesTheCaretAndLeavesTheRom() {
    const QString rom = RomFile(SmallRom());
    const QByteArray before = ReadAll(rom);
    Type("#org 0x900\nend\n\nnosuchcommand 0x1\nend");
    SelectRom(rom);
    doc_->SetCaretPos(1, 1);
    DialogDriver driver;
    driver.Then(DialogDriver::Click(QMessageBox::Ok));
    Toolbar()->actCompile()->trigger();
    QCOMPARE(driver.Pending(), 0);
    QCOMPARE(driver.Seen().size(), 1);
    QVERIFY2(driver.Seen()[0].contains("4"), qPrintable(driver.Seen()[0]));
    doc_->GetCount();
    QCOMPARE(doc_->ActualLine(), 4);
    // The block at 0x900 before the error is valid by itself, yet none of it may reach the file.
    QCOMPARE(ReadAll(rom), before);
    QVERIFY(!host_->HasCompilerOutput() || !host_->CompilerOutput()->isVisible());
  }

  void DebugCompileWritesNothing() {
    const QString rom = RomFile(SmallRom());
    const QByteArray before = ReadAll(rom);
    Type("#org 0x900\nend");
    SelectRom(rom);
    // With the script slot current, Compile is off and Debug stays on, as a debug compile writes
    // to no ROM.
    doc_->Model()->SetFileIndex(ScriptDocument::kScriptSlot);
    QVERIFY(!Toolbar()->actCompile()->isEnabled());
    QVERIFY(Toolbar()->actDebug()->isEnabled());
    const QStringList files_before = QDir(QDir::tempPath()).entryList(QDir::Files);
    Toolbar()->actDebug()->trigger();
    QVERIFY(host_->CompilerOutput()->isVisible());
    QVERIFY(host_->CompilerOutput()->Model().LogText().contains("#ORG"));
    QCOMPARE(ReadAll(rom), before);
    // No file may be left in the temporary folder either.
    QCOMPARE(QDir(QDir::tempPath()).entryList(QDir::Files), files_before);
  }

  void ExportWritesTheDecompilationProjectsAssemblyAndLeavesTheRest() {
    const QString rom = RomFile(SmallRom());
    {
      DialogDriver driver;
      driver.Then(DialogDriver::Click(QMessageBox::Ok));
      // Refused before a file dialog opens: the message is the one dialog seen.
      QVERIFY(!host_->ExportPretScript(doc_));
      QCOMPARE(driver.Seen(), QStringList({"Open a ROM and type the offset of a script first."}));
    }
    Type("my text");
    SelectRom(rom);
    // All six digits are typed, leading zeros included.
    QTest::keyClicks(doc_->txtOffset(), "000800");
    const QByteArray before = ReadAll(rom);
    const QString target = dir_->filePath("script.inc");
    {
      DialogDriver driver;
      driver.Then(DialogDriver::SaveAs(target));
      QVERIFY(host_->ExportPretScript(doc_));
      QCOMPARE(driver.Seen(), QStringList({"dlgExportPret"}));
    }
    QCOMPARE(ReadAll(target), QByteArray("EventScript_000800::\n\tend\n"));
    QCOMPARE(ReadAll(rom), before);
    QCOMPARE(doc_->Model()->Text(), QString("my text"));
    // Cancelling the file dialog writes nothing.
    QVERIFY(QFile::remove(target));
    DialogDriver cancel;
    cancel.Then(DialogDriver::Cancel());
    QVERIFY(!host_->ExportPretScript(doc_));
    QCOMPARE(cancel.Pending(), 0);
    QVERIFY(!QFile::exists(target));
  }

  void DecompileReplacesTheTextAsACleanDocument() {
    const QString rom = RomFile(SmallRom());
    Type("old text");
    SelectRom(rom);
    QVERIFY(doc_->Model()->IsDirty());
    QTest::keyClicks(doc_->txtOffset(), "00080");
    QVERIFY(!Toolbar()->actDecompile()->isEnabled());
    QTest::keyClicks(doc_->txtOffset(), "0");
    QVERIFY(Toolbar()->actDecompile()->isEnabled());
    // Unsaved edits are asked about first: Cancel keeps everything as it was,
    // No lets the decompiled text replace them.
    {
      DialogDriver driver;
      driver.Then(DialogDriver::Click(QMessageBox::Cancel));
      Toolbar()->actDecompile()->trigger();
      QCOMPARE(driver.Seen(), QStringList({"Do you want to save the changes made to the file?"}));
      QCOMPARE(doc_->Model()->Text(), QString("old text"));
      QVERIFY(doc_->Model()->IsDirty());
      // Cancel keeps the undo history too, not just the text.
      QVERIFY(doc_->Model()->CanUndo());
    }
    DialogDriver driver_no;
    driver_no.Then(DialogDriver::Click(QMessageBox::No));
    Toolbar()->actDecompile()->trigger();
    QCOMPARE(driver_no.Pending(), 0);

    QVERIFY2(doc_->Model()->Text().contains("#org 0x800"), qPrintable(doc_->Model()->Text()));
    QVERIFY(doc_->Model()->Text().contains("end"));
    QVERIFY(!doc_->Model()->IsDirty());
    QVERIFY(!doc_->Model()->CanUndo());
    QCOMPARE(doc_->Model()->StackIndex(), 1);
    QCOMPARE(doc_->Model()->MaxRedo(), 1);
    QVERIFY(status_.startsWith("Script decompiled in "));
    QVERIFY(status_.endsWith(" seconds."));
    {
      // The status speaks the interface's language.
      StringTable& table = StringTable::Instance();
      const int before = table.Language();
      table.Load(1031);
      Toolbar()->actDecompile()->trigger();
      table.Load(before);
      QVERIFY2(status_.startsWith("Skript dekompiliert in ") && status_.endsWith(" Sekunden."),
               qPrintable(status_));
    }

    // Past the end of the ROM: the decompiler's message, the text as it was.
    const QString text = doc_->Model()->Text();
    doc_->txtOffset()->setText("FFFFFF");
    DialogDriver driver;
    driver.Then(DialogDriver::Click(QMessageBox::Ok));
    QVERIFY(doc_->txtOffset()->isEnabled());
    QVERIFY(Toolbar()->actDecompile()->isEnabled());
    QTest::keyClick(doc_->txtOffset(), Qt::Key_Return);
    QTRY_COMPARE(driver.Pending(), 0);
    QCOMPARE(doc_->Model()->Text(), text);
  }

  void OffsetBoxTakesHexDigitsByTheRomSize() {
    const QString small = RomFile(SmallRom(), "small.gba");
    // At 0x1000000 bytes the last offset is 0xFFFFFF, six digits. One byte more makes 0x1000000
    // itself an offset, which needs seven.
    const QString exact = RomFile(SmallRom(0x1000000), "exact.gba");
    const QString large = RomFile(SmallRom(0x1000001), "large.gba");
    QLineEdit* offset = doc_->txtOffset();
    SelectRom(small);
    QTest::keyClicks(offset, "g");
    QCOMPARE(offset->text(), QString());
    QTest::keyClicks(offset, "ab");
    QCOMPARE(offset->text(), QString("AB"));
    // "x" and "-" are dropped, which leaves 12cd9f. After "AB" there is room for four more, so the
    // box ends as AB12CD.
    QTest::keyClicks(offset, "x12-cd9f");
    QCOMPARE(offset->text(), QString("AB12CD"));
    QCOMPARE(offset->cursorPosition(), 6);

    struct Case {
      QString rom;
      int limit;
    };
    // The limit goes from six to seven and back with the same box, so it has to follow the ROM
    // down as well as up.
    for (const Case& c : {Case{exact, 6}, Case{large, 7}, Case{small, 6}}) {
      // The slot number stays the same here and just its path changes; Refresh makes the commands
      // look at the file again.
      doc_->Model()->SetSlotPath(ScriptDocument::kRomSlot, c.rom);
      commands_->Refresh();
      QTest::keyClicks(offset, "1234567");
      QCOMPARE(offset->text().size(), c.limit);
    }

    // Only a ROM slot takes an offset.
    doc_->Model()->SetFileIndex(ScriptDocument::kScriptSlot);
    QVERIFY(!offset->isEnabled());
    QVERIFY(!Toolbar()->actDecompile()->isEnabled());
    QVERIFY(!Toolbar()->actLevelScript()->isEnabled());
  }

  void LabelJumpFindsTheDefinition_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");           // of the caret, from 1
    QTest::addColumn<int>("column");         // from 1
    QTest::addColumn<int>("target");         // line of the "#org" reached, 0 for none
    QTest::addColumn<int>("target_column");  // from 1
    const QString script =
        "#dynamic 0x100000\n#org @main\ngoto @sub\ncall 0x8800000\nmsgbox @text ' see @sub\n"
        "#org @subroutine\nend\n/* #org @sub\n*/#org @sub\nend\n#org 0x800000\nreturn";
    QTest::newRow("label, past a commented-out definition") << script << 3 << 8 << 9 << 3;
    QTest::newRow("pointer") << script << 4 << 10 << 11 << 1;
    // Column 21 is inside the @sub that follows the quote, where the comment has begun.
    QTest::newRow("in a comment") << script << 5 << 21 << 0 << 0;
    // The caret is in the name on the definition's own line, so there is nowhere to jump.
    QTest::newRow("own line") << script << 9 << 9 << 0 << 0;
    QTest::newRow("no definition") << "goto @nowhere\nend" << 1 << 8 << 0 << 0;
    QTest::newRow("number") << "#org 0x10\ngoto 0x10 'x\n" << 2 << 8 << 1 << 1;
  }
  void LabelJumpFindsTheDefinition() {
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(int, target);
    QFETCH(int, target_column);
    // Passed as a function, so the script is checked only if FindLabelJump calls it. The standard
    // header is left out, which keeps the result to the text of the row.
    const auto symbols = [&text] {
      CheckRequest request;
      request.script_text = text.toLatin1().toStdString();
      request.read_std_header = false;
      return Check(request).symbols;
    };
    // The rows count lines and columns from 1, the function from 0.
    const std::optional<qsizetype> found = FindLabelJump(text, line - 1, column - 1, symbols);
    if (target == 0) {
      QVERIFY(!found);
      return;
    }
    QVERIFY(found);
    const QStringList lines = text.split('\n');
    qsizetype expected = target_column - 1;
    for (int i = 0; i < target - 1; ++i) expected += lines[i].size() + 1;
    QCOMPARE(*found, expected);
  }

  void CtrlClickJumpsAndCtrlAltClickComesBack() {
    Type("#org @main\ngoto @sub\nend\n#org @sub\nreturn");
    CodeEdit* code = doc_->txtCode();
    QTextCursor c(code->document()->findBlockByNumber(1));
    // Block 1 is the second line, and seven characters into "goto @sub" is inside the label.
    c.setPosition(c.position() + 7);
    const QPoint at = code->cursorRect(c).center();
    QTest::mouseClick(code->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    doc_->GetCount();
    QCOMPARE(doc_->ActualLine(), 4);
    QCOMPARE(doc_->ActualColumn(), 1);
    QCOMPARE(commands_->JumpBackLine(), 2);
    const QPoint far = code->cursorRect(QTextCursor(code->document()->lastBlock())).center();
    QTest::mouseClick(code->viewport(), Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier, far);
    doc_->GetCount();
    QCOMPARE(doc_->ActualLine(), 2);
    QCOMPARE(doc_->ActualColumn(), commands_->JumpBackColumn());
  }

  void ContextMenuFollowsTheDocument() {
    // The menu belongs to the caller. Its items keep the state from when it was built, so it is
    // built again after the text changes.
    std::unique_ptr<QMenu> menu(commands_->BuildContextMenu(doc_));
    const auto enabled = [&menu](const char* name) {
      return menu->findChild<QAction*>(name)->isEnabled();
    };
    for (const char* name : {"mnuPopupSave", "mnuPopupCompile", "mnuPopupDebug", "mnuPopupUndo",
                             "mnuPopupCut", "mnuPopupCopy", "mnuPopupDelete"}) {
      QVERIFY2(!enabled(name), name);
    }
    QVERIFY(enabled("mnuPopupSelectAll"));
    Type("end");
    doc_->txtCode()->selectAll();
    menu.reset(commands_->BuildContextMenu(doc_));
    for (const char* name :
         {"mnuPopupSave", "mnuPopupDebug", "mnuPopupUndo", "mnuPopupCut", "mnuPopupCopy"}) {
      QVERIFY2(enabled(name), name);
    }
    QVERIFY(!enabled("mnuPopupCompile"));
    // Everything is selected already, which leaves nothing for Select All to do. Compile is off
    // because no ROM is open.
    QVERIFY(!enabled("mnuPopupSelectAll"));
  }

  void CtrlShiftXAndCtrlAltR() {
    Type("abc");
    doc_->txtCode()->selectAll();
    QTest::keyClick(doc_->txtCode(), Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(doc_->Model()->Text(), QString("#org 0x"));
    // The replacement is a single undo step: one Undo brings back the whole selection.
    doc_->Undo();
    QCOMPARE(doc_->Model()->Text(), QString("abc"));

    QCOMPARE(host_->Options().refactoring, false);
    QTest::keyClick(doc_->txtCode(), Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(host_->Options().refactoring, true);
    // The switch is saved at once, and off is written as "0" instead of removing the entry.
    QCOMPARE(ini_->Read("Options", "Refactoring", {}), QString("1"));
    QTest::keyClick(doc_->txtCode(), Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(ini_->Read("Options", "Refactoring", {}), QString("0"));
    // The chord itself must not type into the document.
    QCOMPARE(doc_->Model()->Text(), QString("abc"));
  }

  // X11 gives the Delete key the text 0x7F, as Ctrl+Backspace has elsewhere:
  // the key decides, not its text.
  void DeleteRemovesTheCharacterRightOfTheCaret() {
    // The events are built by hand so that the test sets the text of the key, which is what
    // matters here.
    const auto press = [](QWidget* w, int key, Qt::KeyboardModifiers m, const QString& text) {
      QKeyEvent down(QEvent::KeyPress, key, m, text);
      QApplication::sendEvent(w, &down);
      QKeyEvent up(QEvent::KeyRelease, key, m, text);
      QApplication::sendEvent(w, &up);
    };
    Type("abc");
    doc_->SetCaretPos(1, 2);
    press(doc_->txtCode(), Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7F)));
    QCOMPARE(doc_->Model()->Text(), QString("ac"));
    // Ctrl+Backspace still types nothing and deletes nothing.
    press(doc_->txtCode(), Qt::Key_Backspace, Qt::ControlModifier, QString(QChar(0x7F)));
    QCOMPARE(doc_->Model()->Text(), QString("ac"));

    SelectRom(RomFile(SmallRom()));
    QLineEdit* offset = doc_->txtOffset();
    offset->setFocus();
    QTest::keyClicks(offset, "80A0");
    offset->setCursorPosition(1);
    // With the caret after the "8", the "0" to its right goes: 80A0 becomes 8A0.
    press(offset, Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7F)));
    QCOMPARE(offset->text(), QString("8A0"));
  }

  void ToolbarTellsKeysReasonsAndTheGame() {
    Type("end");
    QVERIFY(Toolbar()->actCompile()->toolTip().contains("Ctrl+Shift+C"));
    QVERIFY(Toolbar()->actCompile()->toolTip().contains("Open a ROM in this tab to compile."));
    QVERIFY(Toolbar()->actDebug()->toolTip().contains("Ctrl+Shift+G"));
    QVERIFY(Toolbar()->actDecompile()->toolTip().contains("Ctrl+Shift+D"));
    QVERIFY(Toolbar()->actDecompile()->toolTip().contains("Enter in the offset box"));
    SelectRom(RomFile(SmallRom(0x1000000), "fire red.gba"));
    QVERIFY(!Toolbar()->actCompile()->toolTip().contains("Open a ROM"));
    QCOMPARE(status_, QString("FireRed (BPRE), 16 MB"));
    QCOMPARE(doc_->cboFile()->toolTip(), QString("fire red.gba\nFireRed (BPRE), 16 MB"));
    // 0x180000 bytes are one and a half times 0x100000, which shows the size with a fraction. A
    // game code that is not known is still named in brackets.
    testing::RomBuilder odd(0x180000, 0xFF);
    odd.Game("ZZZ");
    QCOMPARE(RomDescription(RomFile(odd, "odd.gba")), QString("Unknown game (ZZZE), 1.5 MB"));
    QCOMPARE(RomDescription(dir_->filePath("none.gba")), QString());
  }

  // Ctrl+Shift+D asks for a usable offset and a file, whichever slot is current.
  void CtrlShiftDDecompilesTheLoadedFile() {
    const QString rom = RomFile(SmallRom());
    SelectRom(rom);
    QTest::keyClicks(doc_->txtOffset(), "000800");
    // The offset typed for the ROM stays in the box while the empty script slot is current, so the
    // first chord fails for want of a file, not of an offset.
    doc_->Model()->SetFileIndex(ScriptDocument::kScriptSlot);
    const auto chord = [this] {
      CodeEdit* code = doc_->txtCode();
      QTest::keyPress(code, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
      QTest::keyRelease(code, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    };
    chord();  // the script slot is empty: nothing to read
    QCOMPARE(doc_->Model()->Text(), QString());
    doc_->Model()->SetFileIndex(ScriptDocument::kRomSlot);
    chord();
    QVERIFY2(doc_->Model()->Text().contains("#org 0x800"), qPrintable(doc_->Model()->Text()));
  }

  void EmulatorIsAskedForOnceThenStartedDirectly() {
    const QString rom = RomFile(SmallRom(), "game of mine.gba");
    const QString out = dir_->filePath("arguments.txt");
    const QString program = dir_->filePath("emulator");
    {
      // The inner block closes the file, so the script is fully written and no longer open for
      // writing when it is started.
      QFile f(program);
      QVERIFY(f.open(QIODevice::WriteOnly));
      // Each argument is appended with a "|" after it. The ROM's name has spaces, so a path split
      // into several arguments would show as extra bars.
      f.write(QString("#!/bin/sh\nprintf '%s|' \"$@\" >> '%1'\n").arg(out).toUtf8());
    }
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    EmulatorLauncher::Platform platform = EmulatorLauncher::DesktopPlatform();
    // Opening by file association is made to fail, so the launcher has to ask for a program, and
    // no real emulator starts on the test machine.
    platform.open_with_associated = [](const QString&) { return false; };
    host_->SetEmulatorLauncher(EmulatorLauncher(platform));
    SelectRom(rom);

    DialogDriver driver;
    driver.Then(DialogDriver::SaveAs(program));
    QTest::keyClick(doc_->txtCode(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(driver.Pending(), 0);
    QCOMPARE(settings_.emulator_path, program);
    QCOMPARE(ini_->Read("Options", "EmulatorPath", {}), program);
    // The emulator runs as a process of its own, so its output is waited for.
    QTRY_COMPARE(ReadAll(out), (rom + "|").toUtf8());
    QTest::keyClick(doc_->txtCode(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE(ReadAll(out), (rom + "|" + rom + "|").toUtf8());
    // One dialog for two starts: the second took the path saved by the first.
    QCOMPARE(driver.Seen().size(), 1);
  }

 private:
  DocumentToolbar* Toolbar() const { return commands_->Toolbar(); }

  QString RomFile(const testing::RomBuilder& rom, const QString& name = "test.gba") {
    const QString path = dir_->filePath(name);
    rom.WriteTo(path.toStdString());
    return path;
  }

  void Type(const QString& text) {
    doc_->txtCode()->setFocus();
    // Line breaks are sent as "\r", the character of the Return key, so the text passes through
    // the editor's key handling as if typed.
    QTest::keyClicks(doc_->txtCode(), QString(text).replace('\n', '\r'));
  }

  void SelectRom(const QString& path) {
    // The path goes in first, so the slot already has its file when it becomes current.
    doc_->Model()->SetSlotPath(ScriptDocument::kRomSlot, path);
    doc_->Model()->SetFileIndex(ScriptDocument::kRomSlot);
  }

  std::unique_ptr<QTemporaryDir> dir_;
  Settings settings_;
  std::unique_ptr<IniFile> ini_;
  std::unique_ptr<QMainWindow> main_;
  FrmIvrelIDE* doc_ = nullptr;
  DocumentCommandHost* host_ = nullptr;
  DocumentCommands* commands_ = nullptr;
  QString status_;
};

QTEST_MAIN(DocumentCommandsTest)
#include "document_commands_test.moc"
