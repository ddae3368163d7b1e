#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/compile_fixture.h"

namespace korvex::testing {
namespace {

using Range = std::pair<std::uint32_t, std::uint32_t>;  // [begin, end)

// The runs of bytes that differ between two images of the same length.
std::vector<Range> ChangedRanges(const std::vector<std::uint8_t>& before,
                                 const std::vector<std::uint8_t>& after) {
  std::vector<Range> ranges;
  for (std::uint32_t i = 0; i < before.size() && i < after.size(); ++i) {
    if (before[i] == after[i]) continue;
    if (!ranges.empty() && ranges.back().second == i) {
      ranges.back().second = i + 1;
    } else {
      ranges.emplace_back(i, i + 1);
    }
  }
  return ranges;
}

// A script that uses one of each kind of data, with the data it points to. Around
// it the ROM holds 0x11 bytes, which no walk takes for an end marker, so an
// erasure that reaches one byte too far shows.
constexpr const char* kFullScript =
    "#org 0x1000\n"
    "lock\n"
    "faceplayer\n"
    "msgbox 0x1100 0x6\n"
    "applymovement 0xFF 0x1200\n"
    "pokemart 0x1300\n"
    "call 0x1400\n"
    "release\n"
    "end\n"
    "#org 0x1100\n= Hi\n"
    "#org 0x1200\n#raw 0x1 0x2 0xFE\n"
    "#org 0x1300\n#raw word 0x1 word 0x2 word 0x0\n"
    "#org 0x1400\nend";
// lock, faceplayer, msgbox, applymovement, pokemart, call, release, end.
constexpr std::uint32_t kFullScriptSize = 1 + 1 + 8 + 7 + 5 + 5 + 1 + 1;

// count bytes at offset that a removal turns into the fill byte.
struct Erasure {
  std::uint32_t offset;
  std::uint32_t count;
  std::uint8_t fill = 0xFF;
};

struct EraseCase {
  const char* name;
  const char* setup;   // compiled first, into the ROM the removal acts on
  const char* remove;  // the compile under test
  std::vector<Erasure> erased;
  const char* game = nullptr;  // game code, when not a blank header
};

class RemoveErases : public CompileFixture, public ::testing::WithParamInterface<EraseCase> {};

TEST_P(RemoveErases, ExactlyTheItemBecomesFreeSpace) {
  const EraseCase& c = GetParam();
  rom.Fill(0x1000, 0x2000, 0x11);
  if (c.game != nullptr) rom.Game(c.game);
  CompileResult setup = Compile(c.setup);
  ASSERT_TRUE(setup.success) << setup.message;
  std::vector<std::uint8_t> expected = RomBytes();
  for (const Erasure& e : c.erased) {
    std::fill_n(expected.begin() + e.offset, e.count, e.fill);
  }

  CompileResult result = CompileAgain(c.remove);
  ASSERT_TRUE(result.success) << result.message;
  std::vector<std::uint8_t> after = RomBytes();
  ASSERT_EQ(after.size(), expected.size()) << "a removal changed the ROM's length";
  EXPECT_EQ(ChangedRanges(expected, after), std::vector<Range>{});
}

const EraseCase kEraseCases[] = {
    // Scripts.
    {"remove_takes_the_script_only", kFullScript, "#remove 0x1000", {{0x1000, kFullScriptSize}}},
    {"remove_reads_decimal", kFullScript, "#remove 4096", {{0x1000, kFullScriptSize}}},
    {"remove_does_not_follow_goto",
     "#org 0x1000\ngoto 0x1400\n#org 0x1400\nend",
     "#remove 0x1000",
     {{0x1000, 5}}},
    {"remove_without_terminating_command_erases_nothing",
     "#org 0x2FFFD\nlock\nlock\nlock",
     "#remove 0x2FFFD",
     {}},
    {"remove_of_an_unknown_opcode_erases_nothing",
     "#org 0x1000\n#raw 0xE3 0x2",
     "#remove 0x1000",
     {}},
    {"removeall_takes_everything_the_script_uses",
     kFullScript,
     "#removeall 0x1000",
     {{0x1000, kFullScriptSize}, {0x1100, 3}, {0x1200, 3}, {0x1300, 6}, {0x1400, 1}}},
    {"freespace_applies_from_its_line_on",
     kFullScript,
     "#remove 0x1000\n#freespace 0\n#removeall 0x1400\n#removestring 0x1100",
     {{0x1000, kFullScriptSize}, {0x1400, 1, 0x00}, {0x1100, 3, 0x00}}},
    {"emerald_removes_with_zero_bytes",
     "#org 0x1000\nlock\nend\n#org 0x1100\n#raw 0x1 0xFE",
     "#remove 0x1000\n#removemove 0x1100",
     {{0x1000, 2, 0x00}, {0x1100, 2, 0x00}},
     "BPE"},

    // Texts: through the 0xFF, and a 0x00 right after it.
    {"string_static", "#org 0x1100\n= Hi", "#removestring 0x1100", {{0x1100, 3}}},
    {"string_with_trailing_zero",
     "#org 0x1100\n#raw 0xC2 0xFF 0x0 0x0",
     "#removestring 0x1100",
     {{0x1100, 3}}},
    // On Emerald, so that erasing the lone 0xFF would show.
    {"string_lone_end_byte_erases_nothing",
     "#org 0x1100\n#raw 0xFF 0x11",
     "#removestring 0x1100",
     {},
     "BPE"},
    {"string_lone_end_byte_with_zero",
     "#org 0x1100\n#raw 0xFF 0x0",
     "#removestring 0x1100",
     {{0x1100, 2}}},
    {"string_end_at_the_1000th_byte",
     "#org 0x1800\n#reserve 999\n#raw 0xFF 0x0",
     "#removestring 0x1800",
     {{0x1800, 1000}}},
    {"string_without_end_in_1000_bytes",
     "#org 0x1800\n#reserve 1000\n#raw 0xFF",
     "#removestring 0x1800",
     {}},
    {"string_at_the_rom_end", "#org 0x2FFFD\n= Hi", "#removestring 0x2FFFD", {{0x2FFFD, 3}}},

    // Movement lists: through the 0xFE.
    {"movement", "#org 0x1200\n#raw 0x1 0x2 0xFE 0x3", "#removemove 0x1200", {{0x1200, 3}}},
    {"movement_end_at_the_512th_byte",
     "#org 0x1800\n#reserve 511\n#raw 0xFE",
     "#removemove 0x1800",
     {{0x1800, 512}}},
    {"movement_end_at_the_513th_byte_erases_nothing",
     "#org 0x1800\n#reserve 512\n#raw 0xFE",
     "#removemove 0x1800",
     {}},

    // Marts: item words through the zero word.
    {"mart", "#org 0x1300\n#raw word 0x1 word 0x2 word 0x0", "#removemart 0x1300", {{0x1300, 6}}},
    {"mart_empty", "#org 0x1300\n#raw word 0x0 word 0x5", "#removemart 0x1300", {{0x1300, 2}}},
    {"mart_last_item_above_255",
     "#org 0x1300\n#raw word 0x5 word 0x121 word 0x0 0x0",
     "#removemart 0x1300",
     {{0x1300, 6}}},
    {"mart_item_256_is_not_its_end",
     "#org 0x1300\n#raw word 0x5 word 0x100 word 0x0",
     "#removemart 0x1300",
     {{0x1300, 6}}},
    {"mart_without_end_in_200_bytes",
     "#org 0x1800\n#reserve 200\n#raw word 0x0",
     "#removemart 0x1800",
     {}},
    {"mart_at_the_rom_end", "#org 0x2FFFE\n#raw word 0x5", "#removemart 0x2FFFE", {{0x2FFFE, 2}}},
};

INSTANTIATE_TEST_SUITE_P(Compiler, RemoveErases, ::testing::ValuesIn(kEraseCases),
                         [](const auto& test) { return std::string(test.param.name); });

using RemoveDirectives = CompileFixture;

TEST_F(RemoveDirectives, LogTheirKeywordAndOffset) {
  CompileResult result = Compile(
      "#remove 0x1000\n#removeall 4096\n#removestring 0x10\n#removemove 0x20\n"
      "#removemart 0x30\n#clean");
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_EQ(Body(result),
            (std::vector<std::string>{"1 - #REMOVE", " > lScriptOffset = 0x1000", "2 - #REMOVEALL",
                                      " > lScriptOffset = 0x1000", "3 - #REMOVESTRING",
                                      " > lOffset = 0x10", "4 - #REMOVEMOVE", " > lOffset = 0x20",
                                      "5 - #REMOVEMART", " > lOffset = 0x30", "6 - #CLEAN"}));
}

TEST_F(RemoveDirectives, CheckOffsetsAndParameters) {
  for (const char* keyword :
       {"#remove", "#removeall", "#removestring", "#removemove", "#removemart"}) {
    std::string directive = keyword;
    // The ROM's length itself is no error: nothing lies there to erase.
    CompileResult at_end = Compile(directive + " 0x30000");
    EXPECT_TRUE(at_end.success) << keyword << ": " << at_end.message;
    EXPECT_EQ(CompileAgain(directive + " 0x30001").message,
              "Error 63 \"Bad record number\" on line 1.\n")
        << keyword;
    EXPECT_EQ(CompileAgain(directive).message,
              "Too less parameters on line 1. The correct number is 1.")
        << keyword;
    EXPECT_EQ(CompileAgain(directive + " 0x1 0x2").message,
              "Too many parameters on line 1. The correct number is 1.")
        << keyword;
  }
  EXPECT_EQ(CompileAgain("#clean 0x1").message,
            "Too many parameters on line 1. The correct number is 0.");
  EXPECT_EQ(CompileAgain("#org 0x1000\nend\n#remove -1").message,
            "Error 63 \"Bad record number\" on line 3.\n");
  // The offset is read before any substitution.
  EXPECT_EQ(CompileAgain("#define spot 0x1000\n#remove spot").message,
            "Error 13 \"Type mismatch\" on line 2.\n");
}

TEST_F(RemoveDirectives, FreedRoomIsTakenByTheSameCompile) {
  rom.Fill(0x1000, 0x2000, 0x11);
  ASSERT_TRUE(Compile(kFullScript).success);
  CompileResult result = CompileAgain("#removeall 0x1000\n#dynamic 0x1000\n#org @n\n= Hello");
  ASSERT_TRUE(result.success) << result.message;
  ASSERT_EQ(result.labels.size(), 1u);
  EXPECT_EQ(result.labels[0].offset, 0x1000u);
  EXPECT_EQ(Hex(RomBytes(0x1000, 8)), "C2 D9 E0 E0 E3 FF 00 FF");
}

TEST_F(RemoveDirectives, FailingCompileLeavesTheRomFileAndTheBlockListAlone) {
  rom.Fill(0x1000, 0x2000, 0x11);
  ASSERT_TRUE(Compile(kFullScript).success);
  ASSERT_TRUE(CompileAgain("#dynamic 0x20000\n#org @a\nlock\nend").success);
  ASSERT_EQ(state.placed_blocks.size(), 1u);
  std::vector<std::uint8_t> before = RomBytes();
  for (const char* script : {
           "#remove 0x1000\n#org 0x1000\nbogus",
           "#removeall 0x1000\n#removemart 0x1300\n#removestring 0x30001",
           "#removestring 0x1100\n#removemove 0x1200\n#org 0x30000\nend",
           "#clean\n#org 0x1000\ngoto @nowhere",
       }) {
    CompileResult result = CompileAgain(script);
    EXPECT_FALSE(result.success) << script;
    EXPECT_TRUE(RomBytes() == before) << script;
    EXPECT_EQ(state.placed_blocks.size(), 1u) << script;
  }
}

// Two blocks placed by one compile: @a (lock, end) and @b (a text with its 0x00).
// They land in the only free room from 0x20000 on: 0x20 bytes at 0x20080, between
// runs of 0x11.
constexpr const char* kTwoBlocks = "#dynamic 0x20000\n#org @a\nlock\nend\n#org @b\n= Hi";

class CleanDirective : public CompileFixture {
 protected:
  CleanDirective() {
    rom.Fill(0x20000, 0x100, 0x11);
    rom.Fill(0x20080, 0x20, 0xFF);
  }
};

TEST_F(CleanDirective, ErasesTheLastCompilesBlocksOnce) {
  std::vector<std::uint8_t> untouched = rom.Build();
  // Nothing placed yet: nothing to erase.
  ASSERT_TRUE(Compile("#clean").success);
  EXPECT_TRUE(RomBytes() == untouched);

  ASSERT_TRUE(CompileAgain(kTwoBlocks).success);
  ASSERT_EQ(state.placed_blocks.size(), 2u);
  EXPECT_EQ(Hex(RomBytes(0x20080, 8)), "6A 02 FF C2 DD FF 00 FF");
  CompileResult clean = CompileAgain("#clean");
  ASSERT_TRUE(clean.success) << clean.message;
  // Both blocks, the text's 0x00 included, and nothing else.
  EXPECT_EQ(ChangedRanges(untouched, RomBytes()), std::vector<Range>{});
  EXPECT_TRUE(state.placed_blocks.empty());

  // The list is empty now: a second #clean leaves new bytes there alone.
  ASSERT_TRUE(CompileAgain("#org 0x20080\n#raw 0x7").success);
  ASSERT_TRUE(CompileAgain("#clean").success);
  EXPECT_EQ(Hex(RomBytes(0x20080, 1)), "07");
}

TEST_F(CleanDirective, FreedRoomIsTakenByTheSameCompile) {
  ASSERT_TRUE(Compile(kTwoBlocks).success);
  CompileResult result = CompileAgain("#clean\n#dynamic 0x20000\n#org @c\nrelease\nend");
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_EQ(Hex(RomBytes(0x20080, 8)), "6C 02 FF FF FF FF FF FF");
  // The new compile's block replaces the list.
  ASSERT_EQ(state.placed_blocks.size(), 1u);
  EXPECT_EQ(state.placed_blocks[0].offset, 0x20080u);
  EXPECT_EQ(state.placed_blocks[0].size, 2u);
}

TEST_F(CleanDirective, ActsOnlyOnTheRomItsBlocksWerePlacedIn) {
  ASSERT_TRUE(Compile(kTwoBlocks).success);
  std::vector<std::uint8_t> placed = RomBytes();

  // Another ROM holding the same bytes, and a trial compile, keep the list.
  RomBuilder copy(placed.size());
  copy.Bytes(0, placed);
  std::filesystem::path other = copy.WriteTo(dir / "other.gba");
  std::vector<std::uint8_t> other_before = ReadFileBytes(other);
  CompileRequest saved = request;
  request.rom_path = other.string();
  ASSERT_TRUE(CompileAgain("#clean").success);
  EXPECT_TRUE(ReadFileBytes(other) == other_before);
  request = saved;
  request.debug = true;
  ASSERT_TRUE(CompileAgain("#clean").success);
  request = saved;
  EXPECT_TRUE(RomBytes() == placed);
  ASSERT_EQ(state.placed_blocks.size(), 2u);

  // The same ROM by another path is the same ROM.
  request.rom_path = (dir / "." / "test.gba").string();
  ASSERT_TRUE(CompileAgain("#clean").success);
  EXPECT_EQ(Hex(RomBytes(0x20080, 8)), "FF FF FF FF FF FF FF FF");
  EXPECT_TRUE(state.placed_blocks.empty());
}

}  // namespace
}  // namespace korvex::testing
