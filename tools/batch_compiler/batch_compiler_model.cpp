/*
 * Lists a folder's script and header files, reads and writes the Batch section of the settings,
 * and turns a BatchJob into a CompileRequest for a given script. The standard headers are handled
 * by index: file names, settings keys and include flags share the order of StdHeader. ListHeaders
 * leaves them out because they have flags of their own and are looked up in the program folder,
 * not the script folder.
 */
#include "tools/batch_compiler/batch_compiler_model.h"

#include <QDir>
#include <QFile>

#include "ui_common/ini_file.h"

namespace korvex {

namespace {

constexpr const char* kStdFiles[kStdHeaderCount] = {"std.ivh", "stditems.ivh", "stdpoke.ivh",
                                                    "stdattacks.ivh"};
constexpr const char* kIncludeKeys[kStdHeaderCount] = {"STD", "STDItems", "STDPoke", "STDAttacks"};
const QString kSection = QStringLiteral("Batch");

QStringList FilesOf(const QString& folder, const QString& extension) {
  // A QDir built from an empty path stands for the current directory, whose files must not turn up
  // in the lists.
  if (folder.isEmpty()) return {};
  QDir dir(folder);
  QStringList names;
  // The extension is matched without regard to case, as on the desktops
  // where the scripts were first written.
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::NoSort)) {
    // The size test drops a file named just ".ivc", while "A.IVC" is kept.
    if (name.endsWith(extension, Qt::CaseInsensitive) && name.size() > extension.size())
      names << name;
  }
  names.sort(Qt::CaseInsensitive);
  return names;
}

}  // namespace

QString StdHeaderFile(StdHeader header) {
  return QString::fromLatin1(kStdFiles[static_cast<int>(header)]);
}

bool IsStdHeaderName(const QString& file_name) {
  for (const char* name : kStdFiles) {
    if (file_name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

QStringList ListScripts(const QString& folder) {
  return FilesOf(folder, QStringLiteral(".ivc"));
}

QStringList ListHeaders(const QString& folder) {
  QStringList names = FilesOf(folder, QStringLiteral(".ivh"));
  names.removeIf([](const QString& name) { return IsStdHeaderName(name); });
  return names;
}

BatchSettings BatchSettings::Read(const IniFile& file, const QString& program_folder) {
  BatchSettings s;
  s.last_file = file.Read(kSection, QStringLiteral("LastFile"), QString());
  s.file_path = file.Read(kSection, QStringLiteral("FilePath"), QString());
  if (s.file_path.isEmpty()) s.file_path = program_folder;
  for (int i = 0; i < kStdHeaderCount; ++i) {
    // A missing key counts as 1 for std.ivh and 0 for the others; any nonzero number ticks the
    // header.
    s.include[i] =
        file.ReadNumber(kSection, QString::fromLatin1(kIncludeKeys[i]), i == 0 ? 1 : 0) != 0;
  }
  return s;
}

bool BatchSettings::Write(IniFile& file) const {
  // Setting values in the loaded document keeps the file's other sections, which storing a fresh
  // one would lose.
  IniDocument doc = file.Load();
  doc.SetValue(kSection, QStringLiteral("LastFile"), last_file);
  doc.SetValue(kSection, QStringLiteral("FilePath"), file_path);
  for (int i = 0; i < kStdHeaderCount; ++i) {
    doc.SetValue(kSection, QString::fromLatin1(kIncludeKeys[i]),
                 include[i] ? QStringLiteral("1") : QStringLiteral("0"));
  }
  return file.Store(doc);
}

std::string ToLibraryPath(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

QString BatchJob::ScriptPath(const QString& script_name) const {
  return QDir(folder).filePath(script_name);
}

CompileRequest BatchJob::RequestFor(const QString& script_name) const {
  CompileRequest request;
  request.rom_path = ToLibraryPath(rom_path);
  request.script_path = ToLibraryPath(ScriptPath(script_name));
  request.batch = true;
  request.log_enabled = log_enabled;
  request.program_folder = ToLibraryPath(program_folder);
  request.read_std_header = include[static_cast<int>(StdHeader::kStd)];
  const QDir data(program_folder);
  // The loop starts at 1 because std.ivh travels as read_std_header. With include {true, false,
  // true, false} and the ticked header "a.ivh", extra_headers holds stdpoke.ivh from the program
  // folder, then a.ivh from the script folder.
  for (int i = 1; i < kStdHeaderCount; ++i) {
    if (include[i])
      request.extra_headers.push_back(
          ToLibraryPath(data.filePath(StdHeaderFile(static_cast<StdHeader>(i)))));
  }
  const QDir dir(folder);
  for (const QString& header : headers)
    request.extra_headers.push_back(ToLibraryPath(dir.filePath(header)));
  return request;
}

}  // namespace korvex
