// The script document frmIvrelIDE in a real text box: loading and saving byte
// for byte, the unsaved-changes rules, the history as the user drives it, the
// caret status, the new-tab template and dropped files.
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include "editor/code_edit.h"
#include "editor/frm_ivrel_ide.h"
#include "editor/ivrel_highlighter.h"
#include "support/dialog_driver.h"
#include "support/files.h"
#include "ui_common/script_codec.h"

using namespace korvex;

namespace {

void Type(FrmIvrelIDE& doc, const QString& text) {
  QTest::keyClicks(doc.txtCode(), text);
}

// Clicks the text box at a character position, as the user would.
void ClickAt(FrmIvrelIDE& doc, int position) {
  QTextCursor c = doc.txtCode()->textCursor();
  c.setPosition(position);
  const QPoint at = doc.txtCode()->cursorRect(c).center();
  QTest::mouseClick(doc.txtCode()->viewport(), Qt::LeftButton, {}, at);
}

void Drop(FrmIvrelIDE& doc, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  QWidget* target = doc.txtCode()->viewport();
  const QPoint at(10, 10);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(target, &enter);
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(target, &drop);
}

struct Shown {
  QString caret;
  bool dirty = false;
  QString message;
};

// A document in a visible window, with what it reports to the status bar.
struct Fixture {
  FrmIvrelIDE doc;
  Shown shown;
  Fixture() {
    QObject::connect(&doc, &FrmIvrelIDE::CaretStatus,
                     [this](const QString& t) { shown.caret = t; });
    QObject::connect(&doc, &FrmIvrelIDE::DirtyMarker, [this](bool on) { shown.dirty = on; });
    QObject::connect(&doc, &FrmIvrelIDE::StatusMessage,
                     [this](const QString& t) { shown.message = t; });
    doc.resize(600, 400);
    doc.show();
    doc.activateWindow();
    doc.txtCode()->setFocus();
  }
  bool Load(const QString& path) {
    doc.Model()->SetFileIndex(ScriptDocument::kScriptSlot);
    doc.Model()->SetLoadedFile(path);
    return doc.LoadFile();
  }
};

}  // namespace

class DocumentTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { QVERIFY(dir_.isValid()); }

  void LoadAndSaveKeepEveryByte_data() {
    QTest::addColumn<QByteArray>("bytes");
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(char(b));
    QTest::newRow("all 256 byte values") << all;
    QTest::newRow("lines with every byte") << (all + "\r\n" + all + "\r\n\r\nend");
    QTest::newRow("unix breaks and lone cr") << QByteArray("#org 0x800000\nmsgbox @a\r0x6\nend\n");
  }
  void LoadAndSaveKeepEveryByte() {
    QFETCH(QByteArray, bytes);
    const QString path = dir_.filePath("bytes.ivc");
    WriteAll(path, bytes);
    Fixture f;
    QVERIFY(f.Load(path));
    QVERIFY(!f.doc.Model()->IsDirty());
    QVERIFY(f.shown.message.startsWith("File loaded in "));
    QVERIFY(f.shown.message.endsWith(" seconds."));
    QCOMPARE(f.doc.Model()->Caption(), QString("bytes.ivc"));
    WriteAll(path, "changed on disk");
    DialogDriver none;  // the file is written in place: no dialog
    QVERIFY(f.doc.Save(true));
    QCOMPARE(none.Seen(), QStringList());
    QCOMPARE(ReadAll(path), bytes);
  }

  void EmptyOrMissingFileKeepsTheText() {
    Fixture f;
    Type(f.doc, "keep");
    DialogDriver driver;
    driver.Then(DialogDriver::Click(QMessageBox::Ok));
    const QString empty = dir_.filePath("empty.ivc");
    WriteAll(empty, {});
    QVERIFY(!f.Load(empty));
    QCOMPARE(driver.Seen(), QStringList({"The specified file is empty."}));
    QVERIFY(!f.Load(dir_.filePath("missing.ivc")));
    QCOMPARE(f.doc.txtCode()->toPlainText(), QString("keep"));
  }

  void DirtyRules() {
    const QString path = dir_.filePath("dirty.ivc");
    WriteAll(path, "end");
    Fixture f;
    QVERIFY(f.Load(path));
    QVERIFY(!f.doc.Model()->IsDirty() && !f.doc.Model()->States().save);
    f.doc.txtCode()->moveCursor(QTextCursor::End);
    Type(f.doc, "x");
    QVERIFY(f.doc.Model()->IsDirty() && f.shown.dirty);
    QVERIFY(f.doc.Model()->States().save && f.doc.Model()->States().revert &&
            f.doc.Model()->States().save_as && f.doc.Model()->States().save_as);
    f.doc.txtCode()->selectAll();
    QTest::keyClick(f.doc.txtCode(), Qt::Key_Delete);
    QVERIFY(!f.doc.Model()->IsDirty() && !f.shown.dirty);
    QVERIFY(!f.doc.Model()->States().save && !f.doc.Model()->States().save_as &&
            !f.doc.Model()->States().save_as);

    // With the ROM slot current, Save stays off however dirty the text is.
    f.doc.Model()->SetSlotPath(ScriptDocument::kRomSlot, dir_.filePath("game.gba"));
    f.doc.Model()->SetFileIndex(ScriptDocument::kRomSlot);
    Type(f.doc, "y");
    QVERIFY(f.doc.Model()->IsDirty() && !f.doc.Model()->States().save);
  }

  void UndoAfterClickRestoresTheCaretFirst() {
    Fixture f;
    Type(f.doc, "abc");
    QCOMPARE(f.doc.Model()->StackIndex(), 2);  // one typed run
    ClickAt(f.doc, 1);
    Type(f.doc, "X");
    QCOMPARE(f.doc.txtCode()->toPlainText(), QString("aXbc"));
    QVERIFY(f.doc.Model()->CanUndo());
    f.doc.Undo();
    QCOMPARE(f.doc.txtCode()->toPlainText(), QString("abc"));
    QCOMPARE(f.doc.txtCode()->textCursor().position(), 1);
    f.doc.Undo();
    QCOMPARE(f.doc.txtCode()->toPlainText(), QString("abc"));
    QCOMPARE(f.doc.txtCode()->textCursor().position(), 3);
    f.doc.Redo();
    f.doc.Redo();
    QCOMPARE(f.doc.txtCode()->toPlainText(), QString("aXbc"));
    QVERIFY(!f.doc.Model()->CanRedo());
  }

  void HundredUndosAfterHundredFiftyEdits() {
    Fixture f;
    // Each word typed after a blank is a step of its own.
    for (int i = 0; i < 150; ++i) Type(f.doc, QString(QChar(u'a' + i % 26)) + u' ');
    int undone = 0;
    while (f.doc.Model()->CanUndo() && undone < 200) {
      f.doc.Undo();
      ++undone;
    }
    QCOMPARE(undone, 100);
    QCOMPARE(f.doc.txtCode()->toPlainText().size(), 100);
    f.doc.Undo();
    QCOMPARE(f.doc.txtCode()->toPlainText().size(), 100);
    QVERIFY(!f.doc.Model()->CanUndo());
  }

  // A typed word is one Undo step; a command after it (Paste here) is one
  // more, and keys after a caret move start a new step.
  void UndoTakesBackATypedWordAtOnce() {
    Fixture f;
    Type(f.doc, "msgbox ");
    Type(f.doc, "0x8800");
    QApplication::clipboard()->setText(QStringLiteral("X"));
    f.doc.txtCode()->paste();
    QTest::keyClick(f.doc.txtCode(), Qt::Key_Backspace);
    QTest::keyClick(f.doc.txtCode(), Qt::Key_Backspace);
    QCOMPARE(f.doc.txtCode()->toPlainText(), QString("msgbox 0x880"));
    f.doc.Undo();
    QCOMPARE(f.doc.txtCode()->toPlainText(), QString("msgbox 0x8800X"));
    f.doc.Undo();
    QCOMPARE(f.doc.txtCode()->toPlainText(), QString("msgbox 0x8800"));
    f.doc.Undo();
    QCOMPARE(f.doc.txtCode()->toPlainText(), QString("msgbox "));
    f.doc.Undo();
    QCOMPARE(f.doc.txtCode()->toPlainText(), QString());
    QVERIFY(!f.doc.Model()->CanUndo());
    f.doc.Redo();
    f.doc.Redo();
    QCOMPARE(f.doc.txtCode()->toPlainText(), QString("msgbox 0x8800"));
  }

  void UndoAfterLoadingDoesNothingAndEditAfterUndoDropsRedo() {
    const QString path = dir_.filePath("load.ivc");
    WriteAll(path, "lock\r\nrelease");
    Fixture f;
    QVERIFY(f.Load(path));
    f.doc.Undo();
    QCOMPARE(f.doc.txtCode()->toPlainText(), QString("lock\nrelease"));
    QCOMPARE(f.doc.Model()->StackIndex(), 1);

    f.doc.txtCode()->moveCursor(QTextCursor::End);
    Type(f.doc, "12");
    f.doc.Undo();
    f.doc.Undo();
    // Undo put the caret back where the loaded state had it: the start.
    Type(f.doc, "Z");
    QCOMPARE(f.doc.txtCode()->toPlainText(), QString("Zlock\nrelease"));
    f.doc.Redo();
    QCOMPARE(f.doc.txtCode()->toPlainText(), QString("Zlock\nrelease"));
    f.doc.Undo();
    QCOMPARE(f.doc.txtCode()->toPlainText(), QString("lock\nrelease"));
  }

  void CaretStatus() {
    Fixture f;
    QCOMPARE(f.doc.GetCount(), QString("Ln 1/1  Col 1  Sel 0"));
    f.doc.txtCode()->setPlainText("one\ntwo\nthree four");
    f.doc.SetCaretPos(3, 7);
    QCOMPARE(f.shown.caret, QString("Ln 3/3  Col 7  Sel 0"));
    QCOMPARE(f.doc.ActualLine(), 3);
    QTextCursor c = f.doc.txtCode()->textCursor();
    c.setPosition(2);
    c.setPosition(6, QTextCursor::KeepAnchor);  // "e", a line break, "tw"
    f.doc.txtCode()->setTextCursor(c);
    QCOMPARE(f.doc.GetCount(), QString("Ln 1/3  Col 3  Sel 5"));
  }

  void TemplateIsCleanAndNotUndoable() {
    QTemporaryDir templates;
    WriteAll(templates.filePath("new.ivt"), "#dynamic 0x800000\r\n#org @start\r\n");
    FrmIvrelIDE::SetTemplateFolder(templates.path());
    Fixture f;
    f.doc.NewTabTemplate();
    FrmIvrelIDE::SetTemplateFolder({});
    QCOMPARE(f.doc.txtCode()->toPlainText(), QString("#dynamic 0x800000\n#org @start\n"));
    QVERIFY(!f.doc.Model()->IsDirty());
    QVERIFY(!f.doc.Model()->CanUndo());
    QCOMPARE(f.doc.Model()->MaxRedo(), 1);
    // The status counts the template's lines, though the change itself was quiet.
    QCOMPARE(f.shown.caret, QString("Ln 3/3  Col 1  Sel 0"));
  }

  void SaveAsForRomSlotReadOnlyFileAndUnstorableText() {
    const QString rom = dir_.filePath("game.gba");
    WriteAll(rom, QByteArray(64, '\xFF'));
    Fixture f;
    f.doc.Model()->SetSlotPath(ScriptDocument::kRomSlot, rom);
    f.doc.Model()->SetFileIndex(ScriptDocument::kRomSlot);
    Type(f.doc, "end");
    DialogDriver driver;
    driver.Then(DialogDriver::SaveAs(dir_.filePath("a")));
    QVERIFY(f.doc.Save(true));
    QCOMPARE(driver.Seen(), QStringList({"dlgSaveAs"}));
    QVERIFY(!f.doc.Model()->IsDirty());
    QCOMPARE(f.doc.Model()->FileIndex(), ScriptDocument::kScriptSlot);
    QCOMPARE(f.doc.Model()->LoadedFile(), dir_.filePath("a.ivc"));
    QCOMPARE(f.doc.cboFile()->currentIndex(), 0);
    QCOMPARE(ReadAll(dir_.filePath("a.ivc")), QByteArray("end"));
    QCOMPARE(ReadAll(rom), QByteArray(64, '\xFF'));

    // A read-only script asks for a name instead of failing; cancelling writes nothing.
    QFile::setPermissions(dir_.filePath("a.ivc"), QFileDevice::ReadOwner);
    Type(f.doc, "x");
    driver.Then(DialogDriver::Cancel());
    QVERIFY(!f.doc.Save(true));
    QCOMPARE(driver.Seen().size(), 2);
    QVERIFY(f.doc.Model()->IsDirty());
    QCOMPARE(ReadAll(dir_.filePath("a.ivc")), QByteArray("end"));

    // Text Windows-1252 cannot hold is reported and nothing is written.
    QFile::setPermissions(dir_.filePath("a.ivc"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.doc.txtCode()->insertPlainText(QStringLiteral("\u4E2D"));
    driver.Then(DialogDriver::Click(QMessageBox::Ok));
    QVERIFY(!f.doc.Save(true));
    QVERIFY(driver.Seen().last().startsWith("The text holds characters"));
    QCOMPARE(ReadAll(dir_.filePath("a.ivc")), QByteArray("end"));
  }

  void ColoursOfOneLine_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("in_comment");
    QTest::addColumn<QString>("colours");  // a letter per character, '.' for none
    QTest::addColumn<bool>("comment_after");
    // c command, d directive, n number, l label, t text line, / comment
    QTest::newRow("command and values") << "msgbox @hi 0x6" << false << "cccccc.lll.nnn" << false;
    QTest::newRow("only the first word is a command") << "end end" << false << "ccc...." << false;
    // The compiler's own words and the name it knows 0x5C by; an unknown word is none.
    QTest::newRow("compiler word") << "registernav 1" << false << "ccccccccccc.n" << false;
    QTest::newRow("0x5C as written") << "trnbattle" << false << "ccccccccc" << false;
    QTest::newRow("unknown word") << "hello 1" << false << "......n" << false;
    QTest::newRow("directive") << "#org 0x800" << false << "dddd.nnnnn" << false;
    QTest::newRow("text line") << "= end ' no" << false << "tttttttttt" << false;
    QTest::newRow("line comment") << "end ' x /*" << false << "ccc.//////" << false;
    QTest::newRow("block comment opens") << "end /* x" << false << "ccc.////" << true;
    QTest::newRow("and closes") << "x */ 12" << true << "////.nn" << false;
    QTest::newRow("runs on") << "end" << true << "///" << true;
    // As the compiler reads it: no comment opens on a line where one closed.
    QTest::newRow("closes, opens none") << "*/end /* x" << true << "//ccc....." << false;
  }
  void ColoursOfOneLine() {
    QFETCH(QString, line);
    QFETCH(bool, in_comment);
    QFETCH(QString, colours);
    QFETCH(bool, comment_after);
    FrmIvrelIDE doc;
    const IvrelHighlighter* highlighter = doc.findChild<IvrelHighlighter*>();
    QList<ColourRange> ranges;
    QCOMPARE(ColourLine(line, in_comment, highlighter->Commands(), &ranges), comment_after);
    QString got(line.size(), u'.');
    const QString letters = QStringLiteral("cdnlt/");
    for (const ColourRange& r : ranges) {
      for (int i = r.start; i < r.start + r.length; ++i) got[i] = letters[int(r.colour)];
    }
    QCOMPARE(got, colours);
  }

  // A long script is coloured between events, the lines on screen first; a
  // typed change at once, with the lines its block comment reaches.
  void LongScriptsAreColouredInSlices() {
    QStringList lines;
    for (int i = 0; i < 60000; ++i) lines << "msgbox @a 0x6";
    lines[0] = "/* the whole";
    lines[40000] = "end */";
    const QString path = dir_.filePath("long.ivc");
    WriteAll(path, lines.join("\r\n").toLatin1());
    Fixture f;
    QVERIFY(f.Load(path));
    auto* highlighter = f.doc.findChild<IvrelHighlighter*>();
    QVERIFY(highlighter->Pending());
    const auto colour_at = [&f](int line, int column) {
      const QTextBlock block = f.doc.txtCode()->document()->findBlockByNumber(line);
      for (const QTextLayout::FormatRange& r : block.layout()->formats()) {
        if (column >= r.start && column < r.start + r.length) return r.format.foreground().color();
      }
      return QColor();
    };
    QVERIFY(!colour_at(5, 0).isValid());
    QTRY_VERIFY(colour_at(5, 0).isValid());  // on screen: coloured by the first slice
    const QColor comment = colour_at(0, 0);
    QCOMPARE(colour_at(5, 0), comment);
    QTRY_VERIFY_WITH_TIMEOUT(!f.doc.TextStillLoading() && !highlighter->Pending(), 20000);
    QCOMPARE(colour_at(39999, 0), comment);
    QVERIFY(colour_at(40001, 0).isValid() && colour_at(40001, 0) != comment);

    // Closing the comment early recolours the lines after it, now.
    f.doc.SetCaretPos(3, 1);
    QTest::keyClicks(f.doc.txtCode(), "*/");
    QCOMPARE(colour_at(2, 0), comment);
    QCOMPARE(colour_at(2, 3), colour_at(40001, 0));
    QCOMPARE(colour_at(3, 0), colour_at(40001, 0));
  }

  // A large file shows its first lines at once and takes the rest between
  // events; the model holds every byte from the start, typing goes on meanwhile,
  // and any command puts the rest in first.
  void LargeFilesArriveInSlices() {
    QByteArray bytes;
    for (int i = 0; bytes.size() < 600 * 1024; ++i)
      bytes += "msgbox @m" + QByteArray::number(i) + " 0x6 ' caf\xE9 \x80\xFF\r\n";
    bytes += "end";  // no break after the last line
    const QString path = dir_.filePath("large.ivc");
    WriteAll(path, bytes);
    const QString whole = DecodeScript(bytes).text;
    const int lines = int(whole.count(QChar(kBlockSeparator))) + 1;

    // Typing while the lines arrive: the box and the file both keep every byte.
    {
      Fixture f;
      QVERIFY(f.Load(path));
      QVERIFY(f.doc.TextStillLoading());
      QVERIFY(f.doc.txtCode()->document()->blockCount() < lines / 4);
      QCOMPARE(f.doc.Model()->Text(), whole);
      Type(f.doc, "ab");
      QVERIFY(f.doc.TextStillLoading());
      QVERIFY(f.doc.Model()->IsDirty());
      QCOMPARE(f.doc.Model()->Text(), "ab" + whole);
      // A caret left at the end of what has arrived stays there.
      QTextCursor c = f.doc.txtCode()->textCursor();
      c.movePosition(QTextCursor::End);
      const int end_so_far = c.position();
      f.doc.txtCode()->setTextCursor(c);
      QTRY_VERIFY_WITH_TIMEOUT(!f.doc.TextStillLoading(), 20000);
      QCOMPARE(f.doc.txtCode()->textCursor().position(), end_so_far);
      QCOMPARE(f.doc.txtCode()->document()->blockCount(), lines);
      QCOMPARE(f.doc.txtCode()->document()->toRawText(), "ab" + whole);
      QVERIFY(f.shown.message.startsWith("File loaded in "));
      QVERIFY(f.shown.caret.contains(QString::number(lines)));
      QVERIFY(f.doc.Save(true));
      QCOMPARE(ReadAll(path), "ab" + bytes);
      f.doc.Undo();
      f.doc.Undo();
      QCOMPARE(f.doc.Model()->Text(), whole);
      QCOMPARE(f.doc.txtCode()->document()->toRawText(), whole);
    }
    WriteAll(path, bytes);

    // A key that leaves the arrived lines, or a command, puts the rest in now.
    for (const auto& key : {QKeyCombination(Qt::ControlModifier, Qt::Key_End),
                            QKeyCombination(Qt::NoModifier, Qt::Key_F3)}) {
      Fixture f;
      QVERIFY(f.Load(path));
      QVERIFY(f.doc.TextStillLoading());
      QTest::keyClick(f.doc.txtCode(), key.key(), key.keyboardModifiers());
      QVERIFY(!f.doc.TextStillLoading());
      QCOMPARE(f.doc.txtCode()->document()->toRawText(), whole);
      if (key.key() == Qt::Key_End)
        QCOMPARE(f.doc.txtCode()->textCursor().blockNumber(), lines - 1);
    }

    // Another file loaded meanwhile replaces the text; nothing more arrives.
    Fixture f;
    QVERIFY(f.Load(path));
    const QString small = dir_.filePath("small.ivc");
    WriteAll(small, "end\r\n");
    QVERIFY(f.Load(small));
    QVERIFY(!f.doc.TextStillLoading());
    QTest::qWait(50);
    QCOMPARE(f.doc.txtCode()->document()->toRawText(), DecodeScript("end\r\n").text);
    QCOMPARE(f.doc.Model()->Text(), f.doc.txtCode()->document()->toRawText());
  }

  void DroppedFiles() {
    const QString first = dir_.filePath("first.ivc");
    const QString second = dir_.filePath("second.ivc");
    WriteAll(first, "first");
    WriteAll(second, "second");
    WriteAll(dir_.filePath("x.bin"), "bin");
    Fixture f;
    Type(f.doc, "typed");
    Drop(f.doc, {QUrl::fromLocalFile(dir_.filePath("x.bin"))});
    QCOMPARE(f.doc.txtCode()->toPlainText(), QString("typed"));
    Drop(f.doc, {QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
    QCOMPARE(f.doc.txtCode()->toPlainText(), QString("first"));
    QCOMPARE(f.doc.Model()->LoadedFile(), first);
    Drop(f.doc, {QUrl::fromLocalFile(dir_.filePath("game.gba"))});
    QCOMPARE(f.doc.Model()->FileIndex(), ScriptDocument::kRomSlot);
    QCOMPARE(f.doc.Model()->SlotPath(ScriptDocument::kScriptSlot), first);
  }

 private:
  QTemporaryDir dir_;
};

QTEST_MAIN(DocumentTest)
#include "document_test.moc"
