#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "core/map_tables.h"

// What the Map Events window shows, without a display: the ROM's map tables,
// read once per file and length and kept until a compile may have moved them,
// the texts of banks, maps and events, and the filter.
namespace korvex {

class MapEventsModel {
 public:
  // Reads the map tables of the ROM at `rom_path`. False when the file cannot
  // be read or holds no map table; the tables are empty then.
  bool Load(const QString& rom_path);
  void Clear();
  const std::optional<maps::MapTables>& Tables() const { return tables_; }
  const QString& RomPath() const { return rom_path_; }

  static QString BankTitle(int bank);
  // "Pallet Town (bank 3, map 0)", or "Bank 3, Map 0" where the map has no name.
  static QString MapTitle(const maps::MapEntry& map);
  static QString EventTitle(const maps::MapEvent& event);
  // "Person 3 of Pallet Town (bank 3, map 0)", "Person 3 (bank 3, map 0)".
  static QString EventLabel(const maps::MapEntry& map, const maps::MapEvent& event);
  static QString PositionText(const maps::MapEvent& event);
  static QString ScriptText(const maps::MapEvent& event);

  // The filter matches a map by its title, an event by its title or its script
  // offset (with or without "0x", as a file offset or a ROM pointer).
  static bool MapMatches(const maps::MapEntry& map, const QString& filter);
  static bool EventMatches(const maps::MapEvent& event, const QString& filter);

  // The labels of the last compile ("@main"), for Set Script.
  void SetLabels(std::map<QString, std::uint32_t> labels) { labels_ = std::move(labels); }
  // Set Script's answer: a label of the last compile, or an offset (hexadecimal,
  // "0x" optional, a ROM pointer for its offset).
  std::optional<std::uint32_t> ScriptTarget(const QString& text) const;
  static QString PointerText(std::uint32_t offset);

 private:
  QString rom_path_;
  std::optional<maps::MapTables> tables_;
  std::map<QString, std::uint32_t> labels_;
};

// The offsets of the script's "#org" and "#seek" lines that name a number (as
// file offsets), for marking the events that point there.
std::set<std::uint32_t> OrgOffsetsOf(std::string_view script);

}  // namespace korvex
