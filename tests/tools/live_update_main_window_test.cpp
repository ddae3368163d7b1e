// Live Update as the main window runs it: the silent start-up check, and the
// exit held while a downloaded update waits for Finish.
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include "editor/frm_main.h"
#include "editor/live_update_window.h"
#include "editor/menu_names.h"
#include "live_update_support.h"
#include "support/dialog_driver.h"
#include "test_registry.h"
#include "tools/live_update/frm_update.h"
#include "ui_common/ini_file.h"

namespace korvex {
namespace {

using testing::SilentServer;
using testing::TinyWebServer;

// The editor's side: the start-up check and the exit held by a ready update.
class LiveUpdateMainWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<TinyWebServer> web_;
  std::unique_ptr<FrmMain> main_;
  QString config_url_;  // empty: the test's web server
  // Start() hands these to the window, so a test has to change them before calling it.
  UpdateLimits limits_;

  // Sets up the server and the settings before the window is built from them, and gives the folder
  // and limits before main_->Start(), which may begin the silent check at once.
  void Start(const QString& version, bool auto_check, bool with_url = true) {
    // The configuration is one line of name, version and download address, parted by bars. The
    // version decides whether an update is offered.
    web_->Serve(QStringLiteral("/update.txt"), "Korvex|" + version.toLatin1() + "|" +
                                                   web_->Url(QStringLiteral("/k.zip")).toLatin1() +
                                                   "\n");
    // No test presses Finish, so neither the archive nor its signature has to be real.
    web_->Serve(QStringLiteral("/k.zip"), "not checked before Finish");
    web_->Serve(QStringLiteral("/k.zip.sig"), QByteArray(64, 's'));
    IniFile settings(dir_->filePath(QStringLiteral("Settings.ini")));
    IniDocument doc = settings.Load();
    doc.SetValue(QStringLiteral("Options"), QStringLiteral("AutoUpdateCheck"),
                 auto_check ? QStringLiteral("1") : QStringLiteral("0"));
    if (with_url) {
      doc.SetValue(QStringLiteral("LiveUpdate"), QStringLiteral("ConfigFileURL"),
                   config_url_.isEmpty() ? web_->Url(QStringLiteral("/update.txt")) : config_url_);
    }
    QVERIFY(settings.Store(doc));
    main_ = std::make_unique<FrmMain>(settings.Path());
    main_->LiveUpdate()->SetProgramFolder(dir_->path());
    main_->LiveUpdate()->SetLimits(limits_);
    main_->show();
    main_->Start({});
  }
  // Usable only after Start(), which creates main_.
  QAction* CheckNow() const { return main_->Action(QString::fromLatin1(menu::kCheckNow)); }

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    web_ = std::make_unique<TinyWebServer>();
  }
  // The main window goes first, while the server and folder it uses still exist. The address and
  // limits are put back because one test object runs all the tests.
  void cleanup() {
    main_.reset();
    config_url_.clear();
    limits_ = {};
    web_.reset();
    dir_.reset();
  }

  void silentCheckShowsTheWindowOnlyForAnUpdate() {
    Start(QStringLiteral("0.0.1"), true);
    // The action is disabled while the silent check runs, so its return marks the end of the
    // check.
    QVERIFY(!CheckNow()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(CheckNow()->isEnabled(), 10000);
    QTRY_VERIFY(main_->LiveUpdate()->Window() == nullptr);
    // Without this, Start() would build the second window before the first is destroyed, and both
    // would be alive for a while.
    main_.reset();

    Start(QStringLiteral("999.0.0"), true);
    QTRY_VERIFY_WITH_TIMEOUT(CheckNow()->isEnabled(), 10000);
    FrmUpdate* frm = main_->LiveUpdate()->Window();
    QVERIFY(frm && frm->isVisible());
    QCOMPARE(frm->parentWidget(), main_.get());
    // Pages count from 0: the window opened by the silent check starts on the second page.
    QCOMPARE(frm->findChild<QStackedWidget*>()->currentIndex(), 1);
    // Nothing downloaded yet: Esc is Cancel.
    QTest::keyClick(frm, Qt::Key_Escape);
    QTRY_VERIFY(main_->LiveUpdate()->Window() == nullptr);
  }

  // A server that accepts and never answers: at the time-out the silent check
  // has failed, and Check Now... can be used again.
  void silentServerGivesCheckNowBack() {
    SilentServer silent;
    config_url_ = silent.Url(QStringLiteral("/update.txt"));
    // A short idle limit brings the time-out on quickly. It must be set before Start() passes it
    // on.
    limits_.idle_timeout_ms = 100;
    Start(QStringLiteral("999.0.0"), true);
    QVERIFY(!CheckNow()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(CheckNow()->isEnabled(), 10000);
    QTRY_VERIFY(main_->LiveUpdate()->Window() == nullptr);
  }

  void silentCheckWithoutAddressDoesNothing() {
    Start(QStringLiteral("999.0.0"), true, false);
    // With no address no check begins, so the action is enabled straight away.
    QVERIFY(CheckNow()->isEnabled());
    QVERIFY(main_->LiveUpdate()->Window() == nullptr);
    // Gives a stray request time to arrive before the server's list is found empty.
    QTest::qWait(100);
    QVERIFY(web_->requested.isEmpty());

    // Asked for, the check says why it cannot go on, and the window closes.
    CheckNow()->trigger();
    FrmUpdate* frm = main_->LiveUpdate()->Window();
    QVERIFY(frm && frm->isVisible());
    DialogDriver driver;
    // The answer is prepared before the click, because click() may not return until the message
    // box is closed.
    driver.Then(DialogDriver::Click(QMessageBox::Ok));
    frm->findChild<QPushButton*>(QStringLiteral("cmdNext"))->click();
    QCOMPARE(driver.Seen(), QStringList({"A configuration download URL was not provided.\nLive "
                                         "Update cannot continue."}));
    QTRY_VERIFY(main_->LiveUpdate()->Window() == nullptr);
    QVERIFY(web_->requested.isEmpty());
  }

  void exitIsRefusedWhileFinishShows() {
    // With the automatic check off, the test walks through the window itself: the first Next asks
    // for the configuration, the second downloads the update.
    Start(QStringLiteral("999.0.0"), false);
    QVERIFY(CheckNow()->isEnabled());
    CheckNow()->trigger();
    FrmUpdate* frm = main_->LiveUpdate()->Window();
    QVERIFY(frm && frm->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(frm));
    frm->findChild<QPushButton*>(QStringLiteral("cmdNext"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(frm->findChild<QPushButton*>(QStringLiteral("cmdNext"))->isEnabled(),
                             10000);
    frm->findChild<QPushButton*>(QStringLiteral("cmdNext"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(frm->IsUpdateReady(), 10000);

    // close() returns false when the window refuses, and the main window must stay visible as
    // well.
    QVERIFY(!main_->close());
    QVERIFY(main_->isVisible());
    // Esc cancelled the window before a download. With the update ready, neither Esc nor close()
    // may dismiss it. Cleanup still can, since destroying the main window does not ask for
    // permission to close.
    QTest::keyClick(frm, Qt::Key_Escape);
    QVERIFY(frm->isVisible());
    QVERIFY(!frm->close());
  }
};

KORVEX_TOOLS_TEST(LiveUpdateMainWindowTest, "live_update_main_window")

}  // namespace
}  // namespace korvex

#include "live_update_main_window_test.moc"
