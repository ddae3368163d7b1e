#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/game.h"

// The decompilation projects' names for what our decompiler reads: the event
// script macro of each opcode with its argument form, the special names, the
// movement macros and the text charmap, per game. Tabulated in our own form from
// their macro and charmap files; flow facts stay in the command table.
namespace korvex::pret {

// Each game is a bit of its own, so one row of a table can hold for several.
enum class Game { kRubySapphire = 1, kFireRedLeafGreen = 2, kEmerald = 4 };
inline constexpr int kRs = 1, kFrlg = 2, kEm = 4, kAll = 7;
inline constexpr int Bit(Game game) {
  return static_cast<int>(game);
}

// The game whose names a ROM's game code calls for; nothing for an unknown code.
std::optional<Game> GameOfCode(std::string_view game_code);

// A macro's arguments, one letter each, in the order the macro takes them and
// lays out their bytes:
//   b  a byte            h  a halfword          w  a word (a pointer or a number)
//   M  a map, written as group << 8 | number, laid out as the group byte, then the number byte
//   S  a special by name (a halfword)
//   z  a zero byte the macro writes itself      Z  a zero word the macro writes itself
//   T  trainerbattle's pointers, as many as its kind takes (TrainerBattlePointers)
struct Macro {
  std::string_view name;
  std::string_view args;
};

// The macro of an opcode in a game, or nothing where the projects have none.
std::optional<Macro> CommandMacro(Game game, std::uint8_t opcode);
// Bytes a form lays out after the opcode, T counted as none.
int FormSize(std::string_view args);
// How many pointers trainerbattle's macro writes for a battle kind.
int TrainerBattlePointers(Game game, std::uint8_t kind);

// The name "special NAME" takes for a special number, or empty where the
// number has no name the projects' macro can reach.
std::string_view SpecialName(Game game, std::uint16_t number);
// The number of a special's name, for reading an export back.
std::optional<std::uint16_t> SpecialNumber(Game game, std::string_view name);

// The movement macro of a step (step_end for 0xFE), or empty.
std::string_view MovementMacro(Game game, std::uint8_t step);
std::optional<std::uint8_t> MovementStep(Game game, std::string_view name);

// "0x0A, 0xFF": bytes as the projects' ".byte" lines and braces write them.
std::string HexBytes(std::span<const std::uint8_t> bytes);

}  // namespace korvex::pret
