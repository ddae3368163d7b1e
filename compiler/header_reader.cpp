/*
 * Finds header files on disk and feeds their definitions into the symbol table. ReadHeader skips
 * names it has already read, resolves the path, opens the file, then prepares and splits its lines
 * and adds each #define, #const or #alias. With a listener it also keeps the unprepared lines, so
 * that each definition can be reported with its original spelling and column. Other lines are
 * passed over without an error.
 */
#include "compiler/header_reader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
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
  // The overload with an error code turns a file system error into "not a regular file" instead of
  // an exception.
  return fs::is_regular_file(path, error);
}

std::string Lowered(std::string text) {
  LowerCase(text);
  return text;
}

// The file itself, or a file of its folder whose name differs only in case
// (include paths reach the reader lower-cased).
std::string FindFile(const fs::path& path) {
  // An exact match wins before the folder is listed. If several names differ only in case, the
  // first one the directory iterator yields is taken.
  if (IsRegularFile(path)) return path.string();
  fs::path folder = path.parent_path();
  // A bare file name has no parent folder, so the current folder is listed for it.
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
  // Both separators become "/" because "\" is an ordinary file name character outside Windows.
  std::replace(normal.begin(), normal.end(), '\\', '/');
  if (normal.empty()) return {};
  fs::path header(normal);
  if (normal.find('/') == std::string::npos) {
    return FindFile(fs::path(folders.program_folder.empty() ? "." : folders.program_folder) /
                    header);
  }
  if (header.is_absolute()) return FindFile(header);
  // "inc/a.ivh" is looked for under the script folder, then under the program folder, and at last
  // relative to the current folder. An empty base is skipped.
  for (const std::string* base : {&folders.script_folder, &folders.program_folder}) {
    if (base->empty()) continue;
    std::string found = FindFile(fs::path(*base) / header);
    if (!found.empty()) return found;
  }
  return FindFile(header);
}

namespace {

// A definition's words as the file has them.
void Tell(const HeaderListener& listener, const std::string& file, int line_number,
          std::string_view raw, std::size_t shift, std::string_view prepared,
          std::span<const std::string_view> tokens, bool alias) {
  // Each token must be a view into prepared, as its distance from the start of that line gives its
  // position. Adding shift, the number of characters dropped in front, finds the same word in the
  // raw line. If the raw line is too short for that, the prepared spelling is used.
  auto written = [&](std::string_view token) {
    std::size_t at = shift + static_cast<std::size_t>(token.data() - prepared.data());
    return at + token.size() <= raw.size() ? raw.substr(at, token.size()) : token;
  };
  // An #alias line has the replacement first and the word replaced second, the reverse of a
  // #define.
  std::string_view name = alias ? tokens[2] : tokens[1];
  std::string_view value = alias ? tokens[1] : tokens[2];
  // For "#define foo 5" indented by two characters, the name is at 8 in the prepared line, so the
  // column is 8 + 2 + 1 = 11.
  int column =
      static_cast<int>(shift + static_cast<std::size_t>(name.data() - prepared.data())) + 1;
  listener({file, line_number, column, written(name), written(value), alias});
}

}  // namespace

void ReadHeader(SymbolTable& symbols, const std::string& path, const HeaderFolders& folders,
                const HeaderListener* listener) {
  std::string normal = path;
  std::replace(normal.begin(), normal.end(), '\\', '/');
  // Only the last path component is the key, so headers of the same name in different folders
  // count as one. Without a "/" the search yields npos, and adding 1 wraps to 0, which keeps the
  // whole name.
  std::string name = Lowered(normal.substr(normal.find_last_of('/') + 1));
  // A name already read is skipped before anything is looked up. A name that
  // failed does not count as read: a check goes on past the failure, and a later
  // include may find the file by another path.
  if (symbols.HeaderRead(name)) return;
  std::string file = ResolveHeaderPath(path, folders);
  if (file.empty()) FailNumbered(kErrFileNotFound);
  std::ifstream in(file, std::ios::binary);
  if (!in) FailNumbered(kErrFileNotFound);
  symbols.MarkHeaderRead(name);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string_view> tokens;
  std::vector<std::string> source = SplitSourceLines(text);
  std::vector<std::string> raw;
  // Copied before source is moved into PrepareLines, and only when a listener will need it.
  if (listener != nullptr) raw = source;
  std::vector<std::size_t> starts;
  std::vector<std::string> lines =
      PrepareLines(std::move(source), listener != nullptr ? &starts : nullptr);
  // One index serves lines, raw and starts, so PrepareLines has to keep one entry per source line,
  // empty ones included.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty()) continue;
    SplitTokens(line, tokens);
    // A definition needs its keyword and two words; anything after the third token is ignored.
    if (tokens.size() < 3) continue;
    bool alias = tokens[0] == "#alias";
    if (tokens[0] == "#define" || tokens[0] == "#const") {
      symbols.AddDefine(tokens[1], tokens[2]);
    } else if (alias) {
      symbols.AddAlias(tokens[1], tokens[2]);
    } else {
      continue;
    }
    if (listener != nullptr)
      Tell(*listener, file, static_cast<int>(i) + 1, raw[i], starts[i], line, tokens, alias);
  }
}

}  // namespace korvex::compiler
