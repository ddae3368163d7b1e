/*
 * Tests the file associations in three layers: the functions that edit and read desktop texts,
 * AssociationModel working on files, and the dialog on top of it. Each test gets a fresh temporary
 * folder, and Places() points the data, config, system and program paths into it. Model tests
 * mostly go through Applied(), which sets both boxes, applies them and reads the state back
 * through a second model. Where the desktop's own tools are installed, some tests also ask them
 * whether they see the same result.
 */
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "support/dialog_driver.h"
#include "test_registry.h"
#include "tools/associate/association_model.h"
#include "tools/associate/association_texts.h"
#include "tools/associate/frm_associate.h"

namespace korvex {
namespace {

// The id that stands for our program in mimeapps.list. The table of edits below spells it out in
// its expected texts, so both must change together.
constexpr char kOurs[] = "korvex-files.desktop";

// What a user's mimeapps.list may already hold: our edits must leave all of it.
constexpr char kUserList[] =
    "# my own choices\n"
    "[Default Applications]\n"
    "application/x-gba-rom=emulator.desktop;\n"
    "text/html=firefox.desktop;\n"
    "\n"
    "[Added Associations]\n"
    "application/x-gba-rom=hexedit.desktop;\n"
    "text/plain=gedit.desktop;vim.desktop;\n"
    "\n"
    "[Removed Associations]\n"
    "text/x-ivrel-code=old.desktop;\n";

// A file that can't be opened reads as empty, so tests that care whether a file is there ask
// QFile::exists instead.
QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders too, since each test starts with an empty home. It must return void:
// when QVERIFY fails it marks the test as failed and leaves this helper with a plain return.
void WriteBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

class AssociateTest : public QObject {
  Q_OBJECT

 private:
  // Replaced by init() before each test; letting go of the old QTemporaryDir deletes its folder,
  // so no test sees files of the one before.
  std::unique_ptr<QTemporaryDir> dir_;

  QString Path(const QString& name) const { return dir_->filePath(name); }

  // A home of its own, a system data folder whose MIME database knows *.gba
  // (or not), and a program file for the desktop entry to start.
  AssociationPlaces Places(bool system_knows_roms = true) const {
    AssociationPlaces places;
    places.data_home = Path(QStringLiteral("data"));
    places.config_home = Path(QStringLiteral("config"));
    places.system_data_dirs = {Path(QStringLiteral("system"))};
    places.system_config_dirs = {Path(QStringLiteral("system config"))};
    // The space in the folder name is deliberate work for the Exec line: the tests that read the
    // program back from the desktop entry only pass if the path is quoted and unquoted correctly.
    places.program = Path(QStringLiteral("my programs/korvex"));
    // Removed first, so the outcome depends on the argument alone, even when the test's folder
    // already holds the file.
    QFile::remove(Path(QStringLiteral("system/mime/globs2")));
    if (system_knows_roms) {
      // Each globs2 line is weight:type:pattern. The model can find the ROM type by its *.gba
      // line; without the file it has to declare a type of its own.
      WriteBytes(Path(QStringLiteral("system/mime/globs2")),
                 "# generated\n50:application/x-gba-rom:*.agb\n50:application/x-gba-rom:*.gba\n");
    }
    return places;
  }

  static ScriptTypeNames Names() {
    return {.code = QStringLiteral("Ivrel Code File"),
            .header = QStringLiteral("Ivrel Header File"),
            .template_file = QStringLiteral("Script Template File")};
  }

  // Load comes first to give Apply the state to compare the boxes with, as boxes that match it
  // write nothing. The result is read by a second model with the same places, so it shows what
  // reached the disk and not what the first model remembers.
  static AssociationState Applied(AssociationModel& model, bool scripts, bool roms) {
    model.Load();
    model.SetScripts(scripts);
    model.SetRoms(roms);
    model.Apply();
    AssociationModel again(model.Places(), Names());
    return again.Read();
  }

