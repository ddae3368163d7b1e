// The menu bar and the window options of frmMain with real documents: item
// texts, shortcuts and first states, the enable rules as the active document
// changes, the options as Settings.ini keeps them, the line-number gutter and
// the sibling programs started beside the program.
#include <QClipboard>
#include <QDockWidget>
#include <QFile>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include "editor/code_edit.h"
#include "editor/frm_ivrel_ide.h"
#include "editor/frm_main.h"
#include "editor/line_number_gutter.h"
#include "editor/menu_table.h"
#include "editor/notes_box.h"
#include "editor/script_printer.h"
#include "editor/sibling_programs.h"
#include "editor/sidebar.h"
#include "editor/window_options.h"
#include "support/window_fixture.h"
#include "ui_common/ini_file.h"
#include "ui_common/string_table.h"

using namespace korvex;

// Drives a real main window through its menu actions and checks what the window, its documents and
// Settings.ini show afterwards. Qt Test calls init() and cleanup() around each test function and
// each data row, so the tests share the fixture but can run in any order. Tests of stored options
// switch them, call Restart() and then read both the file and the new window. Where an item's
// state is worked out as its menu opens, the test emits aboutToShow itself, since no menu is
// really opened. The sibling program tests work mostly on plain folders below the temporary
// directory.
class MenusTest : public QObject {
  Q_OBJECT
 private:
  void Restart() { fixture_.Restart(); }
  QAction* A(const char* name) { return fixture_.A(name); }
  FrmIvrelIDE* Doc() { return fixture_.Doc(); }

 private slots:
  void init() { fixture_.Init(); }
  void cleanup() { fixture_.Cleanup(); }

