#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The table of the script language's 227 native commands, opcodes 0x00 to 0xE2.
// Built once from the embedded table and never changed afterwards.
namespace korvex {

enum class ParamType : std::uint8_t { kByte = 0, kWord = 1, kDword = 2, kPointer = 3 };

// Bytes a parameter of this type takes in the bytecode (1, 2, 4 or 4).
int ParamWidth(ParamType type);
// "byte", "word", "dword" or "pointer".
std::string_view ParamTypeName(ParamType type);

struct ParamSlot {
  ParamType type = ParamType::kByte;
  std::string description;  // Windows-1252 bytes
};

struct CommandRecord {
  std::uint8_t opcode = 0;
  std::uint8_t total_size = 1;   // opcode byte included
  std::uint8_t param_count = 0;  // only the first param_count slots describe parameters
  std::string name;              // lower-case, as in the database (0x5C is "trainerbattle")
  std::string description;       // Windows-1252 bytes, may hold CR LF
  std::array<ParamSlot, 6> params;
};

class CommandDatabase {
 public:
  static constexpr int kCommandCount = 227;
  static constexpr int kLastOpcode = 0xE2;

  // The one table of the program, loaded on first use.
  static const CommandDatabase& Instance();

  // opcode must be 0x00..0xE2 (std::out_of_range otherwise).
  const CommandRecord& Record(int opcode) const;
  // The record of an opcode, or nullptr outside 0x00..0xE2.
  const CommandRecord* Find(int opcode) const;
  // The record whose database name is exactly name (0x5C is "trainerbattle"),
  // or nullptr.
  const CommandRecord* FindByName(std::string_view name) const;
  std::span<const CommandRecord> Records() const { return records_; }

  // The embedded table in its resource layout (227 command records, then 227 x 6
  // parameter records), byte for byte.
  std::vector<std::uint8_t> ResourceBytes() const;

  // Builds the table from the resource layout; false on a malformed resource.
  static bool Parse(std::span<const std::uint8_t> resource, std::vector<CommandRecord>& out);

 private:
  CommandDatabase();
  std::vector<CommandRecord> records_;
};

// The sorted name table the compiler builds at the start of every compile:
// database names with 0x5C renamed "trnbattle", sorted by ordinal comparison,
// looked up by exact, case-sensitive binary search.
class SortedNameTable {
 public:
  explicit SortedNameTable(const CommandDatabase& db = CommandDatabase::Instance());
  // The opcode of a keyword, or -1.
  int OpcodeByName(std::string_view keyword) const;

 private:
  std::vector<std::pair<std::string, int>> entries_;
};

// Highest opcode a game accepts: 0xC5 for Ruby/Sapphire ("AXV", "AXP"),
// 0xD4 for FireRed/LeafGreen ("BPR", "BPG"), 0xE2 for anything else.
int HighestOpcodeForGame(std::string_view game_code);

}  // namespace korvex
