// The real Gapscan window driven by keys and clicks (offscreen).

#include "search_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <functional>

#include "about_dialog.h"
#include "rom_fixture.h"

using gapscan::Language;
using gapscan::SearchWindow;
using gapscan_test::RomBuilder;
using gapscan_test::TempFile;

namespace {

// Runs `action`; if it raises a modal dialog, returns that dialog's text
// (and closes it with `close`), else an empty text.
QString TakeModal(const std::function<void()>& action,
                  const std::function<void(QWidget*)>& close = {}) {
  // The marker text means that no dialog was seen; it is turned into an empty string on return.
  QString seen = QStringLiteral("<none>");
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    // Stopping before the dialog is closed means that one dialog is handled per call. A second one
    // raised by the same action would stay open and block the test.
    poll.stop();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      seen = box->text();
      // Message boxes are closed here with OK and never reach `close`. Another kind of dialog
      // needs a `close` function, or its exec loop keeps the action from returning.
      box->button(QMessageBox::Ok)->click();
    } else {
      seen = modal->windowTitle();
      if (close) close(modal);
    }
  });
  // The timer must run before the action starts, because a modal dialog holds the action until it
  // is closed. The dialog's own event loop is what delivers the ticks.
  poll.start();
  action();
  poll.stop();
  return seen == QStringLiteral("<none>") ? QString() : seen;
}

}  // namespace

// Each test gets a new window and temporary file from init, finds controls by object name, and
// compares what the window shows. Actions that may raise a message run inside TakeModal.
class SearchWindowTest : public QObject {
  Q_OBJECT