  // Qt Test finds this table by the _data suffix and runs the function of the same name once for
  // each row. The cells of a row must follow the order and types of the columns. The states are
  // those of a window holding one empty document that has no file.
  void ItemsHaveTheirCaptionsShortcutsAndFirstStates_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("checked");
    // Going through a lambda with fixed parameters means that a row with a missing cell does not
    // compile, instead of failing when the test runs.
    const auto row = [](const char* name, const char* caption, const char* shortcut, bool enabled,
                        bool checked) {
      QTest::newRow(name) << QString(name) << QString(caption) << QString(shortcut) << enabled
                          << checked;
    };
    row("mnuPrint", "Print...", "Ctrl+P", false, false);
    row("mnuRevert", "Revert", "F5", false, false);
    row("mnuBackup", "Backup...", "Ctrl+K", false, false);
    row("mnuReadOnly", "Read Only", "", true, false);
    row("mnuFindReplace", "Find and Replace...", "Ctrl+F", false, false);
    row("mnuGoto", "Goto...", "Ctrl+G", true, false);
    row("mnuInsertDateTime", "Insert Date/Time", "", true, false);
    // Qt draws the text behind a tab where a shortcut would stand but assigns no key from it,
    // which is why the shortcut column is empty here.
    row("mnuZoomIn", "Zoom In\tCtrl +", "", true, false);
    row("mnuZoomOut", "Zoom Out\tCtrl -", "", true, false);
    row("mnuMinimizeToTray", "Minimize to System Tray", "", true, false);
    row("mnuAutoSave", "Auto Save", "", true, false);
    row("mnuLineNumbers", "Line Numbers", "Ctrl+L", true, true);
    row("mnuInlineHelp", "Inline Command Help", "", true, true);
    row("mnuLiveCheck", "Live Checking", "", true, true);
    row("mnuMenuBar", "Menu Bar", "Ctrl+M", true, true);
    row("mnuSidebar", "Sidebar", "", true, true);
    row("mnuSidebarRight", "Right", "", true, true);
    row("mnuSidebarLeft", "Left", "", true, false);
    row("mnuDecompileOptions", "Decompile Options", "Ctrl+D", true, false);
    row("mnuHexViewer", "Hex Viewer", "Ctrl+H", false, false);
    row("mnuRomResizer", "ROM Resizer", "Ctrl+R", false, false);
    row("mnuMapEvents", "Map Events", "Ctrl+Shift+M", false, false);
    row("mnuBatchCompiler", "Batch Compiler", "Ctrl+B", true, false);
    // Off because the Tools menu has not been opened yet.
    // GapscanIsOfferedBesideTheProgramInBothLayouts emits its aboutToShow and then expects the
    // same item to be enabled.
    row("mnuGapscan", "Gapscan", "", false, false);
    row("mnuDravik", "Dravik", "", false, false);
    row("mnuGuide", "Guide", "F2", true, false);
    // No update address is set, so no start-up check holds it back.
    row("mnuCheckNow", "Check Now...", "Ctrl+U", true, false);
    row("mnuAutoCheck", "Automatically Check", "", true, true);
  }
  void ItemsHaveTheirCaptionsShortcutsAndFirstStates() {
    QFETCH(QString, name);
    QAction* item = window_->Action(name);
    // QVERIFY2 leaves the function on failure, so a name the window does not know is reported here
    // and the null pointer is not used below.
    QVERIFY2(item, qPrintable(name));
    QTEST(item->text(), "caption");
    QTEST(item->shortcut().toString(), "shortcut");
    QTEST(item->isEnabled(), "enabled");
    QTEST(item->isChecked(), "checked");
  }

  // Alt and a letter opens exactly one menu of the bar, in every language.
  void MenuBarMnemonicsAreUniqueInEveryLanguage() {
    StringTable& table = StringTable::Instance();
    // The string table is shared by the whole process. The destructor loads the former language
    // again on every way out, also when a QVERIFY returns early; otherwise later tests would read
    // captions in whichever language was loaded last.
    struct Restore {
      StringTable& table;
      int lcid;
      ~Restore() { table.Load(lcid); }
    } restore{table, table.Language()};
    for (int lcid : {1031, 1033, 1036, 1040, 1043, 1051, 2052, 3082}) {
      table.Load(lcid);
      // Letters must be unique within one language only, so each language starts with an empty
      // set. MenuBarCaption adds the letter it picks and avoids those already in the set.
      QSet<QChar> used;
      QStringList captions;
      for (const MenuRow& row : MainMenuRows()) {
        // Only the menus on the bar itself count: rows without a parent that open a submenu.
        if (row.parent || !(row.flags & MenuRow::kSubmenu)) continue;
        const QString caption = MenuBarCaption(Txt(row.number), table.English(row.number), used);
        captions << caption;
        const qsizetype amp = caption.indexOf(u'&');
        // There must be exactly one ampersand. In "F&ormat" it is found at 1, the search from 2
        // finds no other, and the character behind it is the letter o.
        QVERIFY2(amp >= 0 && caption.indexOf(u'&', amp + 1) < 0, qPrintable(caption));
        QVERIFY2(caption[amp + 1].isLetter(), qPrintable(caption));
      }
      // A letter used twice would be in the set once, leaving it smaller than the list of
      // captions.
      QCOMPARE(used.size(), captions.size());
      if (lcid == 1033) {
        // File takes F, so Format moves on to o; that in turn pushes Options to p, which shows
        // that upper and lower case count as the same letter.
        QCOMPARE(captions,
                 QStringList({"&File", "&Edit", "F&ormat", "O&ptions", "&Tools", "&Help"}));
      }
      // The Chinese caption has no Latin letter to mark, so the letter comes from the English text
      // and is added in brackets.
      if (lcid == 2052) QCOMPARE(captions.front(), QString::fromUtf8("文件(&F)"));
    }
  }

  void PopupsCarryTheirItems() {
    WindowOptions* options = window_->Options();
    QCOMPARE(options->PopupAction("mnuSwapSidebar")->text(), QString("Swap Sidebar Alignment"));
    QVERIFY(options->PopupAction("mnuShowNotes")->isChecked());
    QCOMPARE(options->PopupAction("mnuTrayOpen")->text(), QString("Open Korvex"));
    // QMenu::actions() returns separators too, so a separator added to this popup changes the
    // count.
    QVERIFY(options->Popup("mnuSidebarPopup")->actions().size() == 4);
  }

  void DocumentItemsFollowTheActiveDocument() {
    QVERIFY(!A("mnuPrint")->isEnabled());
    QVERIFY(!A("mnuBackup")->isEnabled());
    QTest::keyClicks(Doc()->txtCode(), "msgbox");
    // Typing alone switches Print on, before any menu opens. Whether a printer exists is only
    // taken into account by the aboutToShow below, so on a machine without one the item goes from
    // on to off.
    QVERIFY(A("mnuPrint")->isEnabled());
    QVERIFY(A("mnuUndo")->isEnabled());
    QMetaObject::invokeMethod(window_->Menu("mnuFile"), "aboutToShow");
    QCOMPARE(A("mnuPrint")->isEnabled(), PrinterInstalled());

    const QString path = dir_->filePath("a.ivc");
    WindowFixture::WriteAll(path, "end\r\n");
    window_->LoadNewDoc(false, path, true);
    QCOMPARE(window_->DocumentCount(), 2);
    QVERIFY(A("mnuBackup")->isEnabled());
    // A freshly loaded file can be backed up but has nothing to revert; the key typed next makes
    // the difference.
    QVERIFY(!A("mnuRevert")->isEnabled());
    QTest::keyClicks(Doc()->txtCode(), "x");
    QVERIFY(A("mnuRevert")->isEnabled());

    // Read Only belongs to the document: it holds Undo off and follows tabs.
    A("mnuReadOnly")->trigger();
    QVERIFY(Doc()->txtCode()->isReadOnly());
    QVERIFY(!A("mnuUndo")->isEnabled());
    // The first tab holds typed text but no file, so Undo is on and Backup off, the reverse of the
    // read-only document in the second tab.
    window_->SelectTab(0);
    QVERIFY(!A("mnuReadOnly")->isChecked());
    QVERIFY(!A("mnuBackup")->isEnabled());
    QVERIFY(A("mnuUndo")->isEnabled());
    window_->SelectTab(1);
    QVERIFY(A("mnuReadOnly")->isChecked());
    A("mnuReadOnly")->trigger();
    // The x typed before Read Only was set is still in the history, so Undo comes back as soon as
    // the mark is cleared.
    QVERIFY(A("mnuUndo")->isEnabled());
  }

  void EditMenuRulesWhenItOpens() {
    QTest::keyClicks(Doc()->txtCode(), "end");
    // The clipboard belongs to the desktop, so it is emptied first; otherwise Paste would depend
    // on what was copied before the test ran.
    QApplication::clipboard()->clear();
    QMenu* edit = window_->Menu("mnuEdit");
    QMetaObject::invokeMethod(edit, "aboutToShow");
    QVERIFY(!A("mnuPaste")->isEnabled());
    QVERIFY(!A("mnuCopy")->isEnabled());
    QVERIFY(A("mnuSelectAll")->isEnabled());
    Doc()->txtCode()->selectAll();
    QApplication::clipboard()->setText("lock");
    // Selection and clipboard have changed since the menu last opened, so the signal is sent again
    // before the states are read. Select All is off now because everything is already selected.
    QMetaObject::invokeMethod(edit, "aboutToShow");
    QVERIFY(!A("mnuSelectAll")->isEnabled());
    QVERIFY(A("mnuCopy")->isEnabled());
    QVERIFY(A("mnuPaste")->isEnabled());
  }

  void ZoomStopsAtItsLimits() {
    QFont f = Doc()->txtCode()->font();
    // One point below the upper limit, so a single Zoom In reaches 72 and must switch itself off.
    f.setPointSizeF(71);
    Doc()->txtCode()->setFont(f);
    A("mnuZoomIn")->trigger();
    QCOMPARE(Doc()->txtCode()->font().pointSizeF(), 72.0);
    QVERIFY(!A("mnuZoomIn")->isEnabled());
    QCOMPARE(window_->CurrentSettings().font_size, 72.0);
    A("mnuZoomOut")->trigger();
    QVERIFY(A("mnuZoomIn")->isEnabled());
    // From 71 down to 8 takes 63 steps of one point. The bound of 70 leaves some room and still
    // ends the loop if the item never goes off.
    for (int i = 0; i < 70 && A("mnuZoomOut")->isEnabled(); ++i) A("mnuZoomOut")->trigger();
    QCOMPARE(Doc()->txtCode()->font().pointSizeF(), 8.0);
    QVERIFY(!A("mnuZoomOut")->isEnabled());
    A("mnuResetFont")->trigger();
    QVERIFY(A("mnuZoomIn")->isEnabled() && A("mnuZoomOut")->isEnabled());
    QCOMPARE(Doc()->txtCode()->font().pointSizeF(), 9.0);
    QCOMPARE(window_->CurrentSettings().font_name, QString("Courier New"));
  }

  void OptionsAreStoredAndAppliedAtTheNextStart() {
    A("mnuSidebarLeft")->trigger();
    QCOMPARE(window_->dockWidgetArea(window_->Options()->SidebarDock()), Qt::LeftDockWidgetArea);
    QVERIFY(!A("mnuSidebarRight")->isChecked());
    A("mnuStatusBar")->trigger();
    A("mnuMenuBar")->trigger();
    QVERIFY(!window_->menuBar()->isVisible());
    A("mnuInlineHelp")->trigger();
    A("mnuLiveCheck")->trigger();
    A("mnuMinimizeToTray")->trigger();
    window_->Options()->PopupAction("mnuShowNotes")->trigger();
    QVERIFY(!window_->Options()->SidebarWidget()->txtNotes()->isVisible());
    // The options set above must reach the file when the first window goes and be read back by the
    // second one.
    Restart();

    const IniFile ini(dir_->filePath("Settings.ini"));
    // The fallback passed to ReadBool is true, so a key that was not written fails just like one
    // stored as on. MinimizeToSystemTray is off by default and is therefore read with false.
    for (const char* key :
         {"SidebarAlignment", "StatusBar", "MenuBar", "InlineHelp", "LiveCheck", "ShowNotes"})
      QVERIFY2(!ini.ReadBool("Options", key, true), key);
    QVERIFY(ini.ReadBool("Options", "MinimizeToSystemTray", false));
    QVERIFY(!window_->menuBar()->isVisible());
    QVERIFY(!window_->statusBar()->isVisible());
    QCOMPARE(window_->dockWidgetArea(window_->Options()->SidebarDock()), Qt::LeftDockWidgetArea);
    QVERIFY(A("mnuSidebarLeft")->isChecked());
    QVERIFY(!A("mnuInlineHelp")->isChecked());
    QVERIFY(!A("mnuLiveCheck")->isChecked());
    QVERIFY(A("mnuMinimizeToTray")->isChecked());
    QVERIFY(!window_->Options()->SidebarWidget()->txtNotes()->isVisible());

    // The sidebar popup: hiding clears the mark and locks the alignment.
    window_->Options()->PopupAction("mnuSwapSidebar")->trigger();
    QVERIFY(A("mnuSidebarRight")->isChecked());
    window_->Options()->PopupAction("mnuHideSidebar")->trigger();
    QVERIFY(!A("mnuSidebar")->isChecked());
    QVERIFY(!window_->Options()->SidebarDock()->isVisible());
    QVERIFY(!window_->Menu("mnuSidebarAlignment")->isEnabled());
  }

  void RemembersTheWindowSize() {
    A("mnuRememberSize")->trigger();
    window_->resize(800, 600);
    // The window system may apply a new size later, so the comparison is repeated until it holds
    // or times out.
    QTRY_COMPARE(window_->size(), QSize(800, 600));
    Restart();
    QCOMPARE(window_->size(), QSize(800, 600));
    A("mnuRememberSize")->trigger();
    Restart();
    const IniFile ini(dir_->filePath("Settings.ini"));
    // Switching the option off must remove the stored size, not just ignore it, and the window
    // then opens at its default size.
    QVERIFY(ini.Keys("Options").indexOf("WindowWidth") < 0);
    QCOMPARE(window_->size(), QSize(775, 459));
  }

  void GutterShowsPaddedNumbersOnTheActiveDocument() {
    const struct {
      int line, count;
      const char* shown;
    } cases[] = {{1, 1, "0001"}, {42, 9999, "0042"}, {7, 12345, "00007"}, {12345, 12345, "12345"}};
    for (const auto& c : cases) QCOMPARE(GutterNumber(c.line, c.count), QString(c.shown));

    CodeEdit* first = Doc()->txtCode();
    LineNumberGutter* gutter = LineNumberGutter::Of(first);
    QVERIFY(gutter);
    QCOMPARE(gutter->GutterWidth(), first->fontMetrics().horizontalAdvance("0000") + 20);
    // The viewport must start exactly one gutter width inside the frame; a smaller margin would
    // let the gutter cover the text.
    QCOMPARE(first->viewport()->geometry().left() - first->contentsRect().left(),
             gutter->GutterWidth());

    window_->NewTab();
    A("mnuLineNumbers")->trigger();  // off: only the active document loses it
    QVERIFY(!LineNumberGutter::Of(Doc()->txtCode()));
    QVERIFY(LineNumberGutter::Of(first));
    QTest::keyClicks(Doc()->txtCode(), "end");
    // Editing must not bring back a gutter that was switched off.
    QVERIFY(!LineNumberGutter::Of(Doc()->txtCode()));
    A("mnuLineNumbers")->trigger();
    QVERIFY(LineNumberGutter::Of(Doc()->txtCode()));
    QVERIFY(window_->CurrentSettings().line_numbers);
  }

  void SiblingProgramsStartBesideTheProgram() {
    const QString folder = dir_->filePath("bin");
    QVERIFY(QDir().mkpath(folder));
    // The folder exists but is empty, so the program is reported as absent and starting it returns
    // false.
    QVERIFY(!SiblingProgramPresent(SiblingProgram::kGapscan, folder));
    QVERIFY(!StartSiblingProgram(SiblingProgram::kGapscan, folder, {}));

    // A stand-in that records its arguments, one per line.
    const QString program = SiblingProgramPath(SiblingProgram::kGapscan, folder);
    const QString record = dir_->filePath("args.txt");
    WindowFixture::WriteAll(
        program,
        QString("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '%1'\n").arg(record).toUtf8());
    // The execute right is needed because a file without it does not count as a program.
    QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(SiblingProgramPresent(SiblingProgram::kGapscan, folder));
    QVERIFY(!SiblingProgramPresent(SiblingProgram::kDravik, folder));

    // One argument, unchanged: spaces and shell characters are not interpreted.
    const QString rom = dir_->filePath("my rom; $(touch x) 'q'.gba");
    QVERIFY(StartSiblingProgram(SiblingProgram::kGapscan, folder, rom));
    // StartSiblingProgram returns while the script may still be running, so the test waits until
    // something has been recorded.
    QTRY_VERIFY(QFileInfo(record).size() > 0);
    QFile f(record);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // A name split at its spaces would have been recorded on several lines instead of one.
    QCOMPARE(QString::fromUtf8(f.readAll()), rom + "\n");
    QVERIFY(!QFileInfo::exists(folder + "/x"));
  }

  // The build puts every program in one folder, this test's own; an installed
  // copy has them side by side in bin/, as files or as links to them.
  void GapscanIsOfferedBesideTheProgramInBothLayouts() {
    const QString build = QCoreApplication::applicationDirPath();
    const QString built = build + "/gapscan";
    // Needs gapscan to be built into the same folder as this test; without it the test stops here.
    QVERIFY2(QFileInfo(built).isExecutable(), qPrintable(built));
    emit window_->Menu(menu::kTools)->aboutToShow();
    QVERIFY(A(menu::kGapscan)->isEnabled());

    const QString bin = dir_->filePath("prefix/bin");
    QVERIFY(QDir().mkpath(bin));
    const QString installed = SiblingProgramPath(SiblingProgram::kGapscan, bin);
    QCOMPARE(installed, bin + "/gapscan");
    QVERIFY(QFile::copy(built, installed));
    QVERIFY(SiblingProgramPresent(SiblingProgram::kGapscan, bin));
    // QFile::link does not replace an existing file, so the copy has to go before the link is made
    // under the same name.
    QVERIFY(QFile::remove(installed));
    QVERIFY(QFile::link(built, installed));
    QVERIFY(SiblingProgramPresent(SiblingProgram::kGapscan, bin));
    // Not a program: a folder of that name, or a file nobody may run.
    QVERIFY(QFile::remove(installed));
    QVERIFY(QDir().mkpath(installed));
    // Folders usually carry the execute right as well, so looking at that right alone would not be
    // enough to tell them from a program.
    QVERIFY(!SiblingProgramPresent(SiblingProgram::kGapscan, bin));
    QVERIFY(QDir(installed).removeRecursively());
    WindowFixture::WriteAll(installed, "data");
    QVERIFY(!SiblingProgramPresent(SiblingProgram::kGapscan, bin));
  }

 private:
  WindowFixture fixture_;
  // References to the fixture's pointers, not to the objects behind them, so after Restart() they
  // lead to the window the fixture holds then. fixture_ is declared first because both are bound
  // to its members.
  std::unique_ptr<FrmMain>& window_ = fixture_.window;
  std::unique_ptr<QTemporaryDir>& dir_ = fixture_.dir;
};

// Supplies main() with the application object that the widgets need. The .moc file is included
// below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(MenusTest)
#include "menus_test.moc"
