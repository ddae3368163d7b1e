#include "core/map_tables.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/map_rom_builder.h"

namespace korvex::maps {
namespace {

using testing::MapRomBuilder;
using testing::MapSpec;
using testing::Ptr;
using testing::RomBuilder;
using testing::StoredText;

// One line per map and per event, so a whole listing compares at once.
std::string Dump(const MapTables& tables) {
  std::ostringstream out;
  for (const MapEntry& map : tables.maps) {
    out << map.bank << '.' << map.map << " region " << int(map.region_section) << '\n';
    for (const MapEvent& e : map.events) {
      out << "  " << EventKindName(e.kind) << ' ' << e.index << " (" << e.x << ',' << e.y << ")";
      if (e.kind != EventKind::kObject || e.type != 0) out << " type " << e.type;
      if (e.var) out << " var " << *e.var << " value " << *e.value;
      out << " script ";
      if (e.script) {
        out << std::hex << *e.script << std::dec;
      } else {
        out << "null";
      }
      out << '\n';
    }
    for (const Warp& w : map.warps) {
      out << "  warp " << w.index << " (" << w.x << ',' << w.y << ") to " << int(w.bank) << '.'
          << int(w.map) << '#' << int(w.warp) << '\n';
    }
  }
  return out.str();
}

// Two banks: a town with every kind of event, a house, and a second bank's
// single map. The groups table sits at an odd place, as in a hack.
constexpr std::uint32_t kTable = 0x5A3C;

std::vector<std::vector<MapSpec>> SampleBanks() {
  MapSpec town;
  town.region_section = 88;
  town.map_scripts = {{.type = 3, .script = Ptr(0x1000), .rows = {}},
                      {.type = 2, .rows = {{0x4050, 0, Ptr(0x1010)}, {0x4051, 2, Ptr(0x1020)}}},
                      {.type = 1, .script = 0, .rows = {}}};
  town.objects = {{.local_id = 1, .graphics = 5, .x = 3, .y = 4, .script = Ptr(0x1100)},
                  // A FireRed clone stands outside the map and keeps other data
                  // where a script would be.
                  {.local_id = 2, .graphics = 6, .kind = 1, .x = -3, .y = 7, .script = Ptr(0x1110)},
                  {.local_id = 3, .x = 9, .y = 9, .script = 0}};
  town.triggers = {{.x = 5, .y = 6, .var = 0x4001, .value = 1, .script = Ptr(0x1200)},
                   {.x = 1, .y = 1, .var = 3, .value = 0, .script = 0}};  // weather
  town.signs = {{.x = 2, .y = 2, .kind = 0, .script = Ptr(0x1300)},
                {.x = 4, .y = 2, .kind = 7, .script = 0x00120044}};  // hidden item
  town.warps = {{.x = 8, .y = 1, .warp = 0, .bank = 0, .map = 1}};
  MapSpec house;
  house.objects = {{.local_id = 1, .x = 2, .y = 3, .script = Ptr(0x1400)}};
  MapSpec cave;
  cave.signs = {{.x = 0, .y = 0, .kind = 8, .script = 5}};  // secret base
  return {{town, house}, {cave}};
}

RomBuilder SampleRom(std::string_view game) {
  RomBuilder rom(0x8000);
  rom.Game(game);
  MapRomBuilder(rom, 0x3000 + 4 * 3).Place(SampleBanks(), kTable);
  return rom;
}

std::string Expected(bool clones) {
  return std::string(
             "0.0 region 88\n"
             "  map_script 1 (0,0) type 3 script 1000\n"
             "  map_script 2 (0,0) type 2 var 16464 value 0 script 1010\n"
             "  map_script 3 (0,0) type 2 var 16465 value 2 script 1020\n"
             "  map_script 4 (0,0) type 1 script null\n"
             "  object 1 (3,4) script 1100\n") +
         (clones ? "  object 2 (-3,7) type 1 script null\n"
                 : "  object 2 (-3,7) type 1 script 1110\n") +
         "  object 3 (9,9) script null\n"
         "  trigger 1 (5,6) type 0 var 16385 value 1 script 1200\n"
         "  trigger 2 (1,1) type 0 var 3 value 0 script null\n"
         "  sign 1 (2,2) type 0 script 1300\n"
         "  sign 2 (4,2) type 7 script null\n"
         "  warp 1 (8,1) to 0.1#0\n"
         "0.1 region 0\n"
         "  object 1 (2,3) script 1400\n"
         "1.0 region 0\n"
         "  sign 1 (0,0) type 8 script null\n";
}

TEST(MapTables, EachFamilyIsFoundAtAnUnusualOffsetAndListedExactly) {
  const struct {
    std::string_view game;
    bool clones;
  } cases[] = {{"AXV", false}, {"AXP", false}, {"BPR", true}, {"BPG", true}, {"BPE", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.game);
    const RomImage rom = RomImage::FromBytes(SampleRom(c.game).Build());
    const auto tables = ReadMapTables(rom);
    ASSERT_TRUE(tables);
    EXPECT_EQ(tables->groups_offset, kTable);
    EXPECT_EQ(tables->bank_count, 2);
    EXPECT_EQ(Dump(*tables), Expected(c.clones));
    EXPECT_TRUE(tables->notes.empty());
  }
}

TEST(MapTables, EventsPointingToAnOffsetAreNamed) {
  const auto tables = ReadMapTables(RomImage::FromBytes(SampleRom("BPE").Build()));
  ASSERT_TRUE(tables);
  EXPECT_EQ(EventsPointingTo(*tables, 0x1400),
            std::vector<std::string>{"Person 1 (bank 0, map 1)"});
  EXPECT_EQ(EventsPointingTo(*tables, 0x1010),
            std::vector<std::string>{"Map script 2 (bank 0, map 0)"});
  EXPECT_TRUE(EventsPointingTo(*tables, 0x1400 + 1).empty());
}

TEST(MapTables, NoTableInAnEmptyOrRandomRom) {
  EXPECT_FALSE(ReadMapTables(RomImage::FromBytes(RomBuilder(0x4000).Game("BPR").Build())));
  std::vector<std::uint8_t> noise(0x10000);
  std::uint32_t state = 12345;
  for (auto& byte : noise) {
    state = state * 1103515245 + 12345;
    byte = static_cast<std::uint8_t>(state >> 16);
  }
  EXPECT_FALSE(ReadMapTables(RomImage::FromBytes(noise)));
}

// Stored names: "PLACE n" for section n, with two of the games' forms: a
// German name holding the end of its short form (FC 00), and an accent.
std::vector<std::vector<std::uint8_t>> SectionNames(int first, int count) {
  std::vector<std::vector<std::uint8_t>> names;
  for (int section = first; section < first + count; ++section) {
    if (section == 0) {
      auto name = StoredText(U"LAUBWECHSEL");
      name.insert(name.end(), {0xFC, 0x00});
      const auto rest = StoredText(U"FELD");
      name.insert(name.end(), rest.begin(), rest.end());
      names.push_back(name);
    } else {
      names.push_back(StoredText(section == 88 ? U"POKéMON TOWER" : U"PLACE " + [&] {
        std::u32string digits;
        for (const char c : std::to_string(section)) digits += static_cast<char32_t>(c);
        return digits;
      }()));
    }
  }
  return names;
}

TEST(MapTables, MapsAreNamedFromEachFamilysRegionNameTable) {
  const struct {
    std::string_view game;
    bool pointer_list;
    int first_section;
  } cases[] = {{"AXV", false, 0}, {"AXP", false, 0}, {"BPR", true, 0x58},
               {"BPG", true, 0x58}, {"BPE", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.game);
    RomBuilder rom = SampleRom(c.game);
    // The games' tables name more sections than their maps use.
    MapRomBuilder(rom, 0x6100).PlaceNames(c.pointer_list, SectionNames(c.first_section, 100),
                                          0x5D04);
    const auto tables = ReadMapTables(RomImage::FromBytes(rom.Build()));
    ASSERT_TRUE(tables);
    EXPECT_EQ(tables->names_offset, 0x5D04u);
    // Sections before a FireRed table's first are not named.
    const std::string first = c.first_section == 0 ? "LAUBWECHSELFELD" : "";
    EXPECT_EQ(FindMap(*tables, 0, 0)->name, "POKéMON TOWER");
    EXPECT_EQ(FindMap(*tables, 0, 1)->name, first);
    EXPECT_EQ(FindMap(*tables, 1, 0)->name, first);
    EXPECT_EQ(EventsPointingTo(*tables, 0x1100),
              std::vector<std::string>{"Person 1 of Pokémon Tower (bank 0, map 0)"});
  }
}

// A run of name entries longer than the table (what precedes it looks alike):
// the game's pointer to the table tells where it starts; without one the run's
// start is taken. A ROM of another game, or with no such table, has no names.
TEST(MapTables, TheGamesPointerPlacesANameTableInALongerRun) {
  RomBuilder rom = SampleRom("BPR");
  MapRomBuilder names(rom, 0x6000);
  names.PlaceNames(true, SectionNames(0x50, 20), 0x5D00);
  const auto read = [](const RomBuilder& image) {
    return ReadMapTables(RomImage::FromBytes(image.Build()));
  };
  EXPECT_EQ(read(rom)->names_offset, 0x5D00u);
  EXPECT_EQ(FindMap(*read(rom), 0, 0)->name, "PLACE 80");
  rom.Pointer(0x7F00, 0x5D20);  // the code's literal: the table starts at section 0x58
  EXPECT_EQ(read(rom)->names_offset, 0x5D20u);
  EXPECT_EQ(FindMap(*read(rom), 0, 0)->name, "POKéMON TOWER");

  rom.Game("XYZ");
  EXPECT_FALSE(read(rom)->names_offset);
  EXPECT_EQ(FindMap(*read(rom), 0, 0)->name, "");
  const auto unnamed = read(SampleRom("BPE"));
  EXPECT_FALSE(unnamed->names_offset);
  EXPECT_EQ(EventsPointingTo(*unnamed, 0x1100),
            std::vector<std::string>{"Person 1 (bank 0, map 0)"});
}

TEST(MapTables, StoredNamesAreWrittenAsPeopleWriteThem) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"PALLET TOWN", "Pallet Town"},     {"S.S. ANNE", "S.S. Anne"},
      {"MT. MOON", "Mt. Moon"},           {"POKéMON TOWER", "Pokémon Tower"},
      {"DIGLETT'S CAVE", "Diglett's Cave"}, {"ROUTE 21", "Route 21"},
      {"ÎLE DU CHÉNE", "Île Du Chéne"},   {"Pallet Town", "Pallet Town"},
      {"", ""}};
  for (const auto& [stored, shown] : cases) EXPECT_EQ(DisplayMapName(stored), shown) << stored;
  EXPECT_EQ(DisplayMapName("DIGLETT\u2019S CAVE"), "Diglett\u2019s Cave");
}

