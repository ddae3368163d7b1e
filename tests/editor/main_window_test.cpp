// frmMain with real documents: new and opened tabs, the tab limit, switching
// tabs, closing with the save question, recent files and the exit questions.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "editor/code_edit.h"
#include "editor/frm_ivrel_ide.h"
#include "editor/frm_main.h"
#include "editor/status_panels.h"
#include "editor/tab_strip.h"
#include "support/dialog_driver.h"
#include "support/files.h"

using namespace korvex;

// Drives the main window the way a user does, with menu actions, keys and closing, and checks its
// tabs, status bar, menus and saved files. The slots get a new window on a settings file in a
// temporary folder, so none of them sees the tabs or recent files of another. Questions and
// dialogs block the call that raises them, so their answers are queued in a DialogDriver first and
// are used up in that order. Size changes and focus take effect through the event loop, so their
// results are polled.
class MainWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    dir_.reset(new QTemporaryDir);
    // The folder is a static setting shared by all documents, so it is set before the window makes
    // its first tab.
    FrmIvrelIDE::SetTemplateFolder(
        dir_->filePath("templates"));  // none there: new tabs start empty
    window_.reset(new FrmMain(dir_->filePath("Settings.ini")));
    window_->show();
    window_->Start({});
    // Layout and visibility can be relied on only once the window is really shown.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }
  // Just the window goes here. The folder stays until the next init() replaces it, so it is still
  // there while the window is being destroyed.
  void cleanup() { window_.reset(); }

  void StartsWithOneHiddenTab() {
    QCOMPARE(window_->windowTitle(), QString("Korvex - Ortavin Script Editor"));
    QCOMPARE(window_->minimumSize(), QSize(775, 459));
    QCOMPARE(window_->DocumentCount(), 1);
    QCOMPARE(window_->ActiveDocument()->Model()->Caption(), QString("Script 1"));
    // The tab strip is hidden while there is one document and appears with the second.
    QVERIFY(!window_->Tabs()->isVisible());
    window_->NewTab();
    QVERIFY(window_->Tabs()->isVisible());
    QCOMPARE(window_->ActiveDocument()->Model()->Caption(), QString("Script 2"));
    QCOMPARE(window_->Tabs()->Tabs()->currentIndex(), 1);
    QVERIFY(window_->Tabs()->CloseButton()->isEnabled());
    // The new tab is the last one, and the button stops there, although Ctrl+Tab goes round to the
    // first.
    QVERIFY(!window_->Tabs()->NextButton()->isEnabled());
    auto* area = window_->findChild<QStackedWidget*>("docArea");
    QCOMPARE(area->currentWidget(), window_->ActiveDocument());
    // The document must fill its area, not just be the one in front.
    QCOMPARE(window_->ActiveDocument()->size(), area->size());
  }

  // The limit grows with the window: 775 pixels allow 10 tabs and twice that width allows 20.
  void TabLimitFollowsTheWidth() {
    window_->resize(775, 500);
    QTRY_COMPARE(window_->TabLimit(), 10);
    // One tab is open already, so nine of the twelve triggers add one and the last three change
    // nothing.
    for (int i = 0; i < 12; ++i) window_->Action("mnuNewTab")->trigger();
    QCOMPARE(window_->DocumentCount(), 10);
    QVERIFY(!window_->Action("mnuNewTab")->isEnabled());
    window_->resize(1550, 500);
    QTRY_COMPARE(window_->TabLimit(), 20);
    while (window_->Action("mnuNewTab")->isEnabled()) window_->Action("mnuNewTab")->trigger();
    // The loop above ends when the action is disabled, so this also shows that widening the window
    // enabled it again.
    QCOMPARE(window_->DocumentCount(), 20);
  }

  void CtrlTabWrapsAndTabListSelects() {
    window_->NewTab();
    window_->NewTab();
    CodeEdit* code = window_->ActiveDocument()->txtCode();
    QCOMPARE(window_->Tabs()->Tabs()->currentIndex(), 2);
    // The key is sent to the code box, which has to pass it on as a command and not take it as a
    // tab character. From index 2 of three tabs it wraps to 0.
    QTest::keyClick(code, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(window_->Tabs()->Tabs()->currentIndex(), 0);
    // The active document is asked for again, since the switch has changed it. Ctrl+Shift+F6 goes
    // the other way, from 0 back to 2.
    QTest::keyClick(window_->ActiveDocument()->txtCode(), Qt::Key_F6,
                    Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(window_->Tabs()->Tabs()->currentIndex(), 2);
    // This is the box that received Ctrl+Tab; it would hold a tab character if the key had been
    // typed into it.
    QVERIFY(window_->ActiveDocument()->txtCode()->toPlainText().isEmpty());

    // Without a parent the menu belongs to the caller, so it is held in a unique_ptr.
    std::unique_ptr<QMenu> list(window_->Tabs()->BuildTabList(nullptr));
    QCOMPARE(list->actions().size(), 3);
    QCOMPARE(list->actions()[0]->text(), QString("1.\tScript 1"));
    // The current tab is both ticked and the default entry.
    QVERIFY(list->actions()[2]->isChecked());
    QCOMPARE(list->defaultAction(), list->actions()[2]);
    list->actions()[1]->trigger();
    QCOMPARE(window_->Tabs()->Tabs()->currentIndex(), 1);
  }

  void OpeningFiles() {
    QDir(dir_->path()).mkdir("other");
    const QString a = dir_->filePath("a.ivc");
    const QString other_a = dir_->filePath("other/a.ivc");
    WriteAll(a, "lock");
    WriteAll(other_a, "faceplayer");
    // Into the empty first document, then the same file again: no new tab.
    QVERIFY(window_->LoadNewDoc(false, a, true));
    QCOMPARE(window_->DocumentCount(), 1);
    QCOMPARE(window_->ActiveDocument()->Model()->Caption(), QString("a.ivc"));
    // Makes another tab the active one, so that opening the file again has to switch back to tab 0
    // as well as add nothing.
    window_->NewTab();
    QVERIFY(window_->LoadNewDoc(false, a, true));
    QCOMPARE(window_->DocumentCount(), 2);
    QCOMPARE(window_->Tabs()->Tabs()->currentIndex(), 0);
    // The same name in another folder opens a second tab.
    QVERIFY(window_->LoadNewDoc(false, other_a, true));
    QCOMPARE(window_->DocumentCount(), 3);
    QCOMPARE(window_->ActiveDocument()->txtCode()->toPlainText(), QString("faceplayer"));
    // A ROM into a document with text gets an untitled tab of its own.
    const QString rom = dir_->filePath("game.gba");
    WriteAll(rom, QByteArray(32, '\xFF'));
    // The last argument is true for the scripts opened here and false for the ROM.
    QVERIFY(window_->LoadNewDoc(false, rom, false));
    // The first document, Script 1, became a.ivc, NewTab() took number 2 and the second a.ivc used
    // none, so the ROM's tab is number 3.
    QCOMPARE(window_->ActiveDocument()->Model()->Caption(), QString("Script 3"));
    QCOMPARE(window_->ActiveDocument()->Model()->LoadedFile(), rom);
    QCOMPARE(window_->ActiveDocument()->Model()->FileIndex(), ScriptDocument::kRomSlot);
  }

  void CommandLine() {
    const QString a = dir_->filePath("cmd.ivc");
    const QString rom = dir_->filePath("fire.gba");
    WriteAll(a, "end");
    WriteAll(rom, QByteArray(32, '\xFF'));
    window_->ProcessCommandLine(a);
    // The script goes into the empty first document, as the count of 1 below confirms.
    QCOMPARE(window_->ActiveDocument()->Model()->LoadedFile(), a);
    QCOMPARE(window_->txtCommandLine()->text(), a);
    // Text that names no file is passed over without a new tab or a question.
    window_->ProcessCommandLine("no dot here");
    QCOMPARE(window_->DocumentCount(), 1);
    // A decompile of this blank ROM at the offset may report its failure.
    DialogDriver driver;
    // The failure message may or may not come, so the answer is queued but the test does not check
    // that it was used.
    driver.Then(DialogDriver::Click(QMessageBox::Ok));
    // The part after the space is the offset and ends up in the offset box. The first document
    // already holds a script, so the ROM gets a second tab.
    window_->ProcessCommandLine(rom + " 1A2B");
    QCOMPARE(window_->DocumentCount(), 2);
    QCOMPARE(window_->ActiveDocument()->Model()->LoadedFile(), rom);
    QCOMPARE(window_->ActiveDocument()->txtOffset()->text(), QString("1A2B"));
    window_->ProcessCommandLine(dir_->filePath("missing.ivc"));
    QCOMPARE(window_->DocumentCount(), 2);
  }

  void CloseAsksAboutUnsavedChanges() {
    window_->NewTab();
    QTest::keyClicks(window_->ActiveDocument()->txtCode(), "end");
    DialogDriver driver;
    driver.Then(DialogDriver::Click(QMessageBox::Cancel));
    // False means that the tab was kept.
    QVERIFY(!window_->CloseActiveTab());
    QCOMPARE(window_->DocumentCount(), 2);
    QCOMPARE(driver.Seen(), QStringList({"Do you want to save the changes made to the file?"}));
    // Yes, then cancelling the Save As dialog, keeps the tab too.
    driver.Then(DialogDriver::Click(QMessageBox::Yes));
    driver.Then(DialogDriver::Cancel());
    QVERIFY(!window_->CloseActiveTab());
    QCOMPARE(window_->DocumentCount(), 2);
    driver.Then(DialogDriver::Click(QMessageBox::Yes));
    driver.Then(DialogDriver::SaveAs(dir_->filePath("kept.ivc")));
    QVERIFY(window_->CloseActiveTab());
    QCOMPARE(ReadAll(dir_->filePath("kept.ivc")), QByteArray("end"));
    QCOMPARE(window_->DocumentCount(), 1);
    QVERIFY(!window_->Tabs()->isVisible());
    // Closing the only tab leaves a fresh untitled one with the next number.
    QVERIFY(window_->CloseActiveTab());
    QCOMPARE(window_->DocumentCount(), 1);
    QCOMPARE(window_->ActiveDocument()->Model()->Caption(), QString("Script 3"));
  }

  void RecentFilesMenu() {
    // The "&" is there on purpose. In a Qt menu a single one marks the shortcut letter and
    // disappears, so the entry must show it doubled.
    const QString missing = dir_->filePath("gone & back.ivc");
    WriteAll(missing, "x");
    QVERIFY(window_->LoadNewDoc(false, missing, true));
    QAction* first = window_->Action("mnuRecent1");
    QVERIFY(first->isVisible());
    QCOMPARE(first->text(), QString("gone && back.ivc"));
    QVERIFY(window_->Menu("mnuRecent")->menuAction()->isEnabled());
    // Still there, and usable, when the program starts again.
    QVERIFY(window_->close());
    window_.reset(new FrmMain(dir_->filePath("Settings.ini")));
    window_->show();
    window_->Start({});
    // The old action went with the old window, so it is looked up again.
    first = window_->Action("mnuRecent1");
    QVERIFY(first->isVisible());
    QVERIFY(window_->Menu("mnuRecent")->menuAction()->isEnabled());
    // The file is removed only now, so that the entry is first seen to survive the restart.
    QFile::remove(missing);
    DialogDriver driver;
    driver.Then(DialogDriver::Click(QMessageBox::Ok));
    first->trigger();
    QCOMPARE(driver.Seen(), QStringList({"Cannot open the specified file."}));
    // A file that fails to open keeps its entry; it might be on a drive that comes back.
    QVERIFY(first->isVisible());
    window_->Action("mnuRecentClear")->trigger();
    QVERIFY(!first->isVisible());
    // With nothing left to list, the submenu itself is greyed out.
    QVERIFY(!window_->Menu("mnuRecent")->menuAction()->isEnabled());
  }

  void ExitWithThreeDirtyDocumentsYesToAll() {
    for (int i = 0; i < 3; ++i) {
      // The first document exists already, so two tabs are added for three texts.
      if (i > 0) window_->NewTab();
      QTest::keyClicks(window_->ActiveDocument()->txtCode(), QString("doc%1").arg(i + 1));
    }
    DialogDriver driver;
    driver.Then(DialogDriver::ClickNamed("cmdYesToAll"));
    // The active tab, number 3, is not asked first: the files are saved in the order 2, 3, 1. The
    // contents compared below would be swapped if that order changed.
    driver.Then(DialogDriver::SaveAs(dir_->filePath("two.ivc")));
    driver.Then(DialogDriver::SaveAs(dir_->filePath("three.ivc")));
    driver.Then(DialogDriver::SaveAs(dir_->filePath("one.ivc")));
    QVERIFY(window_->close());
    // One question covers all three documents, and just the Save As dialogs follow, because none
    // of them has a file yet.
    QCOMPARE(driver.Seen(), QStringList({"frmAsk", "dlgSaveAs", "dlgSaveAs", "dlgSaveAs"}));
    QCOMPARE(ReadAll(dir_->filePath("one.ivc")), QByteArray("doc1"));
    QCOMPARE(ReadAll(dir_->filePath("two.ivc")), QByteArray("doc2"));
    QCOMPARE(ReadAll(dir_->filePath("three.ivc")), QByteArray("doc3"));
    QVERIFY(QFile::exists(dir_->filePath("Settings.ini")));
  }

  void ExitQuestionsCancelNoToAllAndDiscard() {
    for (int i = 0; i < 3; ++i) {
      if (i > 0) window_->NewTab();
      QTest::keyClicks(window_->ActiveDocument()->txtCode(), "x");
    }
    DialogDriver driver;
    // Cancel at the first question stops the exit before any tab is closed.
    driver.Then(DialogDriver::ClickNamed("cmdCancel"));
    QVERIFY(!window_->close());
    QCOMPARE(window_->DocumentCount(), 3);
    // No on tab 2, then the message box for tab 1 after tab 3 was answered.
    driver.Then(DialogDriver::ClickNamed("cmdNo"));
    driver.Then(DialogDriver::ClickNamed("cmdNo"));
    // After two answers of No just tab 1 is left, and a single document gets the plain message
    // box, not the form with the buttons for all.
    driver.Then(DialogDriver::Click(QMessageBox::Cancel));
    QVERIFY(!window_->close());
    // The first entry seen belongs to the cancelled attempt above, so it is skipped.
    QCOMPARE(
        driver.Seen().mid(1),
        QStringList({"frmAsk", "frmAsk", "Do you want to save the changes made to the file?"}));
    // Cancelling late does not bring back the tabs that were already answered with No.
    QCOMPARE(window_->DocumentCount(), 1);

    // With this option on, the dirty document is dropped without a question. No answer is queued
    // for it.
    window_->Action("mnuDiscardChanges")->trigger();
    QVERIFY(window_->close());
    QCOMPARE(driver.Pending(), 0);
    QVERIFY(ReadAll(dir_->filePath("Settings.ini")).contains("IgnoreChanges=1"));
  }

  void ExitNoToAllSavesNothing() {
    window_->NewTab();
    QTest::keyClicks(window_->ActiveDocument()->txtCode(), "a");
    window_->NewTab();
    QTest::keyClicks(window_->ActiveDocument()->txtCode(), "b");
    // Goes back to the first tab, so that all three documents are dirty and the active one is not
    // the last.
    window_->SelectTab(0);
    QTest::keyClicks(window_->ActiveDocument()->txtCode(), "c");
    DialogDriver driver;
    driver.Then(DialogDriver::ClickNamed("cmdNoToAll"));
    QVERIFY(window_->close());
    QCOMPARE(driver.Seen(), QStringList({"frmAsk"}));
  }

  void OneDirtyAmongSeveralSelectsItsTab() {
    window_->NewTab();
    window_->NewTab();
    window_->SelectTab(1);
    QTest::keyClicks(window_->ActiveDocument()->txtCode(), "dirty");
    window_->SelectTab(2);
    // Holds the document itself, so the check below does not depend on tab numbers.
    FrmIvrelIDE* dirty = window_->Document(1);
    DialogDriver driver;
    // This runs while the question is open. The tab must have been selected by then, so that the
    // user sees which text is meant; afterwards the question is cancelled.
    driver.Then([this, dirty](QWidget* w) {
      QCOMPARE(window_->ActiveDocument(), dirty);
      DialogDriver::Click(QMessageBox::Cancel)(w);
    });
    QVERIFY(!window_->close());
    QCOMPARE(driver.Seen(), QStringList({"Do you want to save the changes made to the file?"}));
  }

  void StatusBarPanels() {
    StatusPanels* bar = window_->Status();
    bar->SetLegalLine(
        QStringLiteral("Copyright (C) 2026 The Korvex developers. All rights reserved."));
    // Compares the width of the text with the room inside the label, without its frame and
    // margins.
    const auto fits = [bar](int n) {
      const QLabel* p = bar->Panel(n);
      return p->fontMetrics().horizontalAdvance(p->text()) <= p->contentsRect().width();
    };
    // Each panel at least as wide as it always was and wide enough for its text.
    for (const auto& [n, least] : {std::pair{4, 18}, {5, 37}, {6, 35}, {7, 37}}) {
      QVERIFY2(bar->Panel(n)->width() >= least, qPrintable(QString::number(n)));
      QVERIFY2(fits(n), qPrintable(QString::number(n)));
    }
    // Panel 7 is the last one, so its right edge tells whether the panels run out of the bar.
    QVERIFY(bar->Panel(7)->geometry().right() <= bar->width());
    QVERIFY(bar->Panel(2)->isVisible());
    QCOMPARE(bar->Panel(2)->text(), QString("Ln 1/1  Col 1  Sel 0"));
    QVERIFY(fits(2));
    // Room enough: the legal line whole; narrow: shortened, whole in its tooltip.
    window_->resize(1400, 600);
    QTRY_COMPARE(bar->Panel(3)->text(), bar->PanelText(3));
    QVERIFY(bar->Panel(3)->toolTip().isEmpty());
    // The window's minimum is 775 by 459, so asking for 640 gives the narrowest window there can
    // be.
    window_->resize(640, 480);
    QTRY_VERIFY(bar->Panel(3)->text() != bar->PanelText(3));
    // 0x2026 is the single ellipsis character, not three dots.
    QVERIFY(bar->Panel(3)->text().endsWith(QChar(0x2026)));
    QCOMPARE(bar->Panel(3)->toolTip(), bar->PanelText(3));
    QVERIFY(fits(3));
    QTRY_VERIFY(bar->Panel(1)->width() >= 100);
    QVERIFY(bar->Panel(7)->geometry().right() <= bar->width());
    // The name of the user may stand in between and differs from machine to machine, so just both
    // ends are checked. The exact wording is tested below with given names.
    QVERIFY(bar->PanelText(1).startsWith("Hello"));
    QVERIFY(bar->PanelText(1).endsWith("! Press F1 for Command Help."));
    // A message longer than its panel ends in an ellipsis, never mid-word.
    bar->ShowMessage(QString("word ").repeated(80));
    QVERIFY(bar->Panel(1)->text().endsWith(QChar(0x2026)));
    QCOMPARE(bar->Panel(1)->toolTip(), QString("word ").repeated(80));
    bar->ShowWelcome();
    bar->ShowMessage("busy");
    QVERIFY(bar->MessageTimer()->isActive());
    QCOMPARE(bar->MessageTimer()->interval(), 30000);
    // Shortens the 30 seconds to a millisecond and starts the timer again, so that the return of
    // the welcome text can be seen without the wait.
    bar->MessageTimer()->setInterval(1);
    bar->MessageTimer()->start();
    QTRY_VERIFY(bar->PanelText(1).startsWith("Hello"));
    QCOMPARE(StatusPanels::WelcomeText(""), QString("Hello! Press F1 for Command Help."));
    QCOMPARE(StatusPanels::WelcomeText("Ada Lovelace"),
             QString("Hello Ada Lovelace! Press F1 for Command Help."));
    // Offscreen tells no lock states: the panels stay disabled.
    QVERIFY(!bar->Panel(5)->isEnabled() && !bar->Panel(6)->isEnabled() &&
            !bar->Panel(7)->isEnabled());
    // Panel 4 shows unsaved changes, so typing must enable it.
    QTest::keyClicks(window_->ActiveDocument()->txtCode(), "x");
    QVERIFY(bar->Panel(4)->isEnabled());
  }

  // Each file type of File > Open shows the files it names: Qt reads the
  // patterns only when they are separated by spaces.
  void OpenDialogListsEveryKindOfFile() {
    QDir folder(dir_->filePath("files"));
    QVERIFY(folder.mkpath("."));
    for (const char* name : {"a.ivc", "b.ivh", "c.ivt", "d.gba", "e.txt"})
      WriteAll(folder.filePath(name), "x");
    QList<QStringList> shown;
    DialogDriver driver;
    // Runs while the Open dialog is up inside trigger(), so the local variables captured by
    // reference are still alive.
    driver.Then([&](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      QVERIFY(dialog);
      dialog->setDirectory(folder.path());
      // The list is found by the object name it has in Qt's own file dialog.
      const QListView* view = dialog->findChild<QListView*>("listView");
      QVERIFY(view);
      const auto names = [view] {
        QStringList out;
        const QAbstractItemModel* m = view->model();
        // The model is a tree of folders, so rows are counted under the view's root. They are
        // sorted because their order in the view is not what is tested.
        for (int r = 0; r < m->rowCount(view->rootIndex()); ++r)
          out << m->index(r, 0, view->rootIndex()).data().toString();
        out.sort();
        return out;
      };
      const QStringList filters = dialog->nameFilters();
      QCOMPARE(filters.size(), 3);
      QCOMPARE(filters[0], QString("All Supported Files (*.ivc *.ivh *.ivt *.gba)"));
      // Of the five files, the first filter shows four, the script filter three and the ROM filter
      // one. e.txt fits none of them.
      const QList<qsizetype> counts{4, 3, 1};
      for (qsizetype i = 0; i < filters.size(); ++i) {
        dialog->selectNameFilter(filters[i]);
        // Qt reads the folder in the background, so the rows appear some time after the filter
        // changes.
        QTRY_COMPARE(names().size(), counts[i]);
        shown << names();
      }
      // Closes the dialog without opening a file, which lets trigger() return.
      dialog->reject();
    });
    window_->Action("mnuOpen")->trigger();
    QCOMPARE(driver.Pending(), 0);
    QCOMPARE(shown,
             QList<QStringList>(
                 {{"a.ivc", "b.ivh", "c.ivt", "d.gba"}, {"a.ivc", "b.ivh", "c.ivt"}, {"d.gba"}}));
  }

  // A label's accessible name replaces its text for a screen reader, so each
  // status panel's name must carry the value it shows (the whole of it where
  // the panel shortens it), and follow it as it changes.
  void StatusPanelsSpeakTheirValues() {
    StatusPanels* bar = window_->Status();
    // Asks for the name through Qt's accessibility interface, as a screen reader would.
    const auto spoken = [bar](int n) {
      return QAccessible::queryAccessibleInterface(bar->Panel(n))->text(QAccessible::Name);
    };
    QWidget* code = window_->ActiveDocument()->txtCode();
    QTest::keyClicks(code, "ab");
    QTest::keyClick(code, Qt::Key_Return);
    QTest::keyClicks(code, "cd");
    QCOMPARE(bar->Panel(2)->text(), QString("Ln 2/2  Col 3  Sel 0"));
    QCOMPARE(spoken(2), bar->Panel(2)->text());
    QCOMPARE(spoken(4), QString("Unsaved changes"));
    window_->resize(640, 480);
    const QString message = QString("word ").repeated(80).trimmed();
    bar->ShowMessage(message);
    // Waits until the panel has shortened the text; before that, the comparison of the whole
    // message would prove nothing.
    QTRY_VERIFY(bar->Panel(1)->text() != message);
    QCOMPARE(spoken(1), message);
    bar->SetLegalLine(QStringLiteral("Copyright (C) The Korvex developers"));
    QCOMPARE(spoken(3), bar->PanelText(3));
    // What the panel is about goes into the description, since the name is taken up by the value.
    QCOMPARE(QAccessible::queryAccessibleInterface(bar->Panel(2))->text(QAccessible::Description),
             QString("Caret position"));
    // Just the start is checked, because the lock state that follows depends on the platform.
    QVERIFY(spoken(5).startsWith("Caps Lock"));
    // Where the tool bar lacks room (large fonts, longer texts) it hides
    // controls behind a button of its own, which needs a name too.
    auto* more = window_->ActiveDocument()->findChild<QToolButton*>("qt_toolbar_ext_button");
    QVERIFY(more);
    QCOMPARE(QAccessible::queryAccessibleInterface(more)->text(QAccessible::Name),
             QString("More tools"));
  }

  // Screen readers and automation find controls by their accessible names: no
  // control of the main window or of the tool windows it opens goes without.
  void EveryControlHasAnAccessibleName() {
    QTest::keyClicks(window_->ActiveDocument()->txtCode(), "end");
    window_->NewTab();  // the tab strip's buttons show from two tabs on
    for (const char* item :
         {"mnuDecompileOptions", "mnuScriptTemplates", "mnuAbout", "mnuAutoSave"}) {
      DialogDriver driver;
      driver.Then(DialogDriver::Cancel());
      window_->Action(item)->trigger();
    }
    QStringList unnamed;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      // Windows that are hidden are passed over.
      if (!top->isVisible()) continue;
      for (QWidget* w : top->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QAbstractScrollArea*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<QTabBar*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                             qobject_cast<QAbstractSlider*>(w);
        // Scroll bars count as sliders, so they are taken out by hand here. Controls that are
        // hidden within their window need no name.
        if (!control || !w->isVisibleTo(top) || qobject_cast<QScrollBar*>(w)) continue;
        if (w->parentWidget() &&
            qobject_cast<QAbstractScrollArea*>(w->parentWidget()->parentWidget()))
          continue;  // a scroll area's own corner parts
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        // A name of spaces counts as none. The failures are collected, so that one run lists all
        // of them and not just the first.
        if (!a || a->text(QAccessible::Name).trimmed().isEmpty())
          unnamed << top->objectName() + "/" + w->objectName() + " (" +
                         w->metaObject()->className() + ")";
      }
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join("\n")));
  }

 private:
  // Members are destroyed in reverse order, so the window goes before the folder that holds its
  // files.
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<FrmMain> window_;
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
