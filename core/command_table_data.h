#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/command_database.h"

// The built-in command table as compile-time data; CommandDatabase turns it
// into records once. Only command_database.cpp and the table itself use this.
namespace korvex::command_table {

struct ParamEntry {
  ParamType type = ParamType::kByte;
  const char* description = "";  // Windows-1252 bytes
};

struct CommandEntry {
  std::uint8_t opcode;
  std::uint8_t total_size;
  std::uint8_t param_count;
  const char* name;
  const char* description;  // Windows-1252 bytes, may hold CR LF
  // Slots past param_count may carry leftover data; no user reads them.
  std::array<ParamEntry, 6> params;
};

extern const std::array<CommandEntry, CommandDatabase::kCommandCount> kEntries;

// The facts of the commands that do more than go on to the next command, each
// checked against the games' own command tables and handlers. Commands not
// listed go on, point to nothing in particular and read as the table says.
struct FactEntry {
  std::uint8_t opcode;
  CommandFacts facts;
};

extern const std::span<const FactEntry> kFacts;

}  // namespace korvex::command_table
