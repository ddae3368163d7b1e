#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/rom_image.h"

// The games' own map tables: the map groups table (a list of banks, each a list
// of map headers), and per map its events and map scripts. The table is found by
// its structure, not at a fixed offset, because hacks move and grow it. Damaged
// entries are noted and skipped, never followed outside the ROM.
namespace korvex::maps {

// What points at a script from a map. Map script entries count one per row of a
// type 2 or 4 table.
enum class EventKind { kMapScript, kObject, kTrigger, kSign };

// "map_script", "object", "trigger", "sign": the words of korvex-cli and JSON.
std::string_view EventKindName(EventKind kind);
std::optional<EventKind> EventKindByName(std::string_view name);

struct MapEvent {
  EventKind kind = EventKind::kObject;
  int index = 0;  // from 1, in table order within its kind
  std::int16_t x = 0, y = 0;
  // Map scripts: the type (1 to 7). Signs: the kind as stored. Objects: the
  // object kind (1 is a clone in FireRed/LeafGreen).
  int type = 0;
  // Triggers and map script table rows: the variable and value as stored.
  std::optional<std::uint16_t> var, value;
  std::uint8_t local_id = 0, graphics = 0;  // objects
  std::uint32_t field = 0;                  // file offset of the 4-byte script field
  std::optional<std::uint32_t> script;      // file offset, none where the field holds no script
  // False where the field holds other data (a clone, a hidden item, a secret
  // base): no script may be written there.
  bool scriptable = true;
};

struct Warp {
  int index = 0;
  std::int16_t x = 0, y = 0;
  std::uint8_t warp = 0, bank = 0, map = 0;  // the destination
};

struct MapEntry {
  int bank = 0, map = 0;
  std::uint32_t header = 0;  // file offset of the map header
  std::uint8_t region_section = 0;
  // The name of its region-map section as the game stores it (UTF-8, upper
  // case in the western games); empty where the name table was not found.
  std::string name;
  std::vector<MapEvent> events;  // map scripts, objects, triggers, signs in that order
  std::vector<Warp> warps;
};

struct MapTables {
  std::uint32_t groups_offset = 0;  // file offset of the map groups table
  int bank_count = 0;
  std::vector<MapEntry> maps;
  std::vector<std::string> notes;  // what was damaged and skipped
  // File offset of the region-map name table, where one was found.
  std::optional<std::uint32_t> names_offset;
};

// Finds and reads the map groups table and the maps' names; nullopt when the
// ROM has no map table.
std::optional<MapTables> ReadMapTables(const RomImage& rom);
// Reads the table at a known offset (as found before), without the names.
MapTables ReadMapTablesAt(const RomImage& rom, std::uint32_t groups_offset);
// Finds the game's table of region-map names by its structure and names each
// map after its region section. Maps of sections the table does not cover, and
// all maps of a ROM whose table is not found, keep an empty name.
void ReadMapNames(const RomImage& rom, MapTables& tables);
// A stored name as people write it: "PALLET TOWN" gives "Pallet Town",
// "S.S. ANNE" stays as it is but for "Anne".
std::string DisplayMapName(std::string_view name);
// The offset of the best-scoring candidate for the map groups table.
std::optional<std::uint32_t> FindMapGroupsTable(const RomImage& rom);
// The same, also listing in `equal_words` the offset of every aligned word that
// holds `word`, in file order: the search reads every word anyway, and a second
// pass over a large ROM would cost as much again.
std::optional<std::uint32_t> FindMapGroupsTable(const RomImage& rom, std::uint32_t word,
                                                std::vector<std::uint32_t>& equal_words);

const MapEntry* FindMap(const MapTables& tables, int bank, int map);
const MapEvent* FindEvent(const MapEntry& map, EventKind kind, int index);

// Points the event's script field at the script at `offset` in the image (not
// saved). False with a message when the offset lies outside the ROM or the
// event's field holds no script.
bool SetEventScript(RomImage& rom, const MapEvent& event, std::uint32_t offset, std::string* error);

// "Person 3", "Trigger 1", "Sign 2", "Map script 1".
std::string EventTitle(const MapEvent& event);
// "Person 3 of Pallet Town (bank 3, map 0)" ("Person 3 (bank 3, map 0)" for a
// map without a name) for every event whose script is at `offset`.
std::vector<std::string> EventsPointingTo(const MapTables& tables, std::uint32_t offset);

}  // namespace korvex::maps
