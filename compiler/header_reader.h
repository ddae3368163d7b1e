#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "compiler/symbol_table.h"

// Header files (.ivh): "#define"/"#const" and "#alias" lines read into the symbol
// tables. Each file name is read at most once per compile.
namespace korvex::compiler {

struct HeaderFolders {
  std::string script_folder;   // relative paths with a folder resolve here first
  std::string program_folder;  // then here; bare file names only here
};

// One definition line of a header, for a check's symbol list.
struct HeaderDefinition {
  const std::string& file;  // the file read
  int line = 0;             // from 1
  int column = 0;           // from 1, of the name
  std::string_view name;    // as written (#define: the name; #alias: the word replaced)
  std::string_view value;   // as written (#define: the value; #alias: the replacement)
  bool alias = false;
};
using HeaderListener = std::function<void(const HeaderDefinition&)>;

// Reads the header at path ("/" and "\" both separate folders). Fails with error 53
// when there is no such file. A listener hears of every definition line.
void ReadHeader(SymbolTable& symbols, const std::string& path, const HeaderFolders& folders,
                const HeaderListener* listener = nullptr);

// The existing file a header path names, or "" (exposed for tests and tools).
std::string ResolveHeaderPath(const std::string& path, const HeaderFolders& folders);

}  // namespace korvex::compiler
