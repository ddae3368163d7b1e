#pragma once

#include <QString>
#include <QStringList>

// The Associate dialog's behaviour: registering the program with the desktop's
// file types for the current user (shared MIME info, a desktop entry and
// mimeapps.list under the XDG base folders), reading that registration back,
// and taking away exactly what it added.
namespace korvex {

struct AssociationPlaces {
  QString data_home;               // $XDG_DATA_HOME
  QString config_home;             // $XDG_CONFIG_HOME
  QStringList system_data_dirs;    // $XDG_DATA_DIRS
  QStringList system_config_dirs;  // $XDG_CONFIG_DIRS
  QString program;                 // the executable the desktop entry starts

  // From the environment, with the base directory defaults; `program` is the
  // running executable.
  static AssociationPlaces FromEnvironment();
};

// The type names of the script kinds, in the user's language.
struct ScriptTypeNames {
  QString code;
  QString header;
  QString template_file;
};

struct AssociationState {
  bool scripts = false;  // .ivc, .ivh and .ivt open in Korvex
  bool roms = false;     // .gba files offer Korvex besides their own program
  bool operator==(const AssociationState&) const = default;
};

class AssociationModel {
 public:
  static constexpr char kDesktopId[] = "korvex-files.desktop";
  static constexpr char kCodeType[] = "text/x-ivrel-code";
  static constexpr char kHeaderType[] = "text/x-ivrel-header";
  static constexpr char kTemplateType[] = "text/x-ivrel-template";
  // Declared by us only where the system knows no type for *.gba.
  static constexpr char kOwnRomType[] = "application/x-gba-rom";

  AssociationModel(AssociationPlaces places, ScriptTypeNames names);
  const AssociationPlaces& Places() const { return places_; }

  // Reads the registration from the files and remembers it as the state at
  // opening; the boxes start from it.
  void Load();
  AssociationState Opened() const { return opened_; }
  AssociationState Read() const;

  AssociationState Boxes() const { return boxes_; }
  void SetScripts(bool on) { boxes_.scripts = on; }
  void SetRoms(bool on) { boxes_.roms = on; }

  // Writes what changed since opening (nothing for a box that kept its
  // state) and refreshes the desktop's caches. Failures are not reported:
  // the result follows the boxes.
  void Apply();

  // The MIME type of ROM files: the system's type for *.gba, else our own.
  QString RomType() const;
  // The type the system's MIME database gives *.gba files; empty when none.
  QString SystemRomType() const;
  // The program ROM files open with by the desktop's own choice, where no
  // mimeapps.list names their default and offering Korvex first would take
  // its place; empty otherwise.
  QString ImplicitRomDefault() const;

  QString PackagePath() const;
  QString DesktopEntryPath() const;
  QString MimeAppsPath() const;
  QString IconPath(const QString& context, const QString& name) const;

 private:
  void WritePackage(const AssociationState& state) const;
  void WriteDesktopEntry(const AssociationState& state, const QString& kept_default) const;
  void WriteIcons(const AssociationState& state) const;
  void EditMimeApps(bool scripts_changed, bool roms_changed, const QString& kept_default) const;
  // The mimeapps.list files, most important first.
  QStringList MimeAppsLists() const;
  void RefreshCaches() const;

  AssociationPlaces places_;
  ScriptTypeNames names_;
  AssociationState opened_;
  AssociationState boxes_;
};

// The information message after Apply: by the boxes' states.
QString AssociationMessage(const AssociationState& boxes, const QString& associated,
                           const QString& disassociated);

}  // namespace korvex
