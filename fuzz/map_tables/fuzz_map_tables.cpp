// The map tables reader on arbitrary ROM bytes: never crashes or hangs, every
// listed field and script lies inside the ROM, numbering stays within the
// games' bytes, setting a script changes exactly that field, and the reference
// searches agree with the listing and with each other.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/map_tables.h"
#include "decompiler/references.h"
#include "fuzz/fuzz_support.h"

using korvex::fuzz::Check;
using korvex::fuzz::kGames;
namespace maps = korvex::maps;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::vector<std::uint8_t> bytes(data + 1, data + size);
  const char* game = kGames[data[0] & 0x03];
  if (bytes.size() > 0xAF && game[0] != '\0') {
    for (int i = 0; i < 3; ++i) bytes[0xAC + i] = static_cast<std::uint8_t>(game[i]);
  }
  const korvex::RomImage rom = korvex::RomImage::FromBytes(bytes);
  const auto tables = maps::ReadMapTables(rom);
  if (!tables) return 0;
  Check(tables->bank_count >= 1 && tables->bank_count <= 256);
  const maps::MapEvent* first = nullptr;
  for (const maps::MapEntry& map : tables->maps) {
    Check(map.bank < tables->bank_count && map.map < 256);
    Check(map.header + 0x1C <= rom.Length());
    for (const maps::MapEvent& event : map.events) {
      Check(event.field + 4 <= rom.Length());
      Check(!event.script || *event.script < rom.Length());
      Check(event.scriptable || !event.script);
      if (first == nullptr && event.scriptable) first = &event;
    }
  }
  if (first == nullptr) return 0;

  korvex::RomImage changed = korvex::RomImage::FromBytes(bytes);
  const std::uint32_t target = rom.Length() - 1;
  Check(maps::SetEventScript(changed, *first, target, nullptr));
  Check(changed.ChangedRanges().size() == 1 &&
        changed.ChangedRanges()[0] ==
            std::pair<std::uint32_t, std::uint32_t>{first->field, first->field + 4});

  if (!first->script) return 0;
  const auto references = korvex::FindReferences(rom, &*tables, *first->script);
  Check(std::any_of(references.begin(), references.end(), [&](const korvex::Reference& r) {
    return r.kind == korvex::Reference::Kind::kEvent && r.field == first->field;
  }));
  // The one-pass search finds the same, in the same order.
  const korvex::ReferenceSearch search = korvex::SearchReferences(rom, *first->script);
  Check(search.tables && search.tables->groups_offset == tables->groups_offset);
  Check(search.references.size() == references.size());
  for (std::size_t i = 0; i < references.size(); ++i) {
    Check(search.references[i].kind == references[i].kind &&
          search.references[i].field == references[i].field);
  }
  return 0;
}
