#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/game.h"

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

// What the pointer parameters of a command point to.
enum class PointerTarget : std::uint8_t {
  kAny,  // an address of any kind; not followed
  kScript,
  kString,
  kBraille,
  kMovement,
  kMart,
  kNativeCode,  // a function of the game's own code; read as a plain number
};

// How one game's interpreter treats a command where it departs from the table.
struct GameReading {
  std::uint8_t size = 0;  // bytes the game reads, opcode included; 0: as the table says
  bool nop = false;       // the game's handler does nothing and reads no parameter
  std::string_view how;   // the game's reading in words ("without parameters")

  bool Departs() const { return size != 0 || nop || !how.empty(); }
};

// What each command does in the games, beyond its bytes.
struct CommandFacts {
  bool ends_flow = false;  // the script does not go on after it, in every game
  PointerTarget target = PointerTarget::kAny;
  // Ruby/Sapphire, FireRed/LeafGreen, Emerald.
  std::array<GameReading, 3> games{};
  // What the games do where the name says otherwise ("sets the trainer's flag").
  std::string_view effect;
  // A further game note for the cards.
  std::string_view note;

  // The reading of a game family; an unknown family departs from nothing.
  const GameReading& In(GameFamily family) const;
};

struct CommandRecord {
  std::uint8_t opcode = 0;
  std::uint8_t total_size = 1;   // opcode byte included
  std::uint8_t param_count = 0;  // only the first param_count slots describe parameters
  std::string name;              // lower-case, as in the database (0x5C is "trainerbattle")
  std::string description;       // Windows-1252 bytes, may hold CR LF
  std::array<ParamSlot, 6> params;
  // From the built-in table only; the resource layout does not carry them.
  CommandFacts facts;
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
  // Every keyword with its opcode, in the table's order.
  const std::vector<std::pair<std::string, int>>& Entries() const { return entries_; }

 private:
  std::vector<std::pair<std::string, int>> entries_;
};

// Highest opcode a game accepts: 0xC5 for Ruby/Sapphire ("AXV", "AXP"),
// 0xD4 for FireRed/LeafGreen ("BPR", "BPG"), 0xE2 for anything else.
int HighestOpcodeForGame(std::string_view game_code);

// "Ruby and Sapphire", "FireRed and LeafGreen", "Emerald".
std::string_view FamilyTitles(GameFamily family);

// The game notes of a command's card, one sentence each (ASCII): what the games
// do where the name says otherwise, how each game family departs from the
// table, and any further note.
std::vector<std::string> GameNotes(const CommandRecord& record);

}  // namespace korvex
