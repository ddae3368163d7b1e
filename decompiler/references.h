#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/map_tables.h"
#include "core/rom_image.h"

// What points to an offset: map events and map scripts, commands of the scripts
// reachable from the map tables, and any other aligned word holding the pointer.
namespace korvex {

struct Reference {
  enum class Kind { kEvent, kCommand, kRaw };
  Kind kind = Kind::kRaw;
  std::uint32_t field = 0;  // offset of the four pointer bytes
  // kEvent
  int bank = 0, map = 0;
  maps::EventKind event_kind = maps::EventKind::kObject;
  int index = 0;
  // kCommand
  std::uint32_t script = 0, command = 0;
  std::uint8_t opcode = 0;
};

// Events first (map order), then commands (walk order), then raw words (file
// order). `tables` may be null when the ROM has none.
std::vector<Reference> FindReferences(const RomImage& rom, const maps::MapTables* tables,
                                      std::uint32_t offset);

// What "refs" finds: the map tables (none when the ROM has no map table found)
// and the references as FindReferences lists them.
struct ReferenceSearch {
  std::optional<maps::MapTables> tables;
  std::vector<Reference> references;
};

// Finds the map tables and the references in one pass over the ROM's words
// instead of two: the same result as ReadMapTables and then FindReferences.
ReferenceSearch SearchReferences(const RomImage& rom, std::uint32_t offset);

// One line for people: "3.0 object 2", "command call at 0x1236 in script
// 0x1200", "raw word at 0x7000"; each ends with where the pointer is stored.
std::string ReferenceText(const Reference& reference);

}  // namespace korvex
