#pragma once

#include <array>
#include <cstdint>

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

}  // namespace korvex::command_table
