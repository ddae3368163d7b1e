#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The texts of a desktop's file associations (shared MIME info, desktop
// entries, mimeapps.list), built and read as pure functions so that the files
// can be checked without touching the user's own.
namespace korvex {

struct MimeTypeDeclaration {
  QString type;          // "text/x-ivrel-code"
  QString comment;       // the type name the file manager shows
  QString icon;          // icon theme name, empty for the theme's default
  QString glob;          // "*.ivc"
  QString sub_class_of;  // empty when none
};

// A shared-MIME-info package declaring the given types.
QString MimePackageXml(const std::vector<MimeTypeDeclaration>& types);

// The Exec value of a desktop entry that opens one file with `program`:
// the path quoted and escaped as desktop entries require, then "%f".
QString DesktopExecValue(const QString& program);
// The program a desktop entry's Exec value starts (its first argument,
// unquoted and unescaped); empty when the value cannot be parsed.
QString DesktopExecProgram(const QString& exec_value);

struct DesktopEntry {
  QString name;
  QString exec;  // as DesktopExecValue makes it
  QString icon;
  QStringList mime_types;
  // The ROM default that Apply wrote down so that offering Korvex would not
  // take its place; removal takes it away again.
  QString kept_default;
};
inline constexpr char kKeptDefaultKey[] = "X-Korvex-Kept-Default";
QString DesktopEntryText(const DesktopEntry& entry);
// The raw value of `key` in the [Desktop Entry] group; empty when missing.
QString DesktopEntryValue(const QString& text, const QString& key);

// mimeapps.list groups.
inline constexpr char kDefaultApplications[] = "Default Applications";
inline constexpr char kAddedAssociations[] = "Added Associations";
inline constexpr char kMimeCache[] = "MIME Cache";  // mimeinfo.cache

enum class ListEdit {
  kAddFirst,  // ours becomes the preferred entry
  kAddLast,   // ours is offered after whatever the user has
  kRemove,
};
// `text` with `desktop_id` added to or removed from the list of `mime_type`
// in `group`. Every other line stays as it is; a list left empty loses its
// line; a missing group or key is added.
QString EditMimeAppsList(const QString& text, const QString& group, const QString& mime_type,
                         const QString& desktop_id, ListEdit edit);
// The desktop ids listed for `mime_type` in `group`, in order.
QStringList MimeAppsIds(const QString& text, const QString& group, const QString& mime_type);

// The MIME type a globs2 file gives files matching `glob` ("*.gba"), the one
// of highest weight; empty when none.
QString MimeTypeForGlob(const QString& globs2_text, const QString& glob);

}  // namespace korvex
