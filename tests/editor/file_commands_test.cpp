// The file commands on real files in a real main window: Backup, Revert, Read
// Only, Insert Date/Time, printing's page layout, Auto Save, the notes and the
// colours of the Format menu.
#include "editor/file_commands.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "editor/auto_save_timer.h"
#include "editor/code_edit.h"
#include "editor/frm_ivrel_ide.h"
#include "editor/frm_main.h"
#include "editor/notes_box.h"
#include "editor/script_printer.h"
#include "editor/sidebar.h"
#include "editor/status_panels.h"
#include "editor/window_options.h"
#include "support/dialog_driver.h"
#include "support/window_fixture.h"
#include "tools/associate/frm_associate.h"
#include "tools/auto_save/frm_auto_save.h"
#include "ui_common/ini_file.h"
#include "ui_common/settings.h"

using namespace korvex;

// Triggers the file and format commands through the main window's menu actions and checks the
// result in the text box, in the files on disk and in the settings. The helpers ask the fixture
// for the current document and actions at the time of the call, so they still work after a
// restart. Commands that ask a question block until it is answered, so the answer is queued in a
// DialogDriver before the action is triggered. Settings and notes are tested across a restart,
// which shows that the values were stored and not just kept in memory.
class FileCommandsTest : public QObject {
  Q_OBJECT
 private:
  // Look widgets up again after this call; a pointer taken before it belongs to the old window.
  void Restart() { fixture_.Restart(); }
  QAction* A(const char* name) { return fixture_.A(name); }
  FrmIvrelIDE* Doc() { return fixture_.Doc(); }
  NotesBox* Notes() { return window_->Options()->SidebarWidget()->txtNotes(); }

 private slots:
  // Qt Test runs init() before and cleanup() after each test slot, so no slot may count on what
  // another one left behind.
  void init() { fixture_.Init(); }
  void cleanup() { fixture_.Cleanup(); }

  // Goes through the three cases in order: no backup yet, overwriting refused, overwriting agreed.
  // Each step relies on the route.bak left by the step before.
  void BackupCopiesAndAsksBeforeOverwriting() {
    QCOMPARE(BackupPath("/x/route 1.ivc"), QString("/x/route 1.bak"));
    const QString script = dir_->filePath("route.ivc");
    WindowFixture::WriteAll(script, "#org 0x800000\r\nend\r\n");
    window_->LoadNewDoc(false, script, true);
    A("mnuBackup")->trigger();
    QCOMPARE(WindowFixture::ReadAll(dir_->filePath("route.bak")),
             QByteArray("#org 0x800000\r\nend\r\n"));

    // Changes the file on disk but not the text in the editor. The backup then tells which one was
    // copied: after Yes it holds "changed", so the command copies the file and not the text box.
    WindowFixture::WriteAll(script, "changed");
    DialogDriver driver;
    driver.Then(DialogDriver::Click(QMessageBox::No));
    A("mnuBackup")->trigger();
    // Without this check the test would also pass if the command did nothing at all, since the old
    // backup stays either way.
    QCOMPARE(driver.Pending(), 0);
    QVERIFY(driver.Seen().value(0).contains("A backup already exists."));
    QCOMPARE(WindowFixture::ReadAll(dir_->filePath("route.bak")),
             QByteArray("#org 0x800000\r\nend\r\n"));
    driver.Then(DialogDriver::Click(QMessageBox::Yes));
    A("mnuBackup")->trigger();
    QCOMPARE(WindowFixture::ReadAll(dir_->filePath("route.bak")), QByteArray("changed"));

    // A ROM of the same base name shares the backup; every byte value survives.
    QByteArray rom;
    // 7 shares no factor with 256, so any 256 steps in a row give each byte value once, and 4096
    // steps go round 16 times. For example i = 37 gives 259, which is stored as 3. Zero bytes and
    // line ends are thus among the data.
    for (int i = 0; i < 4096; ++i) rom.append(char(i * 7));
    WindowFixture::WriteAll(dir_->filePath("route.gba"), rom);
    // The callback stands in for the question about overwriting. It is needed here because
    // route.bak still holds the script's backup.
    QCOMPARE(WriteBackup(dir_->filePath("route.gba"), [] { return true; }), BackupResult::kWritten);
    QCOMPARE(WindowFixture::ReadAll(dir_->filePath("route.bak")), rom);
    // Agreeing to overwrite does not help when the source file does not exist: the result is a
    // failure.
    QCOMPARE(WriteBackup(dir_->filePath("gone.gba"), [] { return true; }), BackupResult::kFailed);
  }

