// Edit ▸ Undo Last Compile and Redo Last Compile in a real main window, on a
// real ROM compiled from a real document, with the undo history in a folder of
// the test's own.
#include "ui_common/script_document.h"
#include "editor/compile_undo.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QtTest>

#include "../support/rom_builder.h"
#include "editor/document_commands.h"
#include "editor/document_toolbar.h"
#include "support/dialog_driver.h"
#include "support/window_fixture.h"

using namespace korvex;

// The one test walks through a single history: compile, refuse to undo, undo, redo, then an undo
// blocked by a changed file. Each step starts from the ROM bytes the step before left.
class CompileUndoTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    fixture_.Init();
    qputenv("XDG_STATE_HOME", fixture_.Path("state").toUtf8());
  }
  void cleanup() {
    fixture_.Cleanup();
    qunsetenv("XDG_STATE_HOME");
  }

  void UndoAsksRestoresTheBytesAndRedoWritesThemAgain() {
    const QString rom = fixture_.Path("game.gba");
    // Filled with 0xFF, so the two bytes compiled to 0x800 differ from what was there and an undo
    // can be seen.
    testing::RomBuilder(0x20000, 0xFF).Game("BPR").WriteTo(rom.toStdString());
    const QByteArray before = WindowFixture::ReadAll(rom);
    const QString script = fixture_.Path("gift.ivc");
    WindowFixture::WriteAll(script, "#org 0x800\r\n#raw 0x7 0x8\r\n");
    QVERIFY(fixture_.window->LoadNewDoc(false, script, true));
    FrmIvrelIDE* doc = fixture_.Doc();
    QString status;
    connect(doc, &FrmIvrelIDE::StatusMessage, this, [&status](const QString& s) { status = s; });

    // Nothing compiled yet: both items off.
    doc->Model()->SetSlotPath(ScriptDocument::kRomSlot, rom);
    doc->Model()->SetFileIndex(ScriptDocument::kRomSlot);
    OpenEditMenu();
    QVERIFY(!Undo()->isEnabled());
    QVERIFY(!Redo()->isEnabled());

    doc->findChild<DocumentCommands*>()->Toolbar()->actCompile()->trigger();
    const QByteArray compiled = WindowFixture::ReadAll(rom);
    QCOMPARE(compiled.mid(0x800, 2), QByteArray("\x07\x08"));
    OpenEditMenu();
    QVERIFY(Undo()->isEnabled());
    QVERIFY(!Redo()->isEnabled());

    // Answering No changes nothing.
    DialogDriver driver;
    // The answer is queued before the trigger, because the message box holds up trigger() until it
    // is closed. Pending() at 0 then shows that the question was really asked.
    driver.Then(DialogDriver::Click(QMessageBox::No));
    Undo()->trigger();
    QCOMPARE(driver.Pending(), 0);
    QVERIFY2(driver.Seen().value(0).contains("gift.ivc"), qPrintable(driver.Seen().join("|")));
    QVERIFY(driver.Seen().value(0).contains("(2 bytes)"));
    QCOMPARE(WindowFixture::ReadAll(rom), compiled);

    driver.Then(DialogDriver::Click(QMessageBox::Yes));
    Undo()->trigger();
    // The whole file is compared, so a change outside the two compiled bytes would fail too.
    QCOMPARE(WindowFixture::ReadAll(rom), before);
    QCOMPARE(status, QString("Compile undone: gift.ivc"));
    // Read without opening the menu again, so the undo itself has to switch both items.
    QVERIFY(!Undo()->isEnabled());
    QVERIFY(Redo()->isEnabled());

    driver.Then(DialogDriver::Click(QMessageBox::Yes));
    Redo()->trigger();
    QCOMPARE(WindowFixture::ReadAll(rom), compiled);
    QCOMPARE(status, QString("Compile redone: gift.ivc"));

    // Another program changed a byte the compile wrote: refused, and said why.
    QByteArray changed = compiled;
    // 0x801 is the second compiled byte, 0x08 until now. Two answers are queued below, one for the
    // question and one for the refusal that follows it.
    changed[0x801] = 0x42;
    WindowFixture::WriteAll(rom, changed);
    driver.Then(DialogDriver::Click(QMessageBox::Yes));
    driver.Then(DialogDriver::Click(QMessageBox::Ok));
    Undo()->trigger();
    QCOMPARE(driver.Pending(), 0);
    // The message names the compile's whole range, both ends included, although just 0x801
    // differs.
    QVERIFY(driver.Seen().value(driver.Seen().size() - 1).contains("0x800-0x801"));
    QCOMPARE(WindowFixture::ReadAll(rom), changed);
  }

 private:
  QAction* Undo() { return fixture_.A("mnuUndoLastCompile"); }
  QAction* Redo() { return fixture_.A("mnuRedoLastCompile"); }
  void OpenEditMenu() {
    // Sends the signal that a menu gives before it opens, which brings the items up to date
    // without a popup that would wait for input.
    QMetaObject::invokeMethod(fixture_.window->Menu("mnuEdit"), "aboutToShow");
  }

  WindowFixture fixture_;
};

QTEST_MAIN(CompileUndoTest)
#include "compile_undo_test.moc"
