#pragma once

#include <QString>
#include <optional>

// The program's command line: a script path, or a ROM path optionally followed
// by a space and a hexadecimal offset to decompile.
namespace korvex {

// Without a "." nothing (nullopt); a bare file name gets the current folder in
// front (doubled separators reduced to one); double quotes are removed.
std::optional<QString> NormalizeCommandLine(const QString& text, const QString& current_folder);

struct CommandLineTarget {
  enum class Kind { kNone, kRom, kScript } kind = Kind::kNone;
  QString path;
  QString offset;  // hexadecimal, non-zero; empty when there is nothing to decompile
};

// What a normalized command line asks for.
CommandLineTarget ParseCommandLine(const QString& normalized);

}  // namespace korvex