  // No answer is queued here, so a question from Revert would have nobody to close it.
  void RevertReloadsADirtyScriptWithoutAsking() {
    const QString script = dir_->filePath("a.ivc");
    WindowFixture::WriteAll(script, "end\r\n");
    window_->LoadNewDoc(false, script, true);
    A("mnuRevert")->trigger();  // clean: nothing happens
    QCOMPARE(Doc()->txtCode()->toPlainText(), QString("end\n"));
    QTest::keyClicks(Doc()->txtCode(), "msgbox ");
    QVERIFY(Doc()->Model()->IsDirty());
    A("mnuRevert")->trigger();
    QCOMPARE(Doc()->txtCode()->toPlainText(), QString("end\n"));
    QVERIFY(!Doc()->Model()->IsDirty());
    // Checked before the Edit menu is opened, so the command itself has to switch the item off.
    QVERIFY(!A("mnuRevert")->isEnabled());
    // Opening the Edit menu refreshes its items from the document, not from a
    // flag left over from before the Revert.
    emit window_->Menu("mnuEdit")->aboutToShow();
    QVERIFY(!A("mnuRevert")->isEnabled());
    // The caret status counts the reloaded lines.
    QCOMPARE(window_->Status()->Panel(2)->text(), QString("Ln 1/2  Col 1  Sel 0"));
  }

  void ReadOnlyRefusesTypingAndHoldsUndoOff() {
    QTest::keyClicks(Doc()->txtCode(), "end");
    A("mnuReadOnly")->trigger();
    QTest::keyClicks(Doc()->txtCode(), "xyz");
    QCOMPARE(Doc()->txtCode()->toPlainText(), QString("end"));
    // There is an edit to undo, the typed "end", so the item is off because of the read-only state
    // and not for lack of history.
    QVERIFY(!A("mnuUndo")->isEnabled());
    // Qt's read-only flag stops keys but not edits made from code, so this command is tried apart
    // from typing.
    A("mnuInsertDateTime")->trigger();
    QCOMPARE(Doc()->txtCode()->toPlainText(), QString("end"));
    A("mnuReadOnly")->trigger();
    // The second trigger switches read-only off, and the history from before is still there to
    // undo.
    QVERIFY(A("mnuUndo")->isEnabled());
  }

  void InsertDateTimeReplacesTheSelectionAsOneEdit() {
    // A fixed moment keeps the test off the clock. Day and month are different single digits,
    // which shows both their order and their leading zeros, and 14 hours tells a 24-hour clock
    // from a 12-hour one.
    const QDateTime when(QDate(2009, 3, 7), QTime(14, 5, 9));
    // The time follows the locale but the date does not: German would write 07.03.2009.
    QCOMPARE(DateTimeStamp(when, QLocale(QLocale::German)), QString("'14:05:09 07/03/2009"));
    QVERIFY(DateTimeStamp(when, QLocale(QLocale::English, QLocale::UnitedStates))
                .startsWith("'2:05:09"));

    QTest::keyClicks(Doc()->txtCode(), "msgbox old");
    QTextCursor c = Doc()->txtCode()->textCursor();
    // "msgbox " fills positions 0 to 6, so 7 to 10 selects "old".
    c.setPosition(7);
    c.setPosition(10, QTextCursor::KeepAnchor);
    Doc()->txtCode()->setTextCursor(c);
    A("mnuInsertDateTime")->trigger();
    const QString text = Doc()->txtCode()->toPlainText();
    // The command uses the current time and locale, so just the shape can be checked. The pattern
    // also fails if "old" is still there or a second space was added.
    QVERIFY2(QRegularExpression("^msgbox '\\S.* \\d\\d/\\d\\d/\\d{4}$").match(text).hasMatch(),
             qPrintable(text));
    // One Undo must bring "old" back. If removing the selection and inserting the stamp were two
    // edits, this would stop at "msgbox ".
    Doc()->Undo();
    QCOMPARE(Doc()->txtCode()->toPlainText(), QString("msgbox old"));
  }