  // xdg-mime as the desktop would run it, within the test's home.
  QString XdgMime(const QStringList& arguments) const {
    QProcess process;
    // Starts from the real environment so that PATH still finds the tools; only the XDG variables
    // are replaced.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), Path(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), Path(QStringLiteral("system config")));
    // The test's system folder comes before the real ones, so its entries win, while the installed
    // MIME database stays within reach.
    env.insert(QStringLiteral("XDG_DATA_DIRS"),
               Path(QStringLiteral("system")) + QStringLiteral(":/usr/local/share:/usr/share"));
    // xdg-mime picks its method by the running desktop. A fixed name gives the same path on every
    // machine, and it is the one that asks gio for a file's type.
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("xdg-mime"), arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
  }

 private slots:
  // Qt Test calls a slot of this name before each test function, and again for each row of a data
  // table.
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    WriteBytes(Path(QStringLiteral("my programs/korvex")), "#!/bin/sh\n");
  }

  // Qt Test runs the function of the same name without _data once for each row. The edit travels
  // as an int and is cast back to ListEdit there.
  void mimeAppsListEditsTouchOnlyOurEntry_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("edit");
    QTest::addColumn<QString>("after");
    const int first = int(ListEdit::kAddFirst);
    const int last = int(ListEdit::kAddLast);
    const int remove = int(ListEdit::kRemove);
    const QString def = QString::fromLatin1(kDefaultApplications);
    const QString added = QString::fromLatin1(kAddedAssociations);
    QTest::newRow("new file") << "" << def << first
                              << "[Default Applications]\nt/x=korvex-files.desktop;\n";
    // A missing group is added at the end, with a blank line to set it apart from the one before.
    QTest::newRow("new group after the others")
        << "[Added Associations]\na/b=x.desktop;\n"
        << def << first
        << "[Added Associations]\na/b=x.desktop;\n\n[Default Applications]\nt/x=korvex-files."
           "desktop;\n";
    QTest::newRow("new key at the end of its group, before the blank line")
        << "[Default Applications]\na/b=x.desktop;\n\n[Other]\nk=v\n"
        << def << first
        << "[Default Applications]\na/b=x.desktop;\nt/x=korvex-files.desktop;\n\n[Other]\nk=v\n";
    // Order matters in these lists, as the desktop prefers earlier entries. A default must
    // therefore go in front to take effect, while a mere offer goes to the end and leaves the
    // user's own choices ahead of it.
    QTest::newRow("default goes first") << "[Default Applications]\nt/x=a.desktop;b.desktop;\n"
                                        << def << first
                                        << "[Default Applications]\nt/x=korvex-files.desktop;a."
                                           "desktop;b.desktop;\n";
    // The old line has spaces around the equals sign and no closing semicolon. The edited line is
    // written in the plain form, with both entries ended by a semicolon.
    QTest::newRow("added goes last") << "[Added Associations]\nt/x = a.desktop\n"
                                     << added << last
                                     << "[Added Associations]\nt/x=a.desktop;korvex-files.desktop;"
                                        "\n";
    // kAddLast doesn't move an entry that is already in front: being in the list is enough, and
    // the text comes back as it was.
    QTest::newRow("already there: unchanged")
        << "[Added Associations]\nt/x=korvex-files.desktop;a.desktop;\n"
        << added << last << "[Added Associations]\nt/x=korvex-files.desktop;a.desktop;\n";
    QTest::newRow("removal keeps the others")
        << "[Added Associations]\nt/x=a.desktop;korvex-files."
           "desktop;b.desktop;\n"
        << added << remove << "[Added Associations]\nt/x=a.desktop;b.desktop;\n";
    // The whole line goes, so no key with an empty value is left behind.
    QTest::newRow("removal of the only entry drops its line")
        << "[Default Applications]\na/b=x.desktop;\nt/x=korvex-files.desktop;\nc/d=y.desktop;\n"
        << def << remove << "[Default Applications]\na/b=x.desktop;\nc/d=y.desktop;\n";
    QTest::newRow("same key in another group is not ours")
        << "[Removed Associations]\nt/x=korvex-files.desktop;\n"
        << def << remove << "[Removed Associations]\nt/x=korvex-files.desktop;\n";
    QTest::newRow("CRLF lines keep their ending")
        << "[Added Associations]\r\nt/x=a.desktop;\r\n"
        << added << last << "[Added Associations]\r\nt/x=a.desktop;korvex-files.desktop;\r\n";
  }
  void mimeAppsListEditsTouchOnlyOurEntry() {
    QFETCH(QString, before);
    QFETCH(QString, group);
    QFETCH(int, edit);
    QFETCH(QString, after);
    const QString edited = EditMimeAppsList(before, group, QStringLiteral("t/x"),
                                            QString::fromLatin1(kOurs), ListEdit(edit));
    QCOMPARE(edited, after);
    // Reads the edited text back with the parser the other tests rely on, so the two functions
    // must agree on the format. Rows that remove our entry are left out, as there it must be gone.
    if (ListEdit(edit) != ListEdit::kRemove) {
      QCOMPARE(
          MimeAppsIds(edited, group, QStringLiteral("t/x")).indexOf(QString::fromLatin1(kOurs)) >=
              0,
          true);
    }
  }

