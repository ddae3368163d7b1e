// Live Update against a small web server of the test's own on 127.0.0.1:
// the wizard's steps, the signature check and the safe unpacking.
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include "live_update_support.h"
#include "support/dialog_driver.h"
#include "support/files.h"
#include "test_registry.h"
#include "tools/live_update/frm_update.h"
#include "tools/live_update/update_package.h"
#include "tools/live_update/update_wizard.h"

namespace korvex {
namespace {

using testing::ArchiveEntry;
using testing::KeyPair;
using testing::MakeArchive;
using testing::SilentServer;
using testing::TinyWebServer;

// The tests compare these messages whole with what the window's labels show, so a message reworded
// in the wizard has to be reworded here too.
const QString kNoUpdate = QStringLiteral("No update available. Click Cancel to exit.");
const QString kHostError =
    QStringLiteral("Error connecting to host. Unable to complete Live Update.");
const QString kNotVerified = QStringLiteral(
    "The downloaded update could not be verified and has been deleted.\nNothing was installed.");
const QString kByPackageManager = QStringLiteral(
    "A newer version is available, but this copy of Korvex is installed in a folder you cannot "
    "change. Updates come through your system's package manager.");
// The path under which Offer() puts the archive, spelled out there once more. Tests that swap the
// archive or its signature after Offer() depend on the two being equal.
const QString kZipPath = QStringLiteral("/files/korvex.zip");
constexpr qint64 kMegabyte = live_update::kMegabyte;

// Lists a folder recursively as sorted paths relative to it, such as "docs/guide.txt". A folder
// that does not exist gives the same empty list as an empty one; the difference shows only when
// the parent is listed, where an empty folder appears by its own name.
QStringList FilesUnder(const QString& folder) {
  QStringList files;
  QDir dir(folder);
  for (const QFileInfo& info :
       dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
    // A link to a folder is listed by its name and not entered; a link to "." would otherwise be
    // followed round and round.
    if (info.isDir() && !info.isSymLink()) {
      const QStringList inner = FilesUnder(info.filePath());
      if (inner.isEmpty()) files << info.fileName();  // an empty folder shows too
      for (const QString& file : inner) files << info.fileName() + u'/' + file;
    } else {
      files << info.fileName();
    }
  }
  // Plain string order puts capitals before small letters, so expected lists read
  // "DeleteOld_1a.sh", "Updates", "korvex", "std.ivh".
  files.sort();
  return files;
}

class LiveUpdateTest : public QObject {
  Q_OBJECT

 private:
  // The folder, server and archive are made anew by init() for each test and data row. The key
  // pair lives as long as the test object, so one pair serves them all.
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<TinyWebServer> web_;
  KeyPair keys_;
  QByteArray zip_;

  QString Program() const { return dir_->filePath(QStringLiteral("program")); }
  QString Updates() const { return Program() + QStringLiteral("/Updates"); }