  void PrintingCutsLinesAndFillsPages() {
    // 800 / 10 gives the 80 characters. 640 / 10 would give 64 rows, of which 60 are left for
    // script lines.
    const PrintGrid grid = PrintGridFor(800, 640, 10, 10);
    QCOMPARE(grid.lines_per_page, 60);
    QCOMPARE(grid.chars_per_line, 80);

    QStringList lines;
    for (int i = 1; i <= 130; ++i) lines << QString("line %1").arg(i);
    const QList<QStringList> pages = PaginateForPrint(lines.join("\r\n"), grid);
    // 130 lines at 60 a page make 60 + 60 + 10.
    QCOMPARE(pages.size(), 3);
    QCOMPARE(pages[2].size(), 10);
    QCOMPARE(pages[2].back(), QString("line 130"));

    // Exactly one line width stays one line; one more is cut, not wrapped.
    const QString exact(80, 'a');
    QCOMPARE(PaginateForPrint(exact, grid).front(), QStringList{exact});
    QCOMPARE(PaginateForPrint(exact + "bc", grid).front(), (QStringList{exact, "bc"}));

    // On a PDF printer: the title and page numbers end up on every page.
    QPrinter printer(QPrinter::ScreenResolution);
    // A PDF file as output means that the test needs no printer on the machine.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir_->filePath("out.pdf"));
    QStringList many;
    for (int i = 0; i < 400; ++i) many << QString("msgbox @t%1").arg(i);
    const int count =
        PrintScript(printer, "Script 1", many.join("\r\n"), QFont("Courier New", 10), Qt::black);
    QVERIFY(count > 1);
    const QByteArray pdf = WindowFixture::ReadAll(dir_->filePath("out.pdf"));
    // The page count is read from the raw PDF bytes. The character after "/Page" is part of each
    // pattern so that the "/Type /Pages" node, which groups the pages, is not counted.
    QCOMPARE(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page/"),
             count);
  }

