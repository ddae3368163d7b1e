#pragma once

// Lays out the games' map tables in a RomBuilder image: per map a layout, the
// events and their arrays, the map scripts and their tables, the header; then
// each bank's list of headers and the map groups table. Script fields are given
// as the 32-bit value stored, so tests can store nulls and broken pointers.
#include <cstdint>
#include <vector>

#include "core/rom_image.h"
#include "core/text_codec.h"
#include "support/rom_builder.h"

namespace korvex::testing {

// The stored pointer to a file offset.
inline std::uint32_t Ptr(std::uint32_t offset) {
  return OffsetToPointer(offset);
}

// A text as the game stores it, without its end marker.
inline std::vector<std::uint8_t> StoredText(std::u32string_view text) {
  std::vector<std::uint8_t> bytes(text.size() * 4 + 4);
  bytes.resize(EncodeText(text, bytes).written);
  return bytes;
}

struct ObjectSpec {
  std::uint8_t local_id = 1, graphics = 0, kind = 0;
  std::int16_t x = 0, y = 0;
  std::uint32_t script = 0;
};
struct TriggerSpec {
  std::int16_t x = 0, y = 0;
  std::uint16_t var = 0, value = 0;
  std::uint32_t script = 0;
};
struct SignSpec {
  std::int16_t x = 0, y = 0;
  std::uint8_t kind = 0;
  std::uint32_t script = 0;
};
struct WarpSpec {
  std::int16_t x = 0, y = 0;
  std::uint8_t warp = 0, bank = 0, map = 0;
};
struct TableRowSpec {
  std::uint16_t var = 0, value = 0;
  std::uint32_t script = 0;
};
struct MapScriptSpec {
  std::uint8_t type = 1;
  std::uint32_t script = 0;        // types other than 2 and 4
  std::vector<TableRowSpec> rows;  // types 2 and 4
};
struct MapSpec {
  std::vector<MapScriptSpec> map_scripts;
  std::vector<ObjectSpec> objects;
  std::vector<TriggerSpec> triggers;
  std::vector<SignSpec> signs;
  std::vector<WarpSpec> warps;
  std::uint8_t region_section = 0;
};

class MapRomBuilder {
 public:
  // Places data upwards from `cursor` (kept 4-aligned).
  MapRomBuilder(RomBuilder& rom, std::uint32_t cursor) : rom_(rom), cursor_(cursor) {}

  // Lays out the banks and writes the groups table at `table`; returns the
  // offsets of the map headers, bank by bank.
  std::vector<std::vector<std::uint32_t>> Place(const std::vector<std::vector<MapSpec>>& banks,
                                                std::uint32_t table) {
    std::vector<std::vector<std::uint32_t>> headers;
    for (const auto& bank : banks) {
      auto& offsets = headers.emplace_back();
      for (const MapSpec& map : bank) offsets.push_back(PlaceMap(map));
    }
    for (std::size_t bank = 0; bank < banks.size(); ++bank) {
      const std::uint32_t list = Take(4 * static_cast<std::uint32_t>(headers[bank].size()));
      for (std::size_t i = 0; i < headers[bank].size(); ++i) {
        rom_.Pointer(list + 4 * i, headers[bank][i]);
      }
      rom_.Pointer(table + 4 * bank, list);
    }
    return headers;
  }

  std::uint32_t Cursor() const { return cursor_; }

  // Writes a region-map name table at `table` in the form of the game family:
  // FireRed/LeafGreen a list of pointers to names, the others a place on the
  // region map and a pointer per entry. Names are stored bytes without their
  // end marker, placed from the cursor.
  void PlaceNames(bool pointer_list, const std::vector<std::vector<std::uint8_t>>& names,
                  std::uint32_t table) {
    const std::uint32_t stride = pointer_list ? 4 : 8;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::uint32_t text = Take(static_cast<std::uint32_t>(names[i].size()) + 1);
      rom_.Bytes(text, names[i]).Bytes(text + names[i].size(), {0xFF});
      const std::uint32_t entry = table + stride * static_cast<std::uint32_t>(i);
      if (!pointer_list) {
        rom_.Bytes(entry, {static_cast<std::uint8_t>(i % 28), static_cast<std::uint8_t>(i % 15),
                           1, 1});
      }
      rom_.Pointer(entry + stride - 4, text);
    }
  }