  void theExecLineNamesTheProgramWhateverItsPath_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << "/opt/korvex/korvex"
                           << "\"/opt/korvex/korvex\" %f";
    QTest::newRow("space") << "/home/a b/korvex"
                           << "\"/home/a b/korvex\" %f";
    // Two layers of escaping add up. Inside the quotes a double quote, dollar sign or backtick
    // gets a backslash, and the desktop entry format then doubles each backslash in a value. One
    // dollar sign thus ends up with two backslashes before it.
    QTest::newRow("reserved characters") << "/x/\"q\" $HOME `id`/korvex"
                                         << "\"/x/\\\\\"q\\\\\" \\\\$HOME \\\\`id\\\\`/korvex\" %f";
    // A backslash in the path becomes two by quoting and four by the entry format. A percent sign
    // is doubled, since a single one would start a field code such as the %f at the end.
    QTest::newRow("backslash and percent") << "/x/a\\b/100%/korvex"
                                           << "\"/x/a\\\\\\\\b/100%%/korvex\" %f";
  }
  void theExecLineNamesTheProgramWhateverItsPath() {
    QFETCH(QString, program);
    QFETCH(QString, exec);
    QCOMPARE(DesktopExecValue(program), exec);
    QCOMPARE(DesktopExecProgram(exec), program);
    const QString entry = DesktopEntryText({.name = QStringLiteral("Korvex"),
                                            .exec = exec,
                                            .icon = QStringLiteral("korvex-files"),
                                            .mime_types = {QStringLiteral("text/x-ivrel-code")},
                                            .kept_default = {}});
    // The same round trip again, now through a complete entry: the value must survive being
    // written into the text and found there by its key.
    QCOMPARE(DesktopExecProgram(DesktopEntryValue(entry, QStringLiteral("Exec"))), program);
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty()) return;  // the desktop's own check, where installed
    const QString path = Path(QStringLiteral("check.desktop"));
    WriteBytes(path, entry.toUtf8());
    QProcess process;
    process.start(validator, {path});
    QVERIFY(process.waitForFinished(30000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardOutput().constData());
  }

  void romTypeIsTheSystemsOwnOfHighestWeight() {
    const QString globs =
        "# comment\n40:application/x-other:*.gba\n50:application/x-gba-rom:*.GBA\n"
        "50:text/x-c:*.c\n";
    // The weight decides and not the order: 50 beats the 40 that stands first. The pattern also
    // matches without regard to case, as the list has *.GBA. A pattern that isn't listed gives an
    // empty string.
    QCOMPARE(MimeTypeForGlob(globs, QStringLiteral("*.gba")),
             QStringLiteral("application/x-gba-rom"));
    QCOMPARE(MimeTypeForGlob(globs, QStringLiteral("*.ivc")), QString());
  }

  void applyRegistersAndRemovalRestoresTheUsersList() {
    const AssociationPlaces places = Places();
    // The user keeps the list elsewhere and links it in.
    const QString list = Path(QStringLiteral("config/mimeapps.list"));
    const QString kept = Path(QStringLiteral("dotfiles/mimeapps.list"));
    WriteBytes(kept, kUserList);
    QVERIFY(QDir().mkpath(Path(QStringLiteral("config"))));
    // The list is a symbolic link, so the model has to write through to the file it points to.
    // Saving by renaming a new file over the link would cut it off from the user's own copy; the
    // checks further down look at both ends.
    QVERIFY(QFile::link(kept, list));
    AssociationModel model(places, Names());
    model.Load();
    // The list already has associations for the ROM type, but none of them is ours, so both boxes
    // start unchecked.
    QCOMPARE(model.Opened(), AssociationState{});

    QCOMPARE(Applied(model, true, true), (AssociationState{true, true}));
    const QString package = QString::fromUtf8(ReadBytes(model.PackagePath()));
    for (const char* glob : {"*.ivc", "*.ivh", "*.ivt"}) {
      QVERIFY(package.contains(QString::fromLatin1(glob)));
    }
    QVERIFY(package.contains(QStringLiteral("<comment>Script Template File</comment>")));
    QVERIFY2(!package.contains(QStringLiteral("*.gba")), "the system's ROM type stays its own");
    QVERIFY(QFile::exists(
        model.IconPath(QStringLiteral("mimetypes"), QStringLiteral("text-x-ivrel-header"))));
    const QString entry = QString::fromUtf8(ReadBytes(model.DesktopEntryPath()));
    QCOMPARE(DesktopExecProgram(DesktopEntryValue(entry, QStringLiteral("Exec"))), places.program);
    const QString apps = QString::fromUtf8(ReadBytes(list));
    // Script types are our own, so we become their default. For ROMs the emulator stays the only
    // default, and we are merely offered after the editor the user had added.
    QCOMPARE(MimeAppsIds(apps, kDefaultApplications, QStringLiteral("text/x-ivrel-header")),
             QStringList{QString::fromLatin1(kOurs)});
    QCOMPARE(MimeAppsIds(apps, kDefaultApplications, QStringLiteral("application/x-gba-rom")),
             QStringList{QStringLiteral("emulator.desktop")});
    QCOMPARE(MimeAppsIds(apps, kAddedAssociations, QStringLiteral("application/x-gba-rom")),
             (QStringList{QStringLiteral("hexedit.desktop"), QString::fromLatin1(kOurs)}));
    // The desktop refreshed its database from our package.
    if (QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()) {
      qInfo("update-mime-database not installed: the MIME cache is not checked");
    } else {
      QVERIFY(
          ReadBytes(Path(QStringLiteral("data/mime/globs2"))).contains("text/x-ivrel-code:*.ivc"));
    }

    // Unchanged boxes write nothing.
    QFile::remove(model.PackagePath());
    QCOMPARE(Applied(model, true, true), (AssociationState{true, true}));
    QVERIFY(!QFile::exists(model.PackagePath()));

    QVERIFY(QFileInfo(list).isSymLink());
    QVERIFY(ReadBytes(kept).contains(kOurs));

    QCOMPARE(Applied(model, false, false), AssociationState{});
    // The comparison is byte for byte: the comment, the blank lines, the other programs and the
    // removed group must all come back exactly as the user had them, with no empty group or key of
    // ours left over.
    QCOMPARE(ReadBytes(list), QByteArray(kUserList));
    QVERIFY(QFileInfo(list).isSymLink());
    QVERIFY(!QFile::exists(model.DesktopEntryPath()));
    QVERIFY(!QFile::exists(model.IconPath(QStringLiteral("apps"), QStringLiteral("korvex-files"))));
    QVERIFY(!QFile::exists(
        model.IconPath(QStringLiteral("mimetypes"), QStringLiteral("text-x-ivrel-code"))));
  }

  void romOnlyAndScriptOnlyAreIndependent() {
    AssociationModel model(Places(/*system_knows_roms=*/false), Names());
    QCOMPARE(Applied(model, false, true), (AssociationState{false, true}));
    // Without a system type for ROMs we declare one, and only for as long as we need it.
    QVERIFY(ReadBytes(model.PackagePath()).contains("pattern=\"*.gba\""));
    QVERIFY(!ReadBytes(model.PackagePath()).contains("*.ivc"));
    const QString apps = QString::fromUtf8(ReadBytes(model.MimeAppsPath()));
    QVERIFY2(
        MimeAppsIds(apps, kDefaultApplications, QStringLiteral("application/x-gba-rom")).isEmpty(),
        "ROMs get no default program from us");

    // Goes from ROMs alone to both and then to scripts alone, so each kind is switched while the
    // other stays on. The last step must take the ROM type out of the package and the entry
    // without touching the script types.
    QCOMPARE(Applied(model, true, true), (AssociationState{true, true}));
    QCOMPARE(Applied(model, true, false), (AssociationState{true, false}));
    QVERIFY(!ReadBytes(model.PackagePath()).contains("*.gba"));
    QVERIFY(ReadBytes(model.PackagePath()).contains("*.ivc"));
    QVERIFY(!ReadBytes(model.DesktopEntryPath()).contains("x-gba-rom"));

    // A desktop entry of another copy of the program is not ours to report.
    AssociationPlaces elsewhere = model.Places();
    // The files on disk are the same and only the program path differs, so Read must compare the
    // path in the entry with its own before it reports an association.
    elsewhere.program = Path(QStringLiteral("other/korvex"));
    QCOMPARE(AssociationModel(elsewhere, Names()).Read(), AssociationState{});
  }

  void aRomDefaultTheDesktopChoseItselfStaysTheDefault() {
    // No mimeapps.list names a ROM default: the desktop takes the emulator
    // from its cache, and an offer of ours in the user's list would come first.
    const AssociationPlaces places = Places();
    // An entry that names the type, plus the cache line below, is enough for the desktop to choose
    // the emulator although no list mentions it.
    WriteBytes(Path(QStringLiteral("system/applications/emulator.desktop")),
               "[Desktop Entry]\nType=Application\nName=Emulator\nExec=true %f\n"
               "MimeType=application/x-gba-rom;\n");
    WriteBytes(Path(QStringLiteral("system/applications/mimeinfo.cache")),
               "[MIME Cache]\napplication/x-gba-rom=emulator.desktop;\n");
    AssociationModel model(places, Names());
    QCOMPARE(model.ImplicitRomDefault(), QStringLiteral("emulator.desktop"));
    QCOMPARE(Applied(model, false, true), (AssociationState{false, true}));
    const QString apps = QString::fromUtf8(ReadBytes(model.MimeAppsPath()));
    // Adding our offer alone would have put us ahead of the emulator, so applying also writes the
    // emulator down as the explicit default.
    QCOMPARE(MimeAppsIds(apps, kDefaultApplications, QStringLiteral("application/x-gba-rom")),
             QStringList{QStringLiteral("emulator.desktop")});
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty()) {
      QCOMPARE(XdgMime({QStringLiteral("query"), QStringLiteral("default"),
                        QStringLiteral("application/x-gba-rom")}),
               QStringLiteral("emulator.desktop"));
    }
    // Switching the scripts on keeps what was written down; removal takes it away.
    QCOMPARE(Applied(model, true, true), (AssociationState{true, true}));
    QCOMPARE(Applied(model, true, false), (AssociationState{true, false}));
    const QString after = QString::fromUtf8(ReadBytes(model.MimeAppsPath()));
    QCOMPARE(MimeAppsIds(after, kDefaultApplications, QStringLiteral("application/x-gba-rom")),
             QStringList{});
    QCOMPARE(MimeAppsIds(after, kAddedAssociations, QStringLiteral("application/x-gba-rom")),
             QStringList{});

    // A default the user names in any list is left to do its work alone.
    WriteBytes(Path(QStringLiteral("system config/mimeapps.list")),
               "[Default Applications]\napplication/x-gba-rom=other.desktop;\n");
    // The cache still names the emulator, but a list now names another program, so there is no
    // implicit default left to protect. The model isn't loaded again in between: it looks at the
    // files on each call.
    QCOMPARE(model.ImplicitRomDefault(), QString());
  }

  void theDesktopFindsOurTypeAndProgram() {
    // Both tools are needed: one builds the MIME database from our package, the other answers from
    // it and from the lists.
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()) {
      QSKIP("xdg-utils or shared-mime-info is not installed (scripts/install-deps.sh adds them)");
    }
    AssociationModel model(Places(), Names());
    QCOMPARE(Applied(model, true, false), (AssociationState{true, false}));
    const QString script = Path(QStringLiteral("script.ivc"));
    WriteBytes(script, "#dynamic 0x800000\nmsgbox @hello 0x6\nend\n");
    if (QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty()) {
      qInfo("gio is not installed: xdg-mime cannot tell the file's type here");
    } else {
      QCOMPARE(XdgMime({QStringLiteral("query"), QStringLiteral("filetype"), script}),
               QStringLiteral("text/x-ivrel-code"));
    }
    // Asks for the template type, not the one of the file above, to show that the default is set
    // for more than the first script type.
    QCOMPARE(XdgMime({QStringLiteral("query"), QStringLiteral("default"),
                      QStringLiteral("text/x-ivrel-template")}),
             QString::fromLatin1(kOurs));
  }

  void theDialogShowsAppliesAndReports() {
    const AssociationPlaces places = Places();
    WriteBytes(Path(QStringLiteral("config/mimeapps.list")), kUserList);
    // The dialog gets the test's places, so its buttons work on the same files the checks look at.
    FrmAssociate frm(places, nullptr);
    frm.show();
    auto* assoc = frm.findChild<QCheckBox*>(QStringLiteral("chkAssoc"));
    auto* integrate = frm.findChild<QCheckBox*>(QStringLiteral("chkIntegrate"));
    auto* apply = frm.findChild<QPushButton*>(QStringLiteral("cmdApply"));
    QVERIFY(assoc && integrate && apply);
    QCOMPARE(assoc->accessibleName(), QStringLiteral("Associate IVC/IVH/IVT files with Korvex"));
    QCOMPARE(integrate->accessibleName(), QStringLiteral("Associate GBA files with Korvex"));
    QCOMPARE(apply->accessibleName(), QStringLiteral("Apply"));
    QVERIFY(!assoc->isChecked() && !integrate->isChecked());

    // Esc closes without writing anything.
    QTest::mouseClick(assoc, Qt::LeftButton);
    QTest::keyClick(&frm, Qt::Key_Escape);
    QVERIFY(!frm.isVisible());
    QVERIFY(!QFile::exists(frm.Model().DesktopEntryPath()));

    frm.show();
    // Showing the dialog again starts from the saved state, so the click given up with Esc is
    // forgotten.
    QVERIFY(!assoc->isChecked());
    QTest::mouseClick(assoc, Qt::LeftButton);
    DialogDriver driver;
    // The answer is queued before the click, because the message must be seen and closed by the
    // time mouseClick returns.
    driver.Then(DialogDriver::Click(QMessageBox::Ok));
    QTest::mouseClick(apply, Qt::LeftButton);
    // Only one box is checked, so the text has a line for each kind. It goes by the boxes and not
    // by what changed: the ROM line says disassociated although ROMs were not associated before.
    QCOMPARE(driver.Seen(),
             QStringList{QStringLiteral("[IVC/IVH/IVT] Files have been associated successfully.\n"
                                        "[GBA] Files have been disassociated successfully.")});
    QVERIFY(!frm.isVisible());

    // A new dialog can only know the state from the files, so this shows that the first one really
    // saved it.
    FrmAssociate reopened(places, nullptr);
    reopened.show();
    QVERIFY(reopened.findChild<QCheckBox*>(QStringLiteral("chkAssoc"))->isChecked());
    QVERIFY(!reopened.findChild<QCheckBox*>(QStringLiteral("chkIntegrate"))->isChecked());
    QTest::mouseClick(reopened.findChild<QCheckBox*>(QStringLiteral("chkIntegrate")),
                      Qt::LeftButton);
    driver.Then(DialogDriver::Click(QMessageBox::Ok));
    QTest::mouseClick(reopened.findChild<QPushButton*>(QStringLiteral("cmdApply")), Qt::LeftButton);
    // With both boxes alike a single sentence without the file kinds is enough. The driver also
    // served the first message, so only its last entry is compared.
    QCOMPARE(driver.Seen().back(), QStringLiteral("Files have been associated successfully."));
    QCOMPARE(reopened.Model().Read(), (AssociationState{true, true}));
  }

  void theMessageFollowsTheBoxes() {
    const QString a = QStringLiteral("A");
    const QString d = QStringLiteral("D");
    QCOMPARE(AssociationMessage({true, true}, a, d), a);
    QCOMPARE(AssociationMessage({false, false}, a, d), d);
    // The first field of the state stands for scripts and the second for ROMs. When they differ,
    // each line takes its own text, scripts first.
    QCOMPARE(AssociationMessage({false, true}, a, d), QStringLiteral("[IVC/IVH/IVT] D\n[GBA] A"));
  }
};

KORVEX_TOOLS_TEST(AssociateTest, "associate")

}  // namespace
}  // namespace korvex
#include "associate_test.moc"
