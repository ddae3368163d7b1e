/*
 * Registers the program for script and ROM files by writing files under the user's data and config
 * folders, and reads that registration back. Load fills opened_ and boxes_ from disk, the setters
 * change boxes_, and Apply compares the two and writes the MIME package, icons, desktop entry and
 * mimeapps.list before refreshing the caches. The desktop entry also serves as memory: it stores
 * the ROM default that was written on the user's behalf, so that a later removal can find it. Text
 * formats are built and parsed by the association_texts functions; this code decides what goes
 * where and when.
 */
#include "tools/associate/association_model.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <array>

#include "tools/associate/association_texts.h"
#include "ui_common/message_box.h"

// The icons are carried in a static library: their resource must be named once
// to stay linked in.
static void InitAssociationIcons() {
  // The macro declares an external function and so cannot be used inside a namespace, which is why
  // this wrapper stands outside korvex.
  Q_INIT_RESOURCE(associate_icons);
}

namespace korvex {
namespace {

struct ScriptKind {
  const char* type;
  const char* glob;
  // Points at a member of ScriptTypeNames, so the constant table can select a translated name that
  // is known only at run time.
  QString ScriptTypeNames::*name;
};

constexpr std::array<ScriptKind, 3> kScriptKinds{{
    {AssociationModel::kCodeType, "*.ivc", &ScriptTypeNames::code},
    {AssociationModel::kHeaderType, "*.ivh", &ScriptTypeNames::header},
    {AssociationModel::kTemplateType, "*.ivt", &ScriptTypeNames::template_file},
}};

constexpr char kAppIcon[] = "korvex-files";

// The icon theme name of a MIME type: "text/x-ivrel-code" -> "text-x-ivrel-code".
QString IconName(const char* type) {
  return QString::fromLatin1(type).replace(u'/', u'-');
}

// Empty both when the file is missing and when it cannot be read.
QString ReadText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

bool WriteBytes(const QString& given_path, const QByteArray& bytes) {
  // A list kept elsewhere and linked in (as dotfile managers do) stays linked.
  const QFileInfo info(given_path);
  // A link whose target is gone has an empty canonical path; the given path is used then.
  const QString path = info.isSymLink() && !info.canonicalFilePath().isEmpty()
                           ? info.canonicalFilePath()
                           : given_path;
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  // QSaveFile writes to a temporary file and puts it in place on commit(), which also reports an
  // earlier failed write. If anything fails, the old file keeps its content.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(bytes);
  return file.commit();
}

// Writes only when the text differs, so an unchanged file keeps its time.
void WriteIfChanged(const QString& path, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  QFile current(path);
  // A file that is missing or cannot be read counts as different and goes on to the write.
  if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes) return;
  WriteBytes(path, bytes);
}

bool SameFile(const QString& a, const QString& b) {
  // Two empty paths do not match, so a missing desktop entry is not taken for ours.
  if (a.isEmpty() || b.isEmpty()) return false;
  if (a == b) return true;
  // Follows links, so a program started through a link in a bin folder still matches its real
  // location. The canonical path is empty for a file that does not exist, and that must not count
  // as equal.
  const QString ca = QFileInfo(a).canonicalFilePath();
  return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// Cache refreshes are a courtesy to the desktop: a missing or failing tool is
// not reported, and none may hold the window for long.
void RunTool(const QString& tool, const QStringList& arguments) {
  const QString path = QStandardPaths::findExecutable(tool);
  if (path.isEmpty()) return;
  QProcess process;
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.start(path, arguments);
  // Blocks the caller, but within limits: 5 seconds to start, 30 to finish and 1 more after a
  // kill.
  if (!process.waitForStarted(5000)) return;
  if (!process.waitForFinished(30000)) {
    process.kill();
    process.waitForFinished(1000);
  }
}

}  // namespace

AssociationPlaces AssociationPlaces::FromEnvironment() {
  AssociationPlaces places;
  places.data_home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  places.config_home = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
  // A blank variable is treated like an unset one. The trailing slashes lead to paths such as
  // "/usr/share//mime/globs2", which name the same file.
  if (dirs.trimmed().isEmpty()) dirs = QStringLiteral("/usr/local/share/:/usr/share/");
  places.system_data_dirs = dirs.split(u':', Qt::SkipEmptyParts);
  QString config_dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
  if (config_dirs.trimmed().isEmpty()) config_dirs = QStringLiteral("/etc/xdg");
  places.system_config_dirs = config_dirs.split(u':', Qt::SkipEmptyParts);
  places.program = QCoreApplication::applicationFilePath();
  return places;
}

AssociationModel::AssociationModel(AssociationPlaces places, ScriptTypeNames names)
    : places_(std::move(places)), names_(std::move(names)) {
  // Needed before WriteIcons can open the ":/associate/" files.
  InitAssociationIcons();
}

QString AssociationModel::PackagePath() const {
  return places_.data_home + QStringLiteral("/mime/packages/korvex-files.xml");
}
QString AssociationModel::DesktopEntryPath() const {
  return places_.data_home + QStringLiteral("/applications/") + QLatin1String(kDesktopId);
}
QString AssociationModel::MimeAppsPath() const {
  return places_.config_home + QStringLiteral("/mimeapps.list");
}
QString AssociationModel::IconPath(const QString& context, const QString& name) const {
  return places_.data_home + QStringLiteral("/icons/hicolor/scalable/") + context + u'/' + name +
         QStringLiteral(".svg");
}

QString AssociationModel::SystemRomType() const {
  // The first folder that knows the glob wins. data_home is left out on purpose: our own
  // declaration is written there and would otherwise pass for the system's, after which
  // WritePackage would drop it.
  for (const QString& dir : places_.system_data_dirs) {
    const QString type =
        MimeTypeForGlob(ReadText(dir + QStringLiteral("/mime/globs2")), QStringLiteral("*.gba"));
    if (!type.isEmpty()) return type;
  }
  return {};
}

QString AssociationModel::RomType() const {
  const QString system = SystemRomType();
  return system.isEmpty() ? QString::fromLatin1(kOwnRomType) : system;
}

QStringList AssociationModel::MimeAppsLists() const {
  // The user's own list has to come first, since ImplicitRomDefault takes the first list that
  // offers a program.
  QStringList lists{MimeAppsPath()};
  for (const QString& dir : places_.system_config_dirs)
    lists << dir + QStringLiteral("/mimeapps.list");
  lists << places_.data_home + QStringLiteral("/applications/mimeapps.list");
  for (const QString& dir : places_.system_data_dirs) {
    lists << dir + QStringLiteral("/applications/mimeapps.list");
  }
  return lists;
}

QString AssociationModel::ImplicitRomDefault() const {
  const QString type = RomType();
  const QString id = QString::fromLatin1(kDesktopId);
  const QStringList lists = MimeAppsLists();
  // This pass has to cover all lists before the next begins, because a default in the last list
  // still outranks an offer in the first.
  for (const QString& list : lists) {
    // A default named anywhere wins over every offered program.
    if (!MimeAppsIds(ReadText(list), kDefaultApplications, type).isEmpty()) return {};
  }
  for (const QString& list : lists) {
    QStringList ids = MimeAppsIds(ReadText(list), kAddedAssociations, type);
    // Our own id is ignored, so a leftover entry of ours is not mistaken for the desktop's choice.
    // If nothing else remains, the search moves on to the next list.
    ids.removeAll(id);
    // Ours goes after the user's own offers, which keep their precedence.
    if (!ids.isEmpty()) return list == MimeAppsPath() ? QString() : ids.first();
  }
  // The caches hold what installed desktop entries claim for themselves. If no list mentions the
  // type and the first cache naming it has "player.desktop;other.desktop;", the result is
  // "player.desktop".
  QStringList caches{places_.data_home + QStringLiteral("/applications/mimeinfo.cache")};
  for (const QString& dir : places_.system_data_dirs) {
    caches << dir + QStringLiteral("/applications/mimeinfo.cache");
  }
  for (const QString& cache : caches) {
    QStringList ids = MimeAppsIds(ReadText(cache), kMimeCache, type);
    ids.removeAll(id);
    if (!ids.isEmpty()) return ids.first();
  }
  return {};
}

AssociationState AssociationModel::Read() const {
  const QString entry = ReadText(DesktopEntryPath());
  const bool ours = SameFile(DesktopExecProgram(DesktopEntryValue(entry, QStringLiteral("Exec"))),
                             places_.program);
  // When the entry starts a different program, for instance a copy of Korvex in another folder,
  // both states read as off, whatever mimeapps.list says.
  if (!ours) return {};
  const QString apps = ReadText(MimeAppsPath());
  const QString id = QString::fromLatin1(kDesktopId);
  AssociationState state;
  // The code type stands for all three script types, since EditMimeApps changes them together.
  // Being listed is not enough here: our id must be the first default, while for ROMs any place
  // among the added associations counts.
  state.scripts =
      MimeAppsIds(apps, kDefaultApplications, QString::fromLatin1(kCodeType)).value(0) == id;
  state.roms = MimeAppsIds(apps, kAddedAssociations, RomType()).contains(id);
  return state;
}

void AssociationModel::Load() {
  opened_ = Read();
  boxes_ = opened_;
}

void AssociationModel::Apply() {
  const AssociationState state = boxes_;
  const bool scripts_changed = state.scripts != opened_.scripts;
  const bool roms_changed = state.roms != opened_.roms;
  if (!scripts_changed && !roms_changed) return;
  // Has to be read before the writes below, as WriteDesktopEntry replaces or deletes the file that
  // holds it.
  const QString written_down =
      DesktopEntryValue(ReadText(DesktopEntryPath()), QLatin1String(kKeptDefaultKey));
  // The ROM default to keep: found now when ROMs are newly offered Korvex, the
  // one written down before while they stay so, and on removal the one to take away.
  const QString kept_default = roms_changed && state.roms ? ImplicitRomDefault() : written_down;
  WritePackage(state);
  WriteIcons(state);
  WriteDesktopEntry(state, state.roms ? kept_default : QString());
  EditMimeApps(scripts_changed, roms_changed, kept_default);
  RefreshCaches();
  // Makes the new state the baseline, so a second Apply without further changes returns early.
  opened_ = state;
}

void AssociationModel::WritePackage(const AssociationState& state) const {
  std::vector<MimeTypeDeclaration> types;
  if (state.scripts) {
    for (const ScriptKind& kind : kScriptKinds) {
      types.push_back({.type = QString::fromLatin1(kind.type),
                       .comment = names_.*kind.name,
                       .icon = IconName(kind.type),
                       .glob = QString::fromLatin1(kind.glob),
                       .sub_class_of = QStringLiteral("text/plain")});
    }
  }
  // With ROMs on, scripts off and a system type for *.gba, nothing needs declaring, and the
  // package file is removed although the registration is active.
  if (state.roms && SystemRomType().isEmpty()) {
    types.push_back({.type = QString::fromLatin1(kOwnRomType),
                     .comment = QStringLiteral("Game Boy Advance ROM"),
                     .icon = {},
                     .glob = QStringLiteral("*.gba"),
                     .sub_class_of = {}});
  }
  if (types.empty()) {
    QFile::remove(PackagePath());
  } else {
    WriteIfChanged(PackagePath(), MimePackageXml(types));
  }
}

void AssociationModel::WriteIcons(const AssociationState& state) const {
  const auto place = [this](bool wanted, const QString& context, const QString& name) {
    const QString path = IconPath(context, name);
    if (!wanted) {
      QFile::remove(path);
      return;
    }
    QFile source(QStringLiteral(":/associate/") + name + QStringLiteral(".svg"));
    // If the built-in icon cannot be opened, any file already at the target stays as it is.
    if (source.open(QIODevice::ReadOnly)) WriteIfChanged(path, QString::fromUtf8(source.readAll()));
  };
  for (const ScriptKind& kind : kScriptKinds) {
    place(state.scripts, QStringLiteral("mimetypes"), IconName(kind.type));
  }
  // The program icon is shared by both kinds and goes away only when neither is wanted.
  place(state.scripts || state.roms, QStringLiteral("apps"), QString::fromLatin1(kAppIcon));
}

void AssociationModel::WriteDesktopEntry(const AssociationState& state,
                                         const QString& kept_default) const {
  // Without any type left the entry has no purpose, and Read then reports both states as off.
  if (!state.scripts && !state.roms) {
    QFile::remove(DesktopEntryPath());
    return;
  }
  DesktopEntry entry{.name = QString::fromLatin1(kProgramTitle),
                     .exec = DesktopExecValue(places_.program),
                     .icon = QString::fromLatin1(kAppIcon),
                     .mime_types = {},
                     .kept_default = kept_default};
  if (state.scripts) {
    for (const ScriptKind& kind : kScriptKinds) entry.mime_types << QString::fromLatin1(kind.type);
  }
  // The same RomType() is used here and in EditMimeApps, so the entry claims the type under which
  // mimeapps.list offers it.
  if (state.roms) entry.mime_types << RomType();
  WriteIfChanged(DesktopEntryPath(), DesktopEntryText(entry));
}

void AssociationModel::EditMimeApps(bool scripts_changed, bool roms_changed,
                                    const QString& kept_default) const {
  const QString path = MimeAppsPath();
  QFile file(path);
  // A list we cannot read is left alone rather than replaced by ours.
  if (file.exists() && !file.open(QIODevice::ReadOnly)) return;
  const QString before = file.isOpen() ? QString::fromUtf8(file.readAll()) : QString();
  file.close();
  const QString id = QString::fromLatin1(kDesktopId);
  QString text = before;
  if (scripts_changed) {
    for (const ScriptKind& kind : kScriptKinds) {
      // Other programs in the line are kept: "editor.desktop;" becomes
      // "korvex-files.desktop;editor.desktop;", and removal leaves "editor.desktop;" again. The
      // direction comes from boxes_, which equals the state Apply is writing.
      text = EditMimeAppsList(text, kDefaultApplications, QString::fromLatin1(kind.type), id,
                              boxes_.scripts ? ListEdit::kAddFirst : ListEdit::kRemove);
    }
  }
  if (roms_changed) {
    // Offered besides the ROM's own program, never in its place: where the
    // desktop chose that program itself, it is written down as the default.
    const QString type = RomType();
    text = EditMimeAppsList(text, kAddedAssociations, type, id,
                            boxes_.roms ? ListEdit::kAddLast : ListEdit::kRemove);
    if (!kept_default.isEmpty()) {
      if (boxes_.roms) {
        text =
            EditMimeAppsList(text, kDefaultApplications, type, kept_default, ListEdit::kAddFirst);
      } else if (MimeAppsIds(text, kDefaultApplications, type) == QStringList{kept_default}) {
        // Taken away only while it is still just what we wrote.
        text = EditMimeAppsList(text, kDefaultApplications, type, kept_default, ListEdit::kRemove);
      }
    }
  }
  if (text != before) WriteBytes(path, text.toUtf8());
}

void AssociationModel::RefreshCaches() const {
  // Runs after the files are written or deleted, so the caches also lose types that were just
  // removed. update-mime-database takes the mime folder and reads the packages folder inside it,
  // hence the check for that one.
  const QString mime = places_.data_home + QStringLiteral("/mime");
  if (QFileInfo::exists(mime + QStringLiteral("/packages"))) {
    RunTool(QStringLiteral("update-mime-database"), {mime});
  }
  const QString applications = places_.data_home + QStringLiteral("/applications");
  if (QFileInfo::exists(applications)) {
    RunTool(QStringLiteral("update-desktop-database"), {applications});
  }
}

QString AssociationMessage(const AssociationState& boxes, const QString& associated,
                           const QString& disassociated) {
  // Mixed states give two lines, such as "[IVC/IVH/IVT] " with the associated text and "[GBA] "
  // with the disassociated one.
  if (boxes.scripts && boxes.roms) return associated;
  if (!boxes.scripts && !boxes.roms) return disassociated;
  return QStringLiteral("[IVC/IVH/IVT] ") + (boxes.scripts ? associated : disassociated) +
         QStringLiteral("\n[GBA] ") + (boxes.roms ? associated : disassociated);
}

}  // namespace korvex
