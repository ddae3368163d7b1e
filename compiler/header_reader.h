#pragma once

#include <string>

#include "compiler/symbol_table.h"

// Header files (.ivh): "#define"/"#const" and "#alias" lines read into the symbol
// tables. Each file name is read at most once per compile.
namespace korvex::compiler {

struct HeaderFolders {
  std::string script_folder;   // relative paths with a folder resolve here first
  std::string program_folder;  // then here; bare file names only here
};

// Reads the header at path ("/" and "\" both separate folders). Fails with error 53
// when there is no such file.
void ReadHeader(SymbolTable& symbols, const std::string& path, const HeaderFolders& folders);

// The existing file a header path names, or "" (exposed for tests and tools).
std::string ResolveHeaderPath(const std::string& path, const HeaderFolders& folders);

}  // namespace korvex::compiler
