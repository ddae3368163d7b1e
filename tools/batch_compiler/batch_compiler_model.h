#pragma once

#include <QString>
#include <QStringList>
#include <array>

#include "compiler/compiler.h"

class QDir;

// What the Batch Compiler window knows without widgets: which files of a folder
// it lists, the settings it keeps, and the compile request of each ticked script.
// The compiles themselves are the compiler's, exactly as korvex-cli runs them.
namespace korvex {

class IniFile;

// The four standard headers, in the order a batch reads them.
enum class StdHeader { kStd, kItems, kPoke, kAttacks };
inline constexpr int kStdHeaderCount = 4;
// "std.ivh", "stditems.ivh", "stdpoke.ivh", "stdattacks.ivh".
QString StdHeaderFile(StdHeader header);
// True for the four standard header names in any case ("STD.IVH").
bool IsStdHeaderName(const QString& file_name);

// The script list: every *.ivc file of the folder, sorted.
QStringList ListScripts(const QString& folder);
// The header list: every *.ivh file of the folder but the standard headers, sorted.
QStringList ListHeaders(const QString& folder);

// Section `Batch` of Settings.ini.
struct BatchSettings {
  QString last_file;  // the ROM
  QString file_path;  // the script folder
  std::array<bool, kStdHeaderCount> include = {true, false, false, false};

  static BatchSettings Read(const IniFile& file, const QString& program_folder);
  bool Write(IniFile& file) const;
};

// One batch: what the user ticked when Compile was pressed.
struct BatchJob {
  QString rom_path;
  QString folder;
  QStringList scripts;  // ticked script names, in list order
  QStringList headers;  // ticked header names, in list order
  std::array<bool, kStdHeaderCount> include = {true, false, false, false};
  QString program_folder;  // where the standard headers live
  bool log_enabled = true;

  // Every script gets the same headers: the ticked standard ones (std.ivh
  // first, read by the compiler itself), then the ticked headers of the folder.
  CompileRequest RequestFor(const QString& script_name) const;
  QString ScriptPath(const QString& script_name) const;
};

// Paths as the libraries take them (UTF-8 on Linux).
std::string ToLibraryPath(const QString& path);

}  // namespace korvex