 private:
  template <typename T>
  T* Find(const char* name) {
    // A missing control ends the whole test program, so callers can use the pointer without
    // checking it. Renaming a control in the window means changing the names used here.
    T* control = window_->findChild<T*>(QString::fromLatin1(name));
    if (!control) qFatal("no control %s", name);
    return control;
  }
  // A button and its menu entry must be enabled together; the test program stops if they differ,
  // so one call checks both.
  bool Enabled(const char* button, const char* action) {
    const bool on = Find<QPushButton>(button)->isEnabled();
    if (Find<QAction>(action)->isEnabled() != on) qFatal("%s and %s differ", button, action);
    return on;
  }
  void Open(const RomBuilder& rom) {
    file_->Write(rom);
    const QString path = QString::fromStdString(file_->path_string());
    // The chooser answers with the path in place of a file dialog. It holds its own copy, so it
    // does not depend on this function's local variable.
    window_->SetRomChooser([path] { return path; });
    Find<QAction>("mnuOpen")->trigger();
  }
  // Shortcuts reach only the active window; a closed message box may leave none active.
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    window_->activateWindow();
    if (!QTest::qWaitForWindowActive(window_.get())) qFatal("window not active");
    QTest::keyClick(window_.get(), key, modifiers);
  }
  QStringList Results() {
    QStringList items;
    auto* list = Find<QListWidget>("lstResult");
    for (int row = 0; row < list->count(); ++row) items << list->item(row)->text();
    return items;
  }

  // Members are destroyed in reverse order, so the window goes before the file it may have open in
  // the search. cleanup keeps the same order.
  std::unique_ptr<TempFile> file_;
  std::unique_ptr<SearchWindow> window_;

 private slots:
  void init() {
    file_ = std::make_unique<TempFile>();
    window_ = std::make_unique<SearchWindow>(Language::kEnglish);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    window_->activateWindow();
  }
  void cleanup() {
    window_.reset();
    file_.reset();
  }

  void startsWithSearchFindNextAndCopyDisabled() {
    QVERIFY(!Enabled("cmdSearch", "mnuSearch"));
    QVERIFY(!Enabled("cmdFindNext", "mnuFindNext"));
    QVERIFY(!Enabled("cmdCopy", "mnuCopy"));
    QVERIFY(!Find<QComboBox>("cboByteType")->isEnabled());
    QVERIFY(!Find<QLineEdit>("txtOffset")->isEnabled());
    QCOMPARE(Find<QLabel>("lblRom")->text(), QStringLiteral("ROM: None"));
    QCOMPARE(Find<QGroupBox>("fraOptions")->title(), QStringLiteral("Search Options"));
    QCOMPARE(Find<QLabel>("lblNote")->text(),
             QStringLiteral("- NOTE: All offsets are in hexadecimal -"));
    QCOMPARE(Find<QAction>("mnuFindNext")->shortcut(), QKeySequence(Qt::Key_F3));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    QVERIFY(window_->minimumSize() == window_->maximumSize());
    // The greyed captions on the picture stay readable (WCAG contrast 4.5:1
    // against its lightest blue), before a ROM is opened and after.
    const auto luminance = [](const QColor& c) {
      // Turns a colour channel from 0 to 1 into linear light, as the contrast formula needs. The
      // weights below add up to 1, so white has a luminance of 1.
      const auto channel = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
      };
      return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
             0.0722 * channel(c.blueF());
    };
    // This colour has a luminance of about 0.03. For a ratio of 4.5 the text therefore needs at
    // least 4.5 * 0.08 - 0.05, about 0.31.
    const double picture = luminance(QColor(0x1D, 0x31, 0x50));
    int checked = 0;
    for (QWidget* caption : window_->centralWidget()->findChildren<QWidget*>()) {
      if (!qobject_cast<QLabel*>(caption) && !qobject_cast<QRadioButton*>(caption) &&
          !qobject_cast<QGroupBox*>(caption))
        continue;
      // Reading both palette groups covers the enabled and the greyed look without opening a ROM.
      for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Disabled}) {
        const double text = luminance(caption->palette().color(group, QPalette::WindowText));
        QVERIFY2((text + 0.05) / (picture + 0.05) >= 4.5, qPrintable(caption->objectName()));
      }
      checked += !caption->isEnabled();
    }
    // Makes sure that at least one greyed caption was among those checked; otherwise the loop
    // could pass without meeting the case it is for.
    QVERIFY(checked > 0);
  }

  void keysTheBoxesRefuse() {
    Open(RomBuilder(0x200));
    auto* offset = Find<QLineEdit>("txtOffset");
    QTest::mouseClick(Find<QRadioButton>("optOffset1"), Qt::LeftButton);
    QVERIFY(offset->isEnabled());
    offset->selectAll();
    // The space, g, - and x are dropped and letters turn upper-case, giving 1A2F34. The box is
    // then full at six characters, so 5, 6 and 7 are dropped too.
    QTest::keyClicks(offset, "1a g-2fx34567");
    QCOMPARE(offset->text(), QStringLiteral("1A2F34"));
    QTest::keyClick(offset, Qt::Key_Backspace);
    QCOMPARE(offset->text(), QStringLiteral("1A2F3"));
    // Pasting goes through the same rules: taken upper-case, or refused whole.
    for (const char* pasted : {"c0ffee", "zz", "1234567"}) {
      // The valid text comes first on purpose. The two refused pastes must leave C0FFEE in place
      // even though it is selected and would normally be replaced.
      QGuiApplication::clipboard()->setText(QString::fromLatin1(pasted));
      offset->selectAll();
      QTest::keyClick(offset, Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(offset->text(), QStringLiteral("C0FFEE"));

    auto* needed = Find<QLineEdit>("txtNeededBytes");
    needed->selectAll();
    // The letter, the point and the space are dropped, and 7 is refused as the seventh digit.
    QTest::keyClicks(needed, "12a.3 4567");
    QCOMPARE(needed->text(), QStringLiteral("123456"));

    auto* interval = Find<QLineEdit>("txtSearchInterval");
    interval->selectAll();
    // Emptying the box brings back "1", and the next key replaces it instead of adding to it. That
    // is why 0 gives "1" again and not "10", and 5 gives "5" and not "15".
    QTest::keyClick(interval, Qt::Key_Backspace);
    QCOMPARE(interval->text(), QStringLiteral("1"));
    QTest::keyClicks(interval, "0");
    QCOMPARE(interval->text(), QStringLiteral("1"));
    QTest::keyClicks(interval, "5");
    QCOMPARE(interval->text(), QStringLiteral("5"));

    // Going back to the beginning clears and locks the offset box.
    QTest::mouseClick(Find<QRadioButton>("optOffset0"), Qt::LeftButton);
    QVERIFY(!offset->isEnabled());
    QCOMPARE(offset->text(), QStringLiteral("0"));
  }

  void searchFindNextAndTheirMessages() {
    Open(RomBuilder(0x400, "BPRE").Run(0x100, 300));
    QCOMPARE(Find<QLabel>("lblRom")->text(), QStringLiteral("ROM: BPRE"));
    QVERIFY(Enabled("cmdSearch", "mnuSearch"));
    QVERIFY(!Enabled("cmdFindNext", "mnuFindNext"));

    auto* interval = Find<QLineEdit>("txtSearchInterval");
    interval->selectAll();
    QTest::keyClicks(interval, "128");
    // TakeModal also wraps searches that should succeed. An unexpected message box is then closed
    // and shows up as a failed comparison instead of blocking the run.
    QCOMPARE(TakeModal([&] { QTest::mouseClick(Find<QPushButton>("cmdSearch"), Qt::LeftButton); }),
             QString());
    QCOMPARE(Results(), QStringList{"100"});
    QVERIFY(Enabled("cmdFindNext", "mnuFindNext"));
    QVERIFY(Enabled("cmdCopy", "mnuCopy"));

    QCOMPARE(TakeModal([&] { Press(Qt::Key_F3); }), QString());
    QCOMPARE(Results(), (QStringList{"100", "180"}));
    QCOMPARE(Find<QListWidget>("lstResult")->currentRow(), 1);
    // The menu entry takes the same path as F3. From 0x180 the next step is 0x200, too close to
    // the end of the run at 0x22C for 128 bytes.
    QCOMPARE(TakeModal([&] { Find<QAction>("mnuFindNext")->trigger(); }),
             QStringLiteral("No more recurrences found."));
    QCOMPARE(Results(), (QStringList{"100", "180"}));

    auto* needed = Find<QLineEdit>("txtNeededBytes");
    needed->selectAll();
    QTest::keyClicks(needed, "999999");
    // Ctrl+F starts a new search, so its failure empties the list and disables Find next and Copy,
    // whereas the failed Find next above kept both results.
    QCOMPARE(TakeModal([&] { Press(Qt::Key_F, Qt::ControlModifier); }),
             QStringLiteral("Not enough free space found."));
    QVERIFY(Results().isEmpty());
    QVERIFY(!Enabled("cmdFindNext", "mnuFindNext"));
    QVERIFY(!Enabled("cmdCopy", "mnuCopy"));
    QVERIFY(Enabled("cmdSearch", "mnuSearch"));
  }

  void typedFillerIsReplacedBySearch() {
    Open(RomBuilder(0x400).Run(0x100, 16, 0x00).Run(0x200, 16));
    auto* filler = Find<QComboBox>("cboByteType");
    QCOMPARE(filler->currentText(), QStringLiteral("FF"));
    // The first entry of the list is 00, as the result at 0x100 shows.
    filler->setCurrentIndex(0);
    auto* needed = Find<QLineEdit>("txtNeededBytes");
    needed->selectAll();
    QTest::keyClicks(needed, "8");
    // Return in the box starts the search, with no click on the button.
    QTest::keyClick(needed, Qt::Key_Return);
    QCOMPARE(Results(), QStringList{"100"});

    filler->lineEdit()->selectAll();
    // "7" is not an entry of the list, so Search puts "FF" back and finds the other run, at 0x200.
    QTest::keyClicks(filler->lineEdit(), "7");
    Find<QPushButton>("cmdSearch")->click();
    QCOMPARE(filler->currentText(), QStringLiteral("FF"));
    QCOMPARE(Results(), QStringList{"200"});
  }

  void copyPutsTheSelectedOffsetOnTheClipboard() {
    // Two needed bytes ask for a run of 4, so each run gives one result.
    Open(RomBuilder(0x400).Run(0x1AC, 4).Run(0x2C0, 4));
    auto* needed = Find<QLineEdit>("txtNeededBytes");
    needed->selectAll();
    QTest::keyClicks(needed, "2");
    Find<QPushButton>("cmdSearch")->click();
    Find<QPushButton>("cmdFindNext")->click();
    QCOMPARE(Results(), (QStringList{"1AC", "2C0"}));

    // Known text on the clipboard shows that the copy really replaced it.
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    auto* list = Find<QListWidget>("lstResult");
    // The list receives mouse events through its viewport, and the item's rectangle is in viewport
    // coordinates. The click moves the selection back from the row that Find next chose.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    QTest::mouseClick(Find<QPushButton>("cmdCopy"), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1AC"));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    Press(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("2C0"));
  }

  void aVanishedRomIsReportedAndTheListKept() {
    Open(RomBuilder(0x400).Run(0x100, 300));
    Find<QPushButton>("cmdSearch")->click();
    // The search has already succeeded, so the failure must come from Find next reading the file
    // again.
    std::filesystem::remove(file_->path());
    const QString message = TakeModal([&] { Find<QPushButton>("cmdFindNext")->click(); });
    QVERIFY2(message.contains(QStringLiteral("could not be found")), qPrintable(message));
    QCOMPARE(Results(), QStringList{"100"});
  }

  void aFileTooShortIsNoRom() {
    // A file of 0x20 bytes ends long before the game code at 0xAC. Open itself raises the message,
    // so it has to run inside TakeModal.
    const QString message = TakeModal([&] { Open(RomBuilder(0x20)); });
    QVERIFY2(message.contains(QStringLiteral("too short")), qPrintable(message));
    QCOMPARE(Find<QLabel>("lblRom")->text(), QStringLiteral("ROM: None"));
    QVERIFY(!Enabled("cmdSearch", "mnuSearch"));
  }

  void aboutShowsTheVersionAndClosesWithEscape() {
    QString version;
    // The version is read inside the callback, while the dialog is sure to exist. Escape then ends
    // the dialog, which lets the trigger return.
    const QString caption = TakeModal([&] { Find<QAction>("mnuAbout")->trigger(); },
                                      [&](QWidget* about) {
                                        version = about->findChild<QLabel*>("lblVersion")->text();
                                        QTest::keyClick(about, Qt::Key_Escape);
                                      });
    QCOMPARE(caption, QStringLiteral("About"));
    QCOMPARE(version, QStringLiteral("1.0.2"));
    QVERIFY(!QApplication::activeModalWidget());
  }

  void captionsComeInTheUsersLanguage() {
    // These windows are separate from window_, so their controls are looked up directly and not
    // through Find. They need not be shown for their captions to be set.
    SearchWindow german(Language::kGerman);
    QCOMPARE(german.findChild<QPushButton*>("cmdFindNext")->text(), QStringLiteral("Weitersuchen"));
    QCOMPARE(german.findChild<QGroupBox*>("fraOptions")->title(), QStringLiteral("Suchoptionen"));
    QCOMPARE(german.findChild<QLabel*>("lblRom")->text(), QStringLiteral("ROM: Keines"));
    QCOMPARE(german.findChild<QAction*>("mnuOpen")->text(), QStringLiteral("ROM öffnen..."));
    SearchWindow spanish(Language::kSpanish);
    QCOMPARE(spanish.findChild<QRadioButton*>("optOffset0")->text(),
             QStringLiteral("Buscar desde el principio de la ROM"));
  }
};

// Supplies main with a QApplication and runs the private slots as tests. The moc output is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(SearchWindowTest)
#include "search_window_test.moc"