  // Describes an installed copy that trusts the test's public key. The address comes from web_, so
  // init() must have run. Tests change fields of the returned copy to vary the folder, the limits
  // or the server.
  UpdateTarget Target(const QString& version = QStringLiteral("1.1.9")) const {
    return {web_->Url(QStringLiteral("/update.txt")), Program(), QStringLiteral("korvex"), version,
            keys_.public_key};
  }
  // The server offers `version` as korvex.zip, signed with the test's key.
  void Offer(const QString& version, const QByteArray& signed_bytes) {
    web_->Serve(QStringLiteral("/update.txt"),
                "Korvex|" + version.toLatin1() + "|" +
                    web_->Url(QStringLiteral("/files/korvex.zip")).toLatin1() + "\n");
    web_->Serve(QStringLiteral("/files/korvex.zip"), zip_);
    // The signature covers signed_bytes, while the body served above is always zip_. Passing other
    // bytes therefore gives a well-formed signature that does not fit the archive.
    web_->Serve(QStringLiteral("/files/korvex.zip.sig"), keys_.Sign(signed_bytes));
  }
  static QString LabelText(QWidget* window, const char* name) {
    return window->findChild<QLabel*>(QString::fromLatin1(name))->text();
  }
  static QPushButton* Button(QWidget* window, const char* name) {
    return window->findChild<QPushButton*>(QString::fromLatin1(name));
  }
  // Next >> once, to the end of the version check; `available` is what it said.
  static void CheckThrough(FrmUpdate* frm, bool* available) {
    // The spy has to exist before the click, or an early signal would be missed. If none comes,
    // the macro leaves only this helper and `available` keeps the caller's value, so callers
    // should start it at the value that fails their test.
    QSignalSpy said(frm->Wizard(), &UpdateWizard::UpdateAvailable);
    QTest::mouseClick(Button(frm, "cmdNext"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(said.size(), 1, 10000);
    *available = said.at(0).at(0).toBool();
  }
  // Next >> twice: the version check, then the download begins.
  static void StartDownload(FrmUpdate* frm) {
    QTest::mouseClick(Button(frm, "cmdNext"), Qt::LeftButton);
    // Clicking a disabled button does nothing, so the second click has to wait for the check to
    // enable it. The wait also runs the event loop, which the web server needs in order to answer,
    // as it lives in this same thread.
    QTRY_VERIFY_WITH_TIMEOUT(Button(frm, "cmdNext")->isEnabled(), 10000);
    QTest::mouseClick(Button(frm, "cmdNext"), Qt::LeftButton);
  }
  // The same, to the download's end.
  static void DownloadThrough(FrmUpdate* frm) {
    StartDownload(frm);
    // Ready means that archive and signature have arrived, not that they match: the signature is
    // checked in Install().
    QTRY_VERIFY_WITH_TIMEOUT(frm->IsUpdateReady(), 10000);
  }

 private slots:
  // Builds a program folder that looks like an older installation. The old contents differ from
  // those in zip_, so a test can tell whether a file was replaced.
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    web_ = std::make_unique<TinyWebServer>();
    QVERIFY(QDir().mkpath(Program()));
    WriteAll(Program() + QStringLiteral("/korvex"), "#!/bin/sh\n# old\n");
    WriteAll(Program() + QStringLiteral("/std.ivh"), "old header");
    // A leftover of an earlier update. A successful Install() removes it, while a failed download
    // or a refused archive leaves it where it was.
    WriteAll(Program() + QStringLiteral("/DeleteOld_1a.sh"), "an earlier script");
    // The entry "korvex" has the program's own name and is unpacked as "korvex.new"; the others
    // keep their names. The folder entry and the file in it cover nested paths.
    zip_ = MakeArchive({{QStringLiteral("korvex"), "#!/bin/sh\n# new\n"},
                        {QStringLiteral("std.ivh"), "new header"},
                        {QStringLiteral("docs"), {}, AE_IFDIR},
                        {QStringLiteral("docs/guide.txt"), QByteArray(3000, 'g')}});
  }
  // The windows are locals of the test functions and already gone here, so nothing still uses the
  // server or the folder.
  void cleanup() {
    web_.reset();
    dir_.reset();
  }

  // Follows one update from the welcome page to the written script. The versions are chosen so
  // that comparing them as text would fail: "1.1.10" sorts before "1.1.9", yet it is the newer
  // one.
  void newerVersionIsDownloadedVerifiedAndStaged() {
    Offer(QStringLiteral("1.1.10"), zip_);
    FrmUpdate frm(Target(), nullptr);
    frm.show();
    QSignalSpy available(frm.Wizard(), &UpdateWizard::UpdateAvailable);
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    QVERIFY(
        LabelText(&frm, "lblWelcome").startsWith(QStringLiteral("Welcome to the Live Update.")));

    QTest::mouseClick(Button(&frm, "cmdNext"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(available.size(), 1, 10000);
    QCOMPARE(available.at(0).at(0).toBool(), true);
    QCOMPARE(LabelText(&frm, "lblVersion"),
             QStringLiteral("Your version: 1.1.9      Newest version: 1.1.10"));
    QCOMPARE(LabelText(&frm, "lblAvailability"),
             QStringLiteral("A new update is available, click Next to download it or click "
                            "Cancel to exit."));
    // Only the ending is compared, because the byte count depends on how many digits the server's
    // port has.
    QVERIFY(LabelText(&frm, "lblCheckProgress").endsWith(" bytes of configuration retrieved."));
    QVERIFY(Button(&frm, "cmdNext")->isEnabled());

    QTest::mouseClick(Button(&frm, "cmdNext"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(frm.IsUpdateReady(), 10000);
    QCOMPARE(LabelText(&frm, "lblDownloading"),
             QStringLiteral("Downloading update for \nKorvex..."));
    QCOMPARE(LabelText(&frm, "lblDestination"), Updates() + QStringLiteral("/korvex.zip"));
    // The size is given in units of 1024 bytes with two decimals, so 2048 bytes would read "2.00
    // KB".
    QCOMPARE(LabelText(&frm, "lblDownloadProgress"),
             QStringLiteral("Download of %1 KB complete.")
                 .arg(static_cast<double>(zip_.size()) / 1024, 0, 'f', 2));
    QCOMPARE(Button(&frm, "cmdCancel")->text(), QStringLiteral("Finish"));
    QVERIFY(!Button(&frm, "cmdNext")->isEnabled());
    // Nothing is unpacked yet. The signature stays beside the archive until Install() has both to
    // compare.
    QCOMPARE(FilesUnder(Updates()), QStringList({"korvex.zip", "korvex.zip.sig"}));
    // The configuration was fetched and the archive with its signature, nothing else.
    QCOMPARE(web_->requested,
             QStringList({"/update.txt", "/files/korvex.zip", "/files/korvex.zip.sig"}));

    // Called on the wizard itself instead of through the Finish button, so that the result and the
    // script it names can be examined.
    const UpdateWizard::InstallResult installed = frm.Wizard()->Install();
    QVERIFY2(installed.ok, qPrintable(installed.message));
    QCOMPARE(FilesUnder(Updates()), QStringList({"docs/guide.txt", "korvex.new", "korvex.zip",
                                                 "korvex.zip.sig", "std.ivh"}));
    QCOMPARE(ReadAll(Updates() + QStringLiteral("/korvex.new")), QByteArray("#!/bin/sh\n# new\n"));
    // The program folder itself is the script's to change, after the program ended.
    QCOMPARE(ReadAll(Program() + QStringLiteral("/std.ivh")), QByteArray("old header"));
    // A single match means the script init() left behind is gone and only the new one remains.
    const QStringList scripts = QDir(Program()).entryList({QStringLiteral("DeleteOld_*.sh")});
    QCOMPARE(scripts.size(), 1);
    QCOMPARE(Program() + u'/' + scripts[0], installed.script);
    // Three to six digits and a letter from a to y. "DeleteOld_1a.sh" has one digit and cannot
    // match, so the leftover is never taken for the new script.
    QVERIFY(QRegularExpression(QStringLiteral("^DeleteOld_\\d{3,6}[a-y]\\.sh$"))
                .match(scripts[0])
                .hasMatch());
    const QByteArray script = ReadAll(installed.script);
    // "kill -0" sends no signal and only tells whether a process exists; with this process's
    // number in it, the script can tell when the program has ended.
    QVERIFY(script.contains("kill -0 " + QByteArray::number(QCoreApplication::applicationPid())));
    // Source and destination stand quoted side by side, and a nested file keeps its subfolder in
    // both.
    QVERIFY(script.contains("'" + Updates().toUtf8() + "/docs/guide.txt' '" + Program().toUtf8() +
                            "/docs/guide.txt'"));
  }

  void versionCheckOutcomes_data() {
    QTest::addColumn<QByteArray>("config");  // empty: the server has none
    QTest::addColumn<QString>("program");    // empty: the test's own folder
    QTest::addColumn<QString>("progress");   // empty: anything
    QTest::addColumn<QString>("availability");
    QTest::addColumn<bool>("available");
    QTest::addColumn<bool>("next");
    // The test stops after the version check, so nothing has to answer at this address.
    const QByteArray url = "|http://127.0.0.1/k.zip\n";
    QTest::newRow("same version") << "Korvex|1.1.9" + url << QString() << QString() << kNoUpdate
                                  << false << false;
    QTest::newRow("older version")
        << "Korvex|1.1.8" + url << QString() << QString() << kNoUpdate << false << false;
    // An installed copy cannot replace itself; "/proc" takes no new files, root's included.
    QTest::newRow("unwritable folder") << "Korvex|2.0.0" + url << QStringLiteral("/proc")
                                       << QString() << kByPackageManager << true << false;
    // Root may write there, but a packaged program is still the package manager's.
    QTest::newRow("system folder") << "Korvex|2.0.0" + url << QStringLiteral("/usr/bin")
                                   << QString() << kByPackageManager << true << false;
    // Each of these counts as a failed connection. The empty line makes the test serve no
    // configuration at all, so the server answers 404.
    const std::pair<const char*, const char*> bad[] = {
        {"two fields", "Korvex|2.0.0\n"},
        {"not a web address", "Korvex|2.0.0|ftp://127.0.0.1/k.zip\n"},
        {"no version", "Korvex|two|http://127.0.0.1/k.zip\n"},
        {"no configuration", ""},
    };
    for (const auto& [name, line] : bad) {
      // The empty availability is compared as it stands: the label must be blank. Only in the
      // progress column does an empty string mean that the text is not checked.
      QTest::newRow(name) << QByteArray(line) << QString() << kHostError << QString() << false
                          << false;
    }
  }
  void versionCheckOutcomes() {
    QFETCH(QByteArray, config);
    QFETCH(QString, program);
    if (!config.isEmpty()) web_->Serve(QStringLiteral("/update.txt"), config);
    UpdateTarget target = Target();
    if (!program.isEmpty()) target.program_folder = program;
    FrmUpdate frm(target, nullptr);
    frm.show();
    bool available = false;
    CheckThrough(&frm, &available);
    QTEST(available, "available");
    QTEST(LabelText(&frm, "lblAvailability"), "availability");
    QTEST(Button(&frm, "cmdNext")->isEnabled(), "next");
    QFETCH(QString, progress);
    if (!progress.isEmpty()) QCOMPARE(LabelText(&frm, "lblCheckProgress"), progress);
    QVERIFY(Button(&frm, "cmdCancel")->isEnabled());
    // The check alone must leave no trace; the Updates folder belongs to the download.
    QVERIFY(!QFileInfo::exists(Updates()));
  }

  // An installed layout (prefix/bin beside prefix/share/korvex) that this
  // user could write, as root can: the wizard offers nothing and a Next
  // pressed anyway changes nothing.
  void packagedProgramIsNeverReplaced() {
    // The folders lie in the test's own temporary folder and can be written to, so the refusal has
    // to come from the layout and not from a failed write.
    const QString prefix = dir_->filePath(QStringLiteral("prefix"));
    QVERIFY(QDir().mkpath(prefix + QStringLiteral("/bin")));
    QVERIFY(QDir().mkpath(prefix + QStringLiteral("/share/korvex")));
    WriteAll(prefix + QStringLiteral("/bin/korvex"), "packaged");
    WriteAll(prefix + QStringLiteral("/share/korvex/std.ivh"), "packaged header");
    Offer(QStringLiteral("2.0.0"), zip_);
    UpdateTarget target = Target();
    target.program_folder = prefix + QStringLiteral("/bin");
    FrmUpdate frm(target, nullptr);
    frm.show();
    bool available = false;
    CheckThrough(&frm, &available);
    QVERIFY(available);
    QCOMPARE(LabelText(&frm, "lblAvailability"), kByPackageManager);
    QVERIFY(!Button(&frm, "cmdNext")->isEnabled());
    // Goes round the disabled button to show that the wizard itself refuses. The step stays at 1,
    // and the list of requests below shows that the archive was never asked for.
    frm.Wizard()->NextStep();
    QCOMPARE(frm.Wizard()->Step(), 1);
    QCOMPARE(FilesUnder(prefix), QStringList({"bin/korvex", "share/korvex/std.ivh"}));
    QCOMPARE(web_->requested, QStringList({"/update.txt"}));
  }

  // A server that accepts and never answers: the check ends at the time-out
  // as a failed connection, and the window can be closed.
  void silentServerEndsTheCheckAtItsTimeOut() {
    SilentServer silent;
    UpdateTarget target = Target();
    target.config_url = silent.Url(QStringLiteral("/update.txt"));
    // Short enough to end the check long before the 10 seconds CheckThrough() waits.
    target.limits.idle_timeout_ms = 100;
    FrmUpdate frm(target, nullptr);
    frm.show();
    // Starts as true so that a signal that never comes fails the test as well.
    bool available = true;
    CheckThrough(&frm, &available);
    QVERIFY(!available);
    QCOMPARE(LabelText(&frm, "lblCheckProgress"), kHostError);
    QVERIFY(Button(&frm, "cmdCancel")->isEnabled());
    QVERIFY(!Button(&frm, "cmdNext")->isEnabled());
  }

  // The cap itself is still allowed and one byte more is not. Without a declared length the size
  // can only be found by counting what arrives, so that way is tried on both sides of the limit.
  void archiveOverTheCapIsRefused_data() {
    QTest::addColumn<bool>("declared");  // the server sends Content-Length
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("refused");
    QTest::newRow("declared, over") << true << kMegabyte + 1 << true;
    QTest::newRow("undeclared, over") << false << kMegabyte + 1 << true;
    QTest::newRow("undeclared, exactly the cap") << false << kMegabyte << false;
  }
  void archiveOverTheCapIsRefused() {
    QFETCH(bool, declared);
    QFETCH(qint64, size);
    QFETCH(bool, refused);
    Offer(QStringLiteral("1.2.0"), zip_);
    // This is no archive and the offered signature does not fit it, which does not matter here:
    // the test ends before Install() would look at either.
    const QByteArray archive(size, 'z');
    if (declared) {
      // Replaces the body that Offer() put under the same path, so it has to come after that call.
      web_->Serve(kZipPath, archive);
    } else {
      web_->ServeUnsized(kZipPath, archive);
    }
    UpdateTarget target = Target();
    target.limits.most_archive_bytes = kMegabyte;
    FrmUpdate frm(target, nullptr);
    frm.show();
    StartDownload(&frm);
    if (!refused) {
      QTRY_VERIFY_WITH_TIMEOUT(frm.IsUpdateReady(), 10000);
      QCOMPARE(ReadAll(Updates() + QStringLiteral("/korvex.zip")).size(), size);
      return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(LabelText(&frm, "lblDownloadProgress"),
                              QStringLiteral("The update is larger than 1 MB and was not "
                                             "downloaded."),
                              10000);
    QVERIFY(!frm.IsUpdateReady());
    QVERIFY(Button(&frm, "cmdCancel")->isEnabled());
    // An empty Updates folder would be listed by name, so this also shows that none is left
    // behind.
    QCOMPARE(FilesUnder(Program()), QStringList({"DeleteOld_1a.sh", "korvex", "std.ivh"}));
    // The signature is requested only after the archive has been accepted.
    QVERIFY(!web_->requested.contains(kZipPath + QStringLiteral(".sig")));
  }

  // The archive arrived but its signature did not: a server that answers
  // without one leaves the update unverified; a dropped connection is the
  // host's error. Either way the archive goes.
  void signatureThatDoesNotArrive_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("progress");
    QTest::newRow("missing") << QStringLiteral("missing") << kNotVerified;
    QTest::newRow("empty") << QStringLiteral("empty") << kNotVerified;
    QTest::newRow("too long") << QStringLiteral("too long") << kNotVerified;
    QTest::newRow("connection dropped") << QStringLiteral("hang up") << kHostError;
  }
  // Offer() first sets up a complete update, then one branch spoils the signature alone. The
  // archive still arrives whole, so the outcome depends only on how the signature fails.
  void signatureThatDoesNotArrive() {
    QFETCH(QString, how);
    QFETCH(QString, progress);
    Offer(QStringLiteral("1.2.0"), zip_);
    const QString sig = kZipPath + QStringLiteral(".sig");
    if (how == QStringLiteral("missing")) web_->Forget(sig);
    if (how == QStringLiteral("empty")) web_->Serve(sig, {});
    // A detached libsodium signature has 64 bytes, so this body is far beyond the length of a real
    // one.
    if (how == QStringLiteral("too long")) web_->Serve(sig, QByteArray(4096, 's'));
    if (how == QStringLiteral("hang up")) web_->HangUp(sig);
    FrmUpdate frm(Target(), nullptr);
    frm.show();
    StartDownload(&frm);
    QTRY_COMPARE_WITH_TIMEOUT(LabelText(&frm, "lblDownloadProgress"), progress, 10000);
    QVERIFY(!frm.IsUpdateReady());
    QCOMPARE(FilesUnder(Program()), QStringList({"DeleteOld_1a.sh", "korvex", "std.ivh"}));
  }

  // A download folder that cannot take the archive is no fault of the host,
  // and the message names the file. (A file where the folder should be stops
  // root as well as anyone.)
  void downloadThatCannotBeSavedSaysSo() {
    Offer(QStringLiteral("1.2.0"), zip_);
    // A plain file named Updates makes it impossible to create the folder of that name.
    WriteAll(Updates(), "in the way");
    FrmUpdate frm(Target(), nullptr);
    frm.show();
    StartDownload(&frm);
    QTRY_VERIFY_WITH_TIMEOUT(
        LabelText(&frm, "lblDownloadProgress").startsWith("The file could not be saved.\n"), 10000);
    QVERIFY(LabelText(&frm, "lblDownloadProgress").endsWith(QStringLiteral("/korvex.zip")));
    QVERIFY(!frm.IsUpdateReady());
    // The file in the way is neither removed nor overwritten.
    QCOMPARE(ReadAll(Updates()), QByteArray("in the way"));
  }

  void tamperedArchiveIsRefusedAndDeleted() {
    QByteArray other = zip_;
    // Flips the lowest bit of the middle byte in a copy. The served archive stays intact and could
    // be unpacked, so nothing but the signature check can stop it.
    other[other.size() / 2] = static_cast<char>(other[other.size() / 2] ^ 0x01);
    Offer(QStringLiteral("1.2.0"), other);  // a signature over other bytes
    FrmUpdate frm(Target(), nullptr);
    frm.show();
    // The download completes in spite of the mismatch; the refusal comes from Install().
    DownloadThrough(&frm);
    const UpdateWizard::InstallResult installed = frm.Wizard()->Install();
    QVERIFY(!installed.ok);
    QCOMPARE(installed.message, QStringLiteral("The downloaded update could not be verified and "
                                               "has been deleted.\nNothing was installed."));
    QCOMPARE(FilesUnder(Updates()), QStringList());
    // Archive and signature are deleted but the empty Updates folder stays. The earlier script is
    // still there and no new one was written.
    QCOMPARE(FilesUnder(Program()),
             QStringList({"DeleteOld_1a.sh", "Updates", "korvex", "std.ivh"}));
  }

  // Finish cannot start the script that replaces the files: the window says so
  // and the program is not told to end.
  void finishThatCannotStartTheScriptSaysSo() {
    Offer(QStringLiteral("1.2.0"), zip_);
    // First on the search path, a setsid the system cannot run.
    const QString bin = dir_->filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    // The file is found and may be executed, but its interpreter does not exist, so the system
    // fails to start it.
    WriteAll(bin + QStringLiteral("/setsid"), "#!/nonexistent/interpreter\n");
    QFile::setPermissions(bin + QStringLiteral("/setsid"),
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The search path belongs to the whole process, so it is kept here and put back after the
    // click for the tests that follow.
    const QByteArray search_path = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ':' + search_path);
    FrmUpdate frm(Target(), nullptr);
    frm.show();
    DownloadThrough(&frm);
    QSignalSpy started(&frm, &FrmUpdate::InstallStarted);
    DialogDriver driver;
    // The answer must be queued before the click, because the message box opens while the click is
    // being handled.
    driver.Then(DialogDriver::Click(QMessageBox::Ok));
    // After a finished download this button reads "Finish" and begins the installation.
    QTest::mouseClick(Button(&frm, "cmdCancel"), Qt::LeftButton);
    qputenv("PATH", search_path);
    QCOMPARE(driver.Seen(), QStringList({"The update could not be installed: the program that "
                                         "replaces the files could not be started."}));
    // InstallStarted is the signal that would tell the program to end, so it must not be sent when
    // no script is running.
    QCOMPARE(started.size(), 0);
  }

  void unsafeEntriesRefuseTheWholeArchive_data() {
    QTest::addColumn<QList<ArchiveEntry>>("entries");
    const ArchiveEntry fine{QStringLiteral("fine.txt"), "fine"};
    // The harmless file comes first, so an unpacker that stopped at the bad entry without undoing
    // its work would leave "fine.txt" behind.
    const auto row = [&](const char* name, ArchiveEntry bad) {
      QTest::newRow(name) << QList<ArchiveEntry>{fine, bad};
    };
    row("parent", {QStringLiteral("../x"), "escaped"});
    // Begins inside the folder but steps up twice after going down once, which amounts to "../x".
    row("parent inside", {QStringLiteral("docs/../../x"), "escaped"});
    row("absolute", {QStringLiteral("/tmp/korvex-live-update-absolute"), "escaped"});
    row("link out", {QStringLiteral("out"), {}, AE_IFLNK, QStringLiteral("../..")});
    row("absolute link", {QStringLiteral("etc"), {}, AE_IFLNK, QStringLiteral("/etc")});
    row("hard link out", {QStringLiteral("h"), {}, 0, QStringLiteral("../x")});
    row("device", {QStringLiteral("dev"), {}, AE_IFCHR});
    // A link that stays inside, and a path through it that then climbs out.
    row("hard link to nothing", {QStringLiteral("h"), {}, 0, QStringLiteral("missing")});
    // "here" points to the folder itself, so "here/x" would end up inside it. It is refused all
    // the same because the path runs through a link.
    QTest::newRow("through a link")
        << QList<ArchiveEntry>{{QStringLiteral("here"), {}, AE_IFLNK, QStringLiteral(".")},
                               {QStringLiteral("here/x"), "escaped"}};
    // Read as text, "here/.." comes back to the folder. Followed on disk, "here" is the folder and
    // ".." its parent, so the link would lead outside.
    QTest::newRow("climbing a link")
        << QList<ArchiveEntry>{{QStringLiteral("here"), {}, AE_IFLNK, QStringLiteral(".")},
                               {QStringLiteral("up"), {}, AE_IFLNK, QStringLiteral("here/..")}};
    // The same rule for a hard link's target: it may not be reached through a symbolic link.
    QTest::newRow("hard link through a link")
        << QList<ArchiveEntry>{{QStringLiteral("here"), {}, AE_IFLNK, QStringLiteral(".")},
                               {QStringLiteral("h"), {}, 0, QStringLiteral("here/fine.txt")}};
  }
  void unsafeEntriesRefuseTheWholeArchive() {
    QFETCH(QList<ArchiveEntry>, entries);
    const QString archive = dir_->filePath(QStringLiteral("bad.zip"));
    // Written as a tar in spite of its name, since some rows need hard links and a device entry.
    WriteAll(archive, MakeArchive(entries, false));
    // The folder lies two levels below "a", so a file escaping by "../x" would land in "a/b",
    // where the listing of "a" shows it.
    const QString folder = dir_->filePath(QStringLiteral("a/b/Updates"));
    QVERIFY(QDir().mkpath(folder));
    const UnpackResult result = UnpackUpdateArchive(archive, folder);
    QVERIFY(!result.ok);
    QVERIFY(!result.error.isEmpty());
    // Only the empty Updates folder remains: nothing escaped, and the good entry was not kept
    // either.
    QCOMPARE(FilesUnder(dir_->filePath(QStringLiteral("a"))), QStringList({"b/Updates"}));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/korvex-live-update-absolute")));
  }

  // The counterpart of the refused links. "docs/../docs" contains "..", but going down one level
  // and up one never leaves the folder, so it is accepted.
  void linksInsideTheFolderAreKept() {
    const QString archive = dir_->filePath(QStringLiteral("good.zip"));
    WriteAll(
        archive,
        MakeArchive({{QStringLiteral("docs/guide.txt"), "guide"},
                     {QStringLiteral("docs/latest"), {}, AE_IFLNK, QStringLiteral("guide.txt")},
                     {QStringLiteral("top"), {}, AE_IFLNK, QStringLiteral("docs/../docs")}}));
    // Not created beforehand; the unpacking makes it.
    const QString folder = dir_->filePath(QStringLiteral("Updates"));
    const UnpackResult result = UnpackUpdateArchive(archive, folder);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.files, QStringList({"docs/guide.txt", "docs/latest", "top"}));
    // Reading through the link gives the guide's text, so the link was kept and its target
    // resolves.
    QCOMPARE(ReadAll(folder + QStringLiteral("/docs/latest")), QByteArray("guide"));
  }
};

// Registers the class under the name that main() looks up when it is given as the first argument.
KORVEX_TOOLS_TEST(LiveUpdateTest, "live_update")

}  // namespace
}  // namespace korvex

#include "live_update_test.moc"