  void AssociateOpensItsDialogOnTheUsersOwnFolders() {
    // The dialog reads the base folders from the environment: point them at the test's own.
    const QByteArray data = qgetenv("XDG_DATA_HOME");
    // The environment belongs to the whole process, so both values are kept and put back at the
    // end for the slots that follow.
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_DATA_HOME", dir_->filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", dir_->filePath("config").toUtf8());
    A("mnuAssociate")->trigger();
    FrmAssociate* dialog = window_->Commands()->AssociateDialog();
    // The dialog is not modal, so trigger() returns while it is open and no queued answer is
    // needed.
    QVERIFY(dialog && dialog->isVisible() && !dialog->isModal());
    QCOMPARE(dialog->parentWidget(), window_.get());
    QCOMPARE(dialog->Model().MimeAppsPath(), dir_->filePath("config/mimeapps.list"));
    QCOMPARE(dialog->Model().DesktopEntryPath(),
             dir_->filePath("data/applications/korvex-files.desktop"));
    dialog->close();
    qputenv("XDG_DATA_HOME", data);
    qputenv("XDG_CONFIG_HOME", config);
  }

  void AutoSaveDialogStartsTheTimerAndIsStored() {
    A("mnuAutoSave")->trigger();
    FrmAutoSave* dialog = window_->Commands()->AutoSaveDialog();
    QVERIFY(dialog && dialog->isVisible());
    // Triggering a checkable action flips its tick, yet opening the dialog must not look like
    // switching Auto Save on. The tick comes with OK.
    QVERIFY(!A("mnuAutoSave")->isChecked());
    auto* check = dialog->findChild<QCheckBox*>("chkAutoSave");
    auto* box = dialog->findChild<QLineEdit*>("txtInterval");
    auto* ok = dialog->findChild<QPushButton*>("cmdOk");
    QVERIFY(check && box && ok);
    check->setChecked(true);
    // Selects the old interval so that "10" replaces it instead of being added to its digits.
    box->selectAll();
    QTest::keyClicks(box, "10");
    ok->click();
    QVERIFY(window_->Commands()->Timer()->IsRunning());
    QCOMPARE(window_->Commands()->Timer()->IntervalSeconds(), 10);
    QVERIFY(A("mnuAutoSave")->isChecked());

    // The timer saves the active dirty script, and starts again with the program.
    const QString script = dir_->filePath("auto.ivc");
    WindowFixture::WriteAll(script, "end\r\n");
    window_->LoadNewDoc(false, script, true);
    QTest::keyClicks(Doc()->txtCode(), "'x");
    // Called directly, which spares the test the ten seconds until the timer fires.
    QVERIFY(AutoSaveTimer::SaveIfDue(Doc()));
    // The typed text went in at the start, where the caret stands after loading, and the line end
    // is written as "\r\n" again.
    QCOMPARE(WindowFixture::ReadAll(script), QByteArray("'xend\r\n"));
    Restart();
    QVERIFY(window_->Commands()->Timer()->IsRunning());
    QCOMPARE(window_->Commands()->Timer()->IntervalSeconds(), 10);
    QVERIFY(A("mnuAutoSave")->isChecked());
  }

  void NotesShowTheCueAndSurviveARestart() {
    const QString notes_file = dir_->filePath("Notes.txt");
    QVERIFY(Notes()->ShowsCue());
    // The cue is real text in the box, so toPlainText() returns it; ShowsCue() is what tells it
    // from a note.
    QCOMPARE(Notes()->toPlainText(), QString("Some notes..."));
    QCOMPARE(Notes()->palette().color(QPalette::Base), QColor(254, 249, 183));
    Notes()->setFocus();
    // Focus arrives through the event loop, hence the wait.
    QTRY_VERIFY(Notes()->hasFocus());
    QVERIFY(Notes()->toPlainText().isEmpty());
    QTest::keyClicks(Notes(), "Route 1: give potion");
    Restart();
    QCOMPARE(Notes()->toPlainText(), QString("Route 1: give potion"));
    QCOMPARE(WindowFixture::ReadAll(notes_file), QByteArray("Route 1: give potion"));

    // Only spaces: the cue returns on leaving the box and no file is kept.
    Notes()->setFocus();
    QTRY_VERIFY(Notes()->hasFocus());
    // A single Delete has to remove the whole note. That works while all of it is selected, and
    // the cue could not come back below if part of it were left.
    QTest::keyClick(Notes(), Qt::Key_Delete);
    QTest::keyClicks(Notes(), "   ");
    Doc()->txtCode()->setFocus();
    QTRY_VERIFY(Notes()->ShowsCue());
    Restart();
    // The file was there after the first restart, so it must be removed, not merely left
    // unwritten.
    QVERIFY(!QFileInfo::exists(notes_file));
    QVERIFY(Notes()->ShowsCue());
  }

  void ResetColorsStoresTheSystemColours() {
    window_->EditableSettings().background_color = 0x102030;
    window_->ApplyFormat(Doc());
    // The stored number has red in its lowest byte: 0x102030 is red 0x30, green 0x20 and blue
    // 0x10.
    QCOMPARE(Doc()->txtCode()->palette().color(QPalette::Base), QColor(0x30, 0x20, 0x10));
    // A second tab shows that the reset reaches the other documents and not just the active one.
    window_->NewTab();
    A("mnuResetColors")->trigger();
    for (int i = 0; i < window_->DocumentCount(); ++i) {
      QCOMPARE(window_->Document(i)->txtCode()->palette().color(QPalette::Base),
               QApplication::palette().color(QPalette::Base));
    }
    Restart();
    const IniFile ini(dir_->filePath("Settings.ini"));
    // The file keeps the constant for the system's window colour, not the RGB value that was on
    // screen.
    QCOMPARE(ini.ReadNumber("Format", "BackgroundColor", 0), qint64(kSystemWindowColor));
  }

  // Settings with no colours and no font start on the reset values, and keep
  // them: what is shown is what the file holds after the next exit.
  void UnsetFormatValuesAreResetAndStored() {
    // Closing writes the settings, so the file is edited after that; otherwise the exit would
    // overwrite the edits.
    QVERIFY(window_->close());
    IniFile ini(dir_->filePath("Settings.ini"));
    ini.Write("Format", "BackgroundColor", "0");
    ini.Write("Format", "ForegroundColor", "0");
    ini.Write("Format", "FontName", "");
    ini.Write("Format", "FontSize", "0");
    fixture_.Open();
    // The text is shown in a real monospace, whatever the desktop has.
    const QFontInfo shown(Doc()->txtCode()->font());
    // QFontInfo describes the font Qt really found, while QFont repeats the one asked for. A
    // proportional substitute is thus noticed.
    QVERIFY2(shown.fixedPitch(), qPrintable(shown.family()));
    QCOMPARE(shown.pointSizeF(), 9.0);
    Restart();
    QCOMPARE(ini.ReadNumber("Format", "BackgroundColor", 0), qint64(kSystemWindowColor));
    QCOMPARE(ini.ReadNumber("Format", "ForegroundColor", 0), qint64(kSystemWindowTextColor));
    // The name asked for is stored, even on a desktop that shows another font in its place.
    QCOMPARE(ini.Read("Format", "FontName", {}), QString("Courier New"));
    QCOMPARE(ini.ReadReal("Format", "FontSize", 0), 9.0);
  }

 private:
  WindowFixture fixture_;
  // These are references to the fixture's own pointers, not copies, so they follow when the
  // fixture puts in a new window or folder. fixture_ stands before them because members are set up
  // in the order of declaration.
  std::unique_ptr<FrmMain>& window_ = fixture_.window;
  std::unique_ptr<QTemporaryDir>& dir_ = fixture_.dir;
};

// Makes the application object and runs the slots. The .moc include after it is needed because the
// Q_OBJECT class lives in a .cpp file.
QTEST_MAIN(FileCommandsTest)
#include "file_commands_test.moc"
