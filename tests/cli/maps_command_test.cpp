// korvex-cli maps, maps set and refs, run as a real process on synthetic ROMs.
#include <gtest/gtest.h>

#include "support/map_rom_builder.h"
#include "support/run_program.h"

namespace korvex {
namespace {

using testing::MapRomBuilder;
using testing::MapSpec;
using testing::Ptr;
using testing::ReadFileBytes;
using testing::RomBuilder;
using testing::RunProgram;
using testing::TempDir;

// Everything SampleRom writes lies at a fixed offset in one 0x8000-byte image: the scripts here,
// map data from 0x2000, names at 0x6E00, this table at 0x6F10 and a loose word at 0x7000. Moving
// one must not make it overlap another. The expected output below repeats several of these
// offsets.
constexpr std::uint32_t kTable = 0x6F10;
constexpr std::uint32_t kScript = 0x1000;  // call 0x1100; end
constexpr std::uint32_t kCalled = 0x1100;

// One FireRed map with a name: a map script table row, a person, a clone, a
// weather trigger and a hidden item; a second map whose person's script is the
// called one.
RomBuilder SampleRom() {
  RomBuilder rom(0x8000);
  rom.Game("BPR");
  // The opcode takes one byte and its pointer the next four, 0x1001 to 0x1004, so the ending 0x02
  // goes to 0x1005. That is why the refs test expects the pointer at 0x1001, an odd address that a
  // search of aligned words alone would miss.
  rom.Bytes(kScript, {0x04}).Pointer(kScript + 1, kCalled).Bytes(kScript + 5, {0x02});
  rom.Bytes(kCalled, {0x02});
  MapSpec town;
  town.region_section = 0x59;
  town.map_scripts = {{.type = 4, .script = 0, .rows = {{0x4010, 1, Ptr(kScript)}}}};
  // Person 2 covers the edge cases: a negative x, which must come out as -2, and a script of 0,
  // which is listed as null or "-" and which maps set refuses to fill.
  town.objects = {{.local_id = 1, .graphics = 7, .x = 5, .y = 6, .script = Ptr(kScript)},
                  {.local_id = 2, .graphics = 8, .kind = 1, .x = -2, .y = 3, .script = 0}};
  town.triggers = {{.x = 1, .y = 2, .var = 4, .value = 0, .script = 0}};
  // This sign's value is no ROM pointer. It is therefore listed without a script, and maps set
  // must refuse sign 1 instead of overwriting the value.
  town.signs = {{.x = 7, .y = 8, .kind = 7, .script = 0x01020304}};
  MapSpec house;
  house.objects = {{.local_id = 1, .x = 1, .y = 1, .script = Ptr(kCalled)}};
  // The builder writes into rom itself, which is why rom and not the builder is returned at the
  // end.
  MapRomBuilder builder(rom, 0x2000);
  // One bank with two maps, so the town is 0.0 and the house is 0.1 in every command below.
  builder.Place({{town, house}}, kTable);
  // The region-map names from section 0x58; the house has no name.
  builder.PlaceNames(true,
                     {testing::StoredText(U"ROUTE 21"), testing::StoredText(U"POKéMON TOWER"),
                      testing::StoredText(U"S.S. ANNE")},
                     0x6E00);
  // Neither an event nor a script command owns this word, so refs can report it only as a raw
  // word.
  rom.Pointer(0x7000, kCalled);  // some table of the game's code
  return rom;
}

TEST(CliMaps, JsonListsEveryMapInTheDocumentedShape) {
  TempDir dir;
  const auto rom = SampleRom().WriteTo(dir / "rom.gba").string();
  const auto result = RunProgram(KORVEX_CLI, {"maps", "--format", "json", rom});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // The members after "warps" are extras; the test keeps to the published part.
  const std::string town = result.out.substr(0, result.out.find(",\"warps\""));
  // JSON numbers are decimal: variable 0x4010 is 16400 and script 0x1000 is 4096. Indexes count
  // from 1.
  EXPECT_EQ(town,
            "[{\"bank\":0,\"map\":0,"
            "\"map_scripts\":[{\"type\":4,\"var\":16400,\"value\":1,\"script\":4096}],"
            "\"objects\":[{\"index\":1,\"x\":5,\"y\":6,\"script\":4096,\"local_id\":1,"
            "\"graphics\":7,\"kind\":0},"
            "{\"index\":2,\"x\":-2,\"y\":3,\"script\":null,\"local_id\":2,\"graphics\":8,"
            "\"kind\":1}],"
            "\"triggers\":[{\"index\":1,\"x\":1,\"y\":2,\"var\":4,\"value\":0,\"script\":null}],"
            "\"signs\":[{\"index\":1,\"x\":7,\"y\":8,\"kind\":7,\"script\":null}]");
  // The name as stored; none for a map whose section has none.
  EXPECT_NE(result.out.find("\"region_section\":89,\"name\":\"POKéMON TOWER\"}"),
            std::string::npos)
      << result.out;
  // The house leaves its region section at 0, below the first named section 0x58, so the name is
  // null, not an empty string.
  EXPECT_NE(result.out.find("\"region_section\":0,\"name\":null}"), std::string::npos);
  EXPECT_NE(result.out.find("{\"bank\":0,\"map\":1,\"map_scripts\":[],\"objects\":[{\"index\":1,"
                            "\"x\":1,\"y\":1,\"script\":4352,"),
            std::string::npos)
      << result.out;
}

TEST(CliMaps, TsvIsOneEventALine) {
  TempDir dir;
  const auto rom = SampleRom().WriteTo(dir / "rom.gba").string();
  const auto result = RunProgram(KORVEX_CLI, {"maps", rom});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  // Unlike the JSON, this table gives variables, values and scripts in hexadecimal, marks a
  // missing field with "-" and prints the name in title case instead of as stored.
  EXPECT_EQ(result.out,
            "map\tkind\tindex\tx\ty\ttype\tvar\tvalue\tscript\tname\n"
            "0.0\tmap_script\t1\t-\t-\t4\t0x4010\t0x1\t0x1000\tPokémon Tower\n"
            "0.0\tobject\t1\t5\t6\t0\t-\t-\t0x1000\tPokémon Tower\n"
            "0.0\tobject\t2\t-2\t3\t1\t-\t-\t-\tPokémon Tower\n"
            "0.0\ttrigger\t1\t1\t2\t-\t0x4\t0x0\t-\tPokémon Tower\n"
            "0.0\tsign\t1\t7\t8\t7\t-\t-\t-\tPokémon Tower\n"
            "0.1\tobject\t1\t1\t1\t0\t-\t-\t0x1100\t-\n");
}

TEST(CliRefs, FindsAnEventACommandAndARawWord) {
  TempDir dir;
  const auto rom = SampleRom().WriteTo(dir / "rom.gba").string();
  auto result = RunProgram(KORVEX_CLI, {"refs", rom, "0x1100"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  // The pointer's own offset depends on how the builder lays out the map, so only the start of
  // this line is compared. The rest of the output is compared whole, which also fixes the order:
  // events, then commands, then raw words.
  const std::string house_person = "0.1 object 1 (pointer at ";
  ASSERT_EQ(result.out.substr(0, house_person.size()), house_person) << result.out;
  EXPECT_EQ(result.out.substr(result.out.find('\n') + 1),
            "command call at 0x1000 in script 0x1000 (pointer at 0x1001)\n"
            "raw word (pointer at 0x7000)\n");

  // The town's person and the map script row point to the caller.
  result = RunProgram(KORVEX_CLI, {"refs", rom, "1000"});
  EXPECT_NE(result.out.find("0.0 map_script 1 (pointer at "), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("0.0 object 1 (pointer at "), std::string::npos) << result.out;

  // Without map tables only raw words are searched.
  const auto bare = RomBuilder(0x2000).Pointer(0x1F00, 0x44).WriteTo(dir / "bare.gba").string();
  // Missing map tables are only a remark on stderr here: the search still runs and the exit code
  // stays 0, whereas maps itself fails on such a ROM.
  result = RunProgram(KORVEX_CLI, {"refs", bare, "44"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "raw word (pointer at 0x1F00)\n");
  EXPECT_NE(result.err.find("no map table found"), std::string::npos);
}

TEST(CliMapsSet, ChangesExactlyFourBytes) {
  TempDir dir;
  const auto path = SampleRom().WriteTo(dir / "rom.gba");
  const auto before = ReadFileBytes(path);
  auto result =
      RunProgram(KORVEX_CLI, {"maps", "set", path.string(), "0.1", "object", "1", "7654"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  // The command takes file offsets but shows stored pointers, which are the offset plus 0x8000000:
  // 0x1100 appears as 0x8001100.
  EXPECT_EQ(result.out, "0.1 object 1: 0x8001100 -> 0x8007654\n");
  const auto after = ReadFileBytes(path);
  // The loop below indexes both buffers by the size of the second, so unequal sizes have to stop
  // the test here.
  ASSERT_EQ(after.size(), before.size());
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (after[i] != before[i]) changed.push_back(i);
  }
  // 00 11 00 08 -> 54 76 00 08: all changes lie in the one field.
  ASSERT_FALSE(changed.empty());
  // Only the two low bytes differ between the old and new pointer, so the first change is the
  // start of the field and the four bytes read from there are the whole pointer.
  EXPECT_LT(changed.back(), changed.front() + 4);
  EXPECT_EQ(std::vector<std::uint8_t>(after.begin() + changed[0], after.begin() + changed[0] + 4),
            (std::vector<std::uint8_t>{0x54, 0x76, 0x00, 0x08}));
}

TEST(CliMapsSet, RefusesWithoutWriting) {
  TempDir dir;
  const auto path = SampleRom().WriteTo(dir / "rom.gba");
  const auto bare = RomBuilder(0x2000).WriteTo(dir / "bare.gba").string();
  const auto before = ReadFileBytes(path);
  const std::string rom = path.string();
  // Exit code 2 means the command line itself is malformed. Exit code 1 means it was understood
  // but the ROM or file cannot satisfy it, such as offset 0x8000, the first one past the end of
  // this 0x8000-byte ROM.
  const struct {
    std::vector<std::string> args;
    int exit_code;
    std::string message;
  } cases[] = {
      {{"maps", "set", rom, "0.1", "object", "2", "100"}, 1, "map 0.1 has no object 2"},
      {{"maps", "set", rom, "4.0", "object", "1", "100"}, 1, "map 4.0 does not exist"},
      {{"maps", "set", rom, "0.0", "object", "2", "100"}, 1, "Person 2 holds no script field"},
      {{"maps", "set", rom, "0.0", "sign", "1", "100"}, 1, "Sign 1 holds no script field"},
      {{"maps", "set", rom, "0.0", "object", "1", "8000"}, 1, "0x8000 lies outside the ROM"},
      {{"maps", "set", rom, "0", "object", "1", "100"}, 2, "BANK.MAP must be"},
      {{"maps", "set", rom, "0.0", "person", "1", "100"}, 2, "KIND must be"},
      {{"maps", "set", rom, "0.0", "object", "0", "100"}, 2, "INDEX must be"},
      {{"maps", "set", rom, "0.0", "object", "1", "xyz"}, 2, "OFFSET must be"},
      {{"maps", "set", rom, "0.0", "object", "1"}, 2, "are needed"},
      {{"maps", "--format", "xml", rom}, 2, "--format must be json or tsv"},
      {{"maps"}, 2, "a ROM is needed"},
      {{"maps", bare}, 1, "no map table found in " + bare},
      {{"maps", (dir / "none.gba").string()}, 1, "there is no file"},
      {{"refs", rom}, 2, "ROM and OFFSET are needed"},
  };
  for (const auto& c : cases) {
    const auto result = RunProgram(KORVEX_CLI, c.args);
    EXPECT_EQ(result.exit_code, c.exit_code) << ::testing::PrintToString(c.args) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }
  // One comparison after the loop is enough, since all the refused edits aim at this same file.
  EXPECT_EQ(ReadFileBytes(path), before);
}

}  // namespace
}  // namespace korvex
