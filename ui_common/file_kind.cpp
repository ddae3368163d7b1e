/*
 * Sorts paths by extension and splits them into folder and name, with both "/" and "\\" as
 * separators on every platform.
 */
#include "ui_common/file_kind.h"

#include <QFile>

#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

namespace {
qsizetype LastSeparator(const QString& path) {
  return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
}
}  // namespace

QString FileKind(const QString& path) {
  const qsizetype dot = path.lastIndexOf(u'.');
  // A dot inside a folder name is no extension: in "a.b/c" the dot is at 1 and the separator at 3,
  // so the kind is empty.
  if (dot < 0 || LastSeparator(path) > dot) return {};
  return path.mid(dot + 1).toLower();
}

bool IsScriptKind(const QString& kind) {
  return kind == u"ivc" || kind == u"ivh" || kind == u"ivt";
}

bool IsRomPath(const QString& path) {
  return !path.isEmpty() && IsRomKind(FileKind(path));
}

bool IsRomKind(const QString& kind) {
  return kind == u"gba";
}

QString FileNameOf(const QString& path) {
  return path.mid(LastSeparator(path) + 1);
}

QString FolderOf(const QString& path) {
  // Without a separator the index is -1, so 0 characters are taken here and FileNameOf returns the
  // whole path.
  return path.left(LastSeparator(path) + 1);
}

std::string LocalPath(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

void MakeOwnerWritable(const QString& path) {
  QFile file(path);
  // Adds the one permission and keeps the others.
  if (!(file.permissions() & QFileDevice::WriteOwner))
    file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
}

QStringList OpenFileFilters() {
  return {Txt(txt::kAllSupportedFiles), Txt(txt::kScriptFiles), Txt(txt::kRomFiles)};
}

}  // namespace korvex
