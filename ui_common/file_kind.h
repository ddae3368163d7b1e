#pragma once

#include <QString>
#include <QStringList>
#include <string>

// How the editor tells files apart: by the extension after the last "." of a
// path, lower-cased, provided no path separator follows that ".".
namespace korvex {

QString FileKind(const QString& path);
bool IsScriptKind(const QString& kind);  // "ivc", "ivh", "ivt"
bool IsRomKind(const QString& kind);     // "gba"
// A non-empty path whose kind is a ROM.
bool IsRomPath(const QString& path);
// The part of a path after its last separator.
QString FileNameOf(const QString& path);
// The folder part of a path including its final separator ("" without one).
QString FolderOf(const QString& path);
// A path as the libraries take it: in the file system's own encoding.
std::string LocalPath(const QString& path);
// A ROM opened for compiling loses its read-only attribute, as a compile
// would have to write it anyway.
void MakeOwnerWritable(const QString& path);
// The file types of the open-file dialogs: all supported files, script files, ROMs.
QStringList OpenFileFilters();

}  // namespace korvex
