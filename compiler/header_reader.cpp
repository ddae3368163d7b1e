#include "compiler/header_reader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "compiler/compile_context.h"
#include "compiler/line_preparation.h"
#include "core/error_numbers.h"

namespace korvex::compiler {
namespace fs = std::filesystem;
namespace {

bool IsRegularFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

std::string Lowered(std::string text) {
  LowerCase(text);
  return text;
}

// The file itself, or a file of its folder whose name differs only in case
// (include paths reach the reader lower-cased).
std::string FindFile(const fs::path& path) {
  if (IsRegularFile(path)) return path.string();
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  std::string wanted = Lowered(path.filename().string());
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return {};
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) return {};
    if (Lowered(it->path().filename().string()) == wanted && IsRegularFile(it->path()))
      return it->path().string();
  }
  return {};
}

}  // namespace

std::string ResolveHeaderPath(const std::string& path, const HeaderFolders& folders) {
  std::string normal = path;
  std::replace(normal.begin(), normal.end(), '\\', '/');
  if (normal.empty()) return {};
  fs::path header(normal);
  if (normal.find('/') == std::string::npos) {
    return FindFile(fs::path(folders.program_folder.empty() ? "." : folders.program_folder) /
                    header);
  }
  if (header.is_absolute()) return FindFile(header);
  for (const std::string* base : {&folders.script_folder, &folders.program_folder}) {
    if (base->empty()) continue;
    std::string found = FindFile(fs::path(*base) / header);
    if (!found.empty()) return found;
  }
  return FindFile(header);
}

void ReadHeader(SymbolTable& symbols, const std::string& path, const HeaderFolders& folders) {
  std::string normal = path;
  std::replace(normal.begin(), normal.end(), '\\', '/');
  std::string name = Lowered(normal.substr(normal.find_last_of('/') + 1));
  // A name already read is skipped before anything is looked up; a missing file
  // ends the compile, so marking it first costs nothing.
  if (!symbols.MarkHeaderRead(name)) return;
  std::string file = ResolveHeaderPath(path, folders);
  if (file.empty()) FailNumbered(kErrFileNotFound);
  std::ifstream in(file, std::ios::binary);
  if (!in) FailNumbered(kErrFileNotFound);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string_view> tokens;
  for (const std::string& line : PrepareLines(SplitSourceLines(text))) {
    if (line.empty()) continue;
    SplitTokens(line, tokens);
    if (tokens.size() < 3) continue;
    if (tokens[0] == "#define" || tokens[0] == "#const") {
      symbols.AddDefine(tokens[1], tokens[2]);
    } else if (tokens[0] == "#alias") {
      symbols.AddAlias(tokens[1], tokens[2]);
    }
  }
}

}  // namespace korvex::compiler
