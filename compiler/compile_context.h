#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "compiler/compiler.h"
#include "compiler/header_reader.h"
#include "compiler/symbol_table.h"
#include "core/command_database.h"
#include "core/rom_image.h"

// The state of one compile, shared by the statement handlers. Statement handlers
// (including directives added in files of their own) get a CompileContext and a
// Statement and report failures with the Fail... functions, which unwind to
// Compile() and become the result's message.
namespace korvex::compiler {

enum class Pass { kMeasure, kWrite };

// Which further line a type mismatch carries (set by the number reader).
enum class Marker { kNone, kMissingLabel, kMissingDefine };

// A prepared line split at every single space: tokens[0] is the keyword.
struct Statement {
  std::string_view line;
  std::vector<std::string_view> tokens;

  std::size_t ParamCount() const { return tokens.empty() ? 0 : tokens.size() - 1; }
  // Parameter i (from 1); error 9 when the statement has no such parameter.
  std::string_view Param(std::size_t i) const;
  bool HasParam(std::size_t i) const { return i < tokens.size(); }
};

struct DynamicBlock {
  std::string label;
  std::int64_t size = 0;
  std::uint32_t offset = 0;
};

struct TextEntry {
  std::string text;                 // as written (braille: upper-cased), for the log
  std::vector<std::uint8_t> bytes;  // encoded, ending in 0xFF
};

// Thrown inside a compile only; Compile() turns it into the result.
struct CompileFailure {
  int error_number = 0;  // 0: a worded message
  std::string message;   // worded message, its line number included
  Marker marker = Marker::kNone;
  bool plain = false;  // the message stands alone: no line, no file
  // The parameter the number reader failed on (a view into the dispatched line),
  // empty for other failures; a check uses it to place the problem.
  std::string_view token;
};

class CompileContext {
 public:
  CompileContext(RomImage rom, bool debug);

  RomImage rom;
  GameProfile profile;
  bool debug = false;
  Pass pass = Pass::kMeasure;
  int line = 0;  // current source line, from 1; 0 before the first
  int org_count = 0;
  bool autobank = true;
  std::uint8_t free_space_byte = 0xFF;
  bool stop = false;  // #break: the pass ends after this line

  std::optional<std::uint32_t> dynamic_start;
  std::vector<DynamicBlock> blocks;
  std::unordered_set<std::string> block_labels;
  int current_block = -1;  // -1: none
  int blocks_seen = 0;     // dynamic #org lines met in the current pass
  std::vector<std::pair<std::string, std::uint32_t>> label_table;  // sorted by label

  std::vector<TextEntry> texts;
  std::size_t texts_seen = 0;  // entries taken by the second pass

  SymbolTable symbols;
  HeaderFolders folders;
  SortedNameTable names;
  // The placed-block list as this compile leaves it; committed on success only.
  std::vector<PlacedBlock> placed_blocks;
  std::string placed_blocks_rom;

  bool log_enabled = true;
  std::string log;
  // A check: writes are bounds-checked and skipped, so nothing is held in memory,
  // and nothing is logged.
  bool dry_run = false;
  // A check: told of every definition a header adds.
  const HeaderListener* header_listener = nullptr;

  // Values a directive read in the first pass (without substitution), which its
  // second-pass log shows.
  void Remember(std::vector<std::uint32_t> values) { remembered_[line] = std::move(values); }
  std::uint32_t Recalled(std::size_t index) const;

  // Adds to the current dynamic block, if any (first pass).
  void Grow(std::int64_t bytes);
  bool InDynamicBlock() const { return current_block >= 0; }

  // First-pass checks shared by the statements.
  void RequireOrg() const;
  void CheckCount(const Statement& statement, std::size_t expected) const;
  void CheckAtLeastOne(const Statement& statement) const;
  // Error 63 unless size bytes fit at the current position.
  void CheckRoom(std::int64_t size) const;
  // Writes at the current position (the room must have been checked).
  void Write(const std::vector<std::uint8_t>& bytes);
  // Writes count free-space bytes at offset (the range must lie inside the ROM).
  void Erase(std::uint32_t offset, std::uint32_t count);

  // Log lines: "12 - text" and " > label 0xVALUE".
  void LogStatement(std::string_view text);
  void LogLine(std::string_view text);
  void LogValue(std::string_view label, std::uint32_t value);

 private:
  std::unordered_map<int, std::vector<std::uint32_t>> remembered_;
};

[[noreturn]] void FailNumbered(int error_number, Marker marker = Marker::kNone,
                               std::string_view token = {});
[[noreturn]] void FailMessage(std::string message);

// "Unknown keyword ..." and "Invalid keyword ..." for the current line.
[[noreturn]] void FailUnknownKeyword(const CompileContext& context, std::string_view keyword);
[[noreturn]] void FailInvalidKeyword(const CompileContext& context, std::string_view keyword);

// Appends value as width bytes, little-endian.
void AppendLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int width);

// Upper-case hexadecimal without leading zeros.
std::string Hex(std::uint32_t value);
// ASCII upper case of a lower-cased token, with the rewritten "&H" shown as "0x".
std::string ShownUpper(std::string_view text);
// The token with the rewritten "&H" shown as "0x" again.
std::string Shown(std::string_view text);

}  // namespace korvex::compiler