TEST(MapTables, TheLargerTableWinsAndAPointerToItBreaksATie) {
  RomBuilder rom(0x8000);
  rom.Game("BPE");
  MapRomBuilder(rom, 0x1000).Place({{MapSpec{}}}, 0x2000);  // a stray one-map table
  MapRomBuilder(rom, 0x3000).Place({{MapSpec{}, MapSpec{}}}, 0x4000);
  EXPECT_EQ(FindMapGroupsTable(RomImage::FromBytes(rom.Build())), 0x4000u);

  MapRomBuilder(rom, 0x5000).Place({{MapSpec{}, MapSpec{}}}, 0x6000);
  rom.Pointer(0x7000, 0x6000);  // the game's code loads the table from a literal
  EXPECT_EQ(FindMapGroupsTable(RomImage::FromBytes(rom.Build())), 0x6000u);
}

TEST(MapTables, ADamagedTableGivesAPartialListWithNotes) {
  RomBuilder rom(0x8000);
  rom.Game("BPR");
  MapSpec good;
  good.objects = {{.x = 1, .y = 1, .script = Ptr(0x100)}};
  MapSpec broken = good;
  broken.objects[0].script = 0x0A000000;  // not a ROM pointer
  broken.map_scripts = {{.type = 2, .rows = {{1, 1, Ptr(0x200)}}},
                        {.type = 9, .script = 0, .rows = {}}};
  MapRomBuilder builder(rom, 0x1000);
  const auto headers = builder.Place({{good, broken, good, good}, {good, good}, {good}}, 0x7000);
  const auto read = [&](std::uint32_t at) {
    const auto& b = rom.Build();
    return std::uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24);
  };
  // The last 256 bytes hold no zero, so nothing there ends a list.
  rom.Fill(0x7F00, 0x100, 0x11);
  // Map 0.2: its events lie past the end of the ROM.
  rom.Dword(headers[0][2] + 4, Ptr(0x7FFFF0));
  // Map 0.3: 255 objects, all but two past the end.
  const std::uint32_t events = read(headers[0][3] + 4) - Ptr(0);
  rom.Bytes(events, {255}).Pointer(events + 4, 0x8000 - 0x18 * 2);
  // Map 0.1: a map script table that never ends within the ROM.
  const std::uint32_t scripts = read(headers[0][1] + 8) - Ptr(0);
  rom.Pointer(scripts + 1, 0x7F00);
  // Bank 1's list starts with a pointer back to the groups table: a loop.
  rom.Pointer(read(0x7004) - Ptr(0), 0x7000);

  const auto tables = ReadMapTables(RomImage::FromBytes(rom.Build()));
  ASSERT_TRUE(tables);
  ASSERT_EQ(tables->groups_offset, 0x7000u);
  std::ostringstream listed;
  for (const MapEntry& map : tables->maps) {
    listed << map.bank << '.' << map.map << ':' << map.events.size() << ' ';
  }
  // 0.1 keeps its object (with no script) and the 32 rows that fit before the end.
  EXPECT_EQ(listed.str(), "0.0:1 0.1:33 0.3:2 1.1:1 2.0:1 ");
  std::string notes;
  for (const auto& note : tables->notes) notes += note + '\n';
  EXPECT_NE(notes.find("bank 0 map 1: object script pointer 0xA000000 is not in the ROM"),
            std::string::npos)
      << notes;
  EXPECT_NE(notes.find("bank 0 map 1: a map script table runs past the end of the ROM"),
            std::string::npos)
      << notes;
  EXPECT_NE(notes.find("bank 0 map 1: map script type 9"), std::string::npos) << notes;
  EXPECT_NE(notes.find("bank 0 map 2: the header at 0x"), std::string::npos) << notes;
  EXPECT_NE(notes.find("bank 1 map 0: the header at 0x7000 is not a map header"), std::string::npos)
      << notes;
  EXPECT_NE(notes.find("bank 0 map 3: 255 objects run past the end of the ROM; 2 read"),
            std::string::npos)
      << notes;
}