 private:
  std::uint32_t Take(std::uint32_t size) {
    const std::uint32_t at = cursor_;
    cursor_ += (size + 3) & ~3u;
    return at;
  }

  std::uint32_t PlaceMap(const MapSpec& map) {
    const std::uint32_t layout = Take(0x18);
    rom_.Fill(layout, 0x18, 0).Dword(layout, 20).Dword(layout + 4, 15);

    std::uint32_t scripts = 0;
    if (!map.map_scripts.empty()) {
      std::vector<std::uint32_t> tables;
      for (const MapScriptSpec& entry : map.map_scripts) {
        if (entry.type != 2 && entry.type != 4) {
          tables.push_back(0);
          continue;
        }
        const auto rows = static_cast<std::uint32_t>(entry.rows.size());
        const std::uint32_t at = Take(8 * rows + 2);
        for (std::uint32_t i = 0; i < rows; ++i) {
          rom_.Word(at + 8 * i, entry.rows[i].var)
              .Word(at + 8 * i + 2, entry.rows[i].value)
              .Dword(at + 8 * i + 4, entry.rows[i].script);
        }
        rom_.Word(at + 8 * rows, 0);
        tables.push_back(at);
      }
      scripts = Take(5 * static_cast<std::uint32_t>(map.map_scripts.size()) + 1);
      for (std::size_t i = 0; i < map.map_scripts.size(); ++i) {
        const auto& entry = map.map_scripts[i];
        const std::uint32_t at = scripts + 5 * static_cast<std::uint32_t>(i);
        rom_.Bytes(at, {entry.type});
        rom_.Dword(at + 1, tables[i] != 0 ? Ptr(tables[i]) : entry.script);
      }
      rom_.Bytes(scripts + 5 * map.map_scripts.size(), {0});
    }

    const std::uint32_t objects = PlaceArray(map.objects, 0x18, [&](std::uint32_t at, auto& o) {
      rom_.Bytes(at, {o.local_id, o.graphics, o.kind}).Dword(at + 0x10, o.script);
      Position(at + 4, o.x, o.y);
    });
    const std::uint32_t warps = PlaceArray(map.warps, 8, [&](std::uint32_t at, auto& w) {
      Position(at, w.x, w.y).Bytes(at + 4, {0, w.warp, w.map, w.bank});
    });
    const std::uint32_t triggers = PlaceArray(map.triggers, 0x10, [&](std::uint32_t at, auto& t) {
      Position(at, t.x, t.y).Word(at + 6, t.var).Word(at + 8, t.value).Dword(at + 12, t.script);
    });
    const std::uint32_t signs = PlaceArray(map.signs, 0x0C, [&](std::uint32_t at, auto& s) {
      Position(at, s.x, s.y).Bytes(at + 5, {s.kind}).Dword(at + 8, s.script);
    });

    const std::uint32_t events = Take(0x14);
    rom_.Bytes(events, {static_cast<std::uint8_t>(map.objects.size()),
                        static_cast<std::uint8_t>(map.warps.size()),
                        static_cast<std::uint8_t>(map.triggers.size()),
                        static_cast<std::uint8_t>(map.signs.size())});
    rom_.Pointer(events + 4, objects).Pointer(events + 8, warps);
    rom_.Pointer(events + 12, triggers).Pointer(events + 16, signs);

    const std::uint32_t header = Take(0x1C);
    rom_.Fill(header, 0x1C, 0).Pointer(header, layout).Pointer(header + 4, events);
    if (scripts != 0) rom_.Pointer(header + 8, scripts);
    rom_.Bytes(header + 0x14, {map.region_section});
    return header;
  }

  // Zeroed entries of `size` bytes, each filled in by write(offset, item).
  template <typename T, typename Write>
  std::uint32_t PlaceArray(const std::vector<T>& items, std::uint32_t size, Write write) {
    const std::uint32_t start = Take(size * static_cast<std::uint32_t>(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) {
      const std::uint32_t at = start + size * static_cast<std::uint32_t>(i);
      rom_.Fill(at, size, 0);
      write(at, items[i]);
    }
    return start;
  }

  RomBuilder& Position(std::uint32_t at, std::int16_t x, std::int16_t y) {
    return rom_.Word(at, static_cast<std::uint16_t>(x)).Word(at + 2, static_cast<std::uint16_t>(y));
  }

  RomBuilder& rom_;
  std::uint32_t cursor_;
};

}  // namespace korvex::testing