TEST(MapTables, SetEventScriptWritesFourBytesOrRefuses) {
  RomImage rom = RomImage::FromBytes(SampleRom("BPR").Build());
  const auto tables = ReadMapTables(rom);
  ASSERT_TRUE(tables);
  const MapEntry& town = *FindMap(*tables, 0, 0);
  std::string error;
  // A clone's and a hidden item's fields hold other data.
  EXPECT_FALSE(SetEventScript(rom, *FindEvent(town, EventKind::kObject, 2), 0x100, &error));
  EXPECT_EQ(error, "Person 2 holds no script field");
  EXPECT_FALSE(SetEventScript(rom, *FindEvent(town, EventKind::kSign, 2), 0x100, &error));
  const MapEvent* sign = FindEvent(town, EventKind::kSign, 1);
  ASSERT_TRUE(sign);
  EXPECT_FALSE(SetEventScript(rom, *sign, 0x8000, &error));
  EXPECT_EQ(error, "the offset 0x8000 lies outside the ROM");
  EXPECT_FALSE(rom.IsDirty());
  ASSERT_TRUE(SetEventScript(rom, *sign, 0x7654, &error));
  EXPECT_EQ(rom.ChangedRanges(),
            (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{sign->field, sign->field + 4}}));
  const auto again = ReadMapTablesAt(rom, tables->groups_offset);
  EXPECT_EQ(FindEvent(*FindMap(again, 0, 0), EventKind::kSign, 1)->script, 0x7654u);
}

// The search also lists every aligned word holding a given value, reading an
// unchanged file image from the file in pieces: words at piece boundaries and at
// the very end are found as in the bytes, and unsaved changes count.
TEST(FindMapGroupsTable, ListsTheWordsHoldingAValue) {
  RomBuilder rom(0x100044, 0);  // more than a few pieces, not a whole number of them
  rom.Game("BPR");
  MapRomBuilder(rom, 0x3000 + 4 * 3).Place(SampleBanks(), kTable);
  for (const std::uint32_t at : {0x3FFFCu, 0x40000u, 0x7FFC0u, 0xC0000u, 0x100040u}) {
    rom.Pointer(at, 0x1100);
  }
  rom.Pointer(0x50002, 0x1100);  // not aligned: not a word of its own
  const std::vector<std::uint8_t>& bytes = rom.Build();
  std::vector<std::uint32_t> expected;
  for (std::uint32_t at = 0; at + 4 <= bytes.size(); at += 4) {
    if (bytes[at] == 0x00 && bytes[at + 1] == 0x11 && bytes[at + 2] == 0 && bytes[at + 3] == 0x08)
      expected.push_back(at);
  }
  ASSERT_EQ(expected.size(), 6u);  // the person's script field too

  testing::TempDir dir;
  auto image = RomImage::Open(rom.WriteTo(dir / "rom.gba").string(), nullptr, false);
  ASSERT_TRUE(image);
  std::vector<std::uint32_t> words;
  EXPECT_EQ(FindMapGroupsTable(*image, Ptr(0x1100), words), kTable);
  EXPECT_EQ(words, expected);

  const std::uint8_t pointer[4] = {0x00, 0x11, 0x00, 0x08};
  ASSERT_EQ(image->WriteAt(0x80000, pointer), 0);
  words.clear();
  EXPECT_EQ(FindMapGroupsTable(*image, Ptr(0x1100), words), kTable);
  expected.insert(expected.begin() + 4, 0x80000);
  EXPECT_EQ(words, expected);
}

// The file is read in pieces of 256 KiB: a table whose first word ends one
// piece is still seen as a run of pointers, and beats a smaller one elsewhere.
TEST(FindMapGroupsTable, FindsATableAcrossTwoPiecesOfTheFile) {
  RomBuilder rom(0x80000, 0);
  rom.Game("BPR");
  MapRomBuilder(rom, 0x1000).Place({{MapSpec{}}, {MapSpec{}}}, 0x2000);
  MapRomBuilder(rom, 0x3000).Place(SampleBanks(), 0x3FFFC);
  EXPECT_EQ(FindMapGroupsTable(RomImage::FromBytes(rom.Build())), 0x3FFFCu);

  testing::TempDir dir;
  const auto image = RomImage::Open(rom.WriteTo(dir / "rom.gba").string(), nullptr, false);
  ASSERT_TRUE(image);
  EXPECT_EQ(FindMapGroupsTable(*image), 0x3FFFCu);
}

}  // namespace
}  // namespace korvex::maps
