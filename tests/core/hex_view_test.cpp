/*
 * Checks a hex view that shows 96 ROM bytes at a time as eight rows of twelve. The tests follow a
 * byte from the file window through the dump text to the caret position and the status line, then
 * cover the ways to choose another offset: typed digits, step buttons and selected text. Positions
 * in the dump are plain character indexes, so the caret tests depend on the row layout fixed by
 * the first test.
 */
#include "core/hex_view.h"

#include <gtest/gtest.h>

#include <numeric>

#include "core/windows1252.h"
#include "support/rom_builder.h"

namespace korvex::hex_view {
namespace {

// Gives each byte a value that follows from its index, so a misplaced cell shows up as a wrong
// value. Values wrap to 0 after 0xFF.
std::vector<std::uint8_t> Counting(std::size_t count, std::uint8_t first = 0) {
  std::vector<std::uint8_t> bytes(count);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

// A row is 56 characters: nine for the offset, three spaces, 29 for six groups of two bytes, three
// spaces, and twelve for the character column, which starts at 44.
TEST(HexViewDump, RowsHaveTheFixedLayout) {
  const std::u32string dump = DumpText(Counting(96, 0x41), 0, CharFilter::kAscii);
  const std::vector<std::u32string> rows = DumpRows(Counting(96, 0x41), 0, CharFilter::kAscii);
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(ToUtf8(rows[0]), "0x0000000   4142 4344 4546 4748 494A 4B4C   ABCDEFGHIJKL");
  EXPECT_EQ(ToUtf8(rows[1]).substr(0, 12), "0x000000C   ");
  for (const auto& row : rows) EXPECT_EQ(row.size(), 56u);
  // CR LF between rows, none after the last.
  EXPECT_EQ(dump.size(), 8u * 56 + 7 * 2);
  EXPECT_EQ(dump.substr(56, 2), U"\r\n");
  // The dump ends with row 7's character column, which a trailing line break would push out of the
  // last twelve characters.
  EXPECT_EQ(dump.substr(dump.size() - 12), rows[7].substr(44));
}

TEST(HexViewDump, OffsetsAreSevenDigitsFromTheViewOffset) {
  // 0x1FFFFA0 is the last full window of a 32 MB ROM; row 7 starts 7 * 12 = 84 bytes later, at
  // 0x1FFFFF4.
  const auto rows = DumpRows(Counting(96), 0x1FFFFA0, CharFilter::kAscii);
  EXPECT_EQ(ToUtf8(rows[0]).substr(0, 9), "0x1FFFFA0");
  EXPECT_EQ(ToUtf8(rows[7]).substr(0, 9), "0x1FFFFF4");
}

TEST(HexViewDump, CharacterColumnByFilter) {
  struct Case {
    std::uint8_t byte;
    CharFilter filter;
    char32_t shown;
  };
  const Case cases[] = {
      {0x20, CharFilter::kAscii, U' '},
      {0x7E, CharFilter::kAscii, U'~'},
      {0x7F, CharFilter::kAscii, U'.'},
      {0x1F, CharFilter::kAscii, U'.'},
      {0xE9, CharFilter::kAscii, U'.'},
      {0xBB, CharFilter::kGame, U'A'},
      {0xA1, CharFilter::kGame, U'0'},
      {0x1B, CharFilter::kGame, U'é'},
      {0x00, CharFilter::kGame, U' '},
      // Escapes and bracket codes are longer than one character, and FF ends
      // the text before it starts.
      {0xFE, CharFilter::kGame, U'.'},
      {0xFD, CharFilter::kGame, U'.'},
      {0x34, CharFilter::kGame, U'.'},
      {0xFF, CharFilter::kGame, U'.'},
  };
  for (const Case& c : cases) {
    // Without the cast the stream would print the byte as a character instead of a number.
    EXPECT_EQ(ColumnCharacter(c.byte, c.filter), c.shown) << int(c.byte);
  }
}

TEST(HexViewDump, AShortRomLeavesBlankCells) {
  const auto rows = DumpRows(Counting(14, 0x30), 0, CharFilter::kAscii);
  // Bytes 12 and 13 fill the first group of row 1. The 28 spaces stand for the other hex cells and
  // the gap, so the character column still starts at 44.
  EXPECT_EQ(ToUtf8(rows[1]),
            "0x000000C   3C3D" + std::string(28, ' ') + "<=" + std::string(10, ' '));
  EXPECT_EQ(ToUtf8(rows[7]).substr(12), std::string(44, ' '));
  const std::u32string dump = DumpText(Counting(14, 0x30), 0, CharFilter::kAscii);
  EXPECT_FALSE(ByteAtCaret(dump, kLineChars + 17));  // a blank cell is no byte
  EXPECT_EQ(ByteAtCaret(dump, kLineChars + 14), 13);
}

TEST(HexViewCaret, ColumnsMapToBytes) {
  const std::u32string dump = DumpText(Counting(96, 0x41), 0, CharFilter::kAscii);
  struct Case {
    int row, column;
    std::optional<int> byte;
  };
  // Both digits of a cell give the same byte, and the gaps give none. For row 3, column 22: the
  // row starts at byte 36, and column 22 opens the third group, four bytes on, hence 40. Columns
  // 44 to 55 map one to one to the row's twelve bytes.
  const Case cases[] = {
      {0, 12, 0},  {0, 13, 0},  {0, 14, 1},  {0, 15, 1},  {0, 16, {}}, {0, 17, 2},
      {0, 39, 11}, {0, 40, 11}, {0, 41, {}}, {0, 42, {}}, {0, 43, {}}, {0, 44, 0},
      {0, 55, 11}, {0, 0, {}},  {0, 11, {}}, {3, 22, 40}, {7, 55, 95}, {7, 56, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ByteAtCaret(dump, c.row * kLineChars + c.column), c.byte) << c.row << ',' << c.column;
  }
  // A space in the character column is a byte's character, but right of the
  // caret it leaves the status as it was.
  const std::u32string spaced =
      DumpText(std::vector<std::uint8_t>(96, 0x20), 0, CharFilter::kAscii);
  EXPECT_FALSE(ByteAtCaret(spaced, 44));
  EXPECT_FALSE(ByteAtCaret(dump, -1));
  // The caret can stand after the last character, at an index equal to the length, where there is
  // no byte to read.
  EXPECT_FALSE(ByteAtCaret(dump, static_cast<int>(dump.size())));
}

TEST(HexViewStatus, NamesOffsetAndValueInHexAndDecimal) {
  EXPECT_EQ(StatusText(0x1234, 0xAB, "Offset", "Value"),
            "Offset: 0x0001234 (4660) | Value: 0xAB (171)");
  EXPECT_EQ(StatusText(0, 0, "Offset", "Wert"), "Offset: 0x0000000 (0) | Wert: 0x00 (0)");
}

TEST(HexViewOffsetBox, ChecksPullsBackAndCuts) {
  constexpr std::uint64_t k1Mb = 0x100000, k16Mb = 0x1000000, k32Mb = 0x2000000;
  struct Case {
    std::string typed;
    std::uint64_t length;
    std::string text;
    bool go;
  };
  // The highest offset is the length minus 96, so 16 MB gives 0xFFFFA0, and the text is padded to
  // six digits. Extra digits are cut before the range check: "1234567" on 16 MB becomes 123456,
  // whereas checking the uncut number first would pull it back to FFFFA0.
  const Case cases[] = {
      {"12345", k16Mb, "12345", false},     // five digits are not enough
      {"123456", k16Mb, "123456", true},    //
      {"abcdef", k16Mb, "ABCDEF", true},    // upper case
      {"FFFFFF", k16Mb, "FFFFA0", true},    // the last full window
      {"FFFFA0", k16Mb, "FFFFA0", true},    // exactly the last window stays
      {"FFFFA1", k16Mb, "FFFFA0", true},    // one past it does not
      {"FFFFFF", k1Mb, "0FFFA0", true},     // a 1 MB ROM
      {"1234567", k16Mb, "123456", true},   // 6 digits on 16 MB
      {"1FFFFFF", k32Mb, "1FFFFA0", true},  // 7 digits on 32 MB
      {"12G456", k16Mb, "12G456", false},   //
      {"", k16Mb, "", false},               //
      {"000100", 50, "000000", true},       // shorter than a window
      {"000100", 0, "000100", true},        // an empty file pulls nothing back
  };
  for (const Case& c : cases) {
    const OffsetBox box = CheckOffsetBox(c.typed, c.length);
    EXPECT_EQ(box.text, c.text) << c.typed << " on " << c.length;
    EXPECT_EQ(box.go_enabled, c.go) << c.typed << " on " << c.length;
    if (c.go) {
      EXPECT_EQ(box.offset, std::stoul(c.text, nullptr, 16));
    }
  }
  EXPECT_EQ(DigitLimit(0x1000000), 6);
  // One byte over 16 MB is enough to allow a seventh digit.
  EXPECT_EQ(DigitLimit(0x1000001), 7);
}

TEST(HexViewSteps, EnablingFollowsTheTable) {
  constexpr std::uint64_t L = 0x1000;
  struct Case {
    std::uint32_t a;
    StepStates states;  // "<", "<<", ">", ">>"
  };
  // The steps are 12 and 84 bytes. Backward buttons need at least that much room before the view,
  // and ">" works until the last full window at L - 96. The last offset with ">>" on is L - 144.
  const Case cases[] = {
      {0, {false, false, true, true}},      {11, {false, false, true, true}},
      {12, {true, false, true, true}},      {83, {true, false, true, true}},
      {84, {true, true, true, true}},       {L - 144, {true, true, true, true}},
      {L - 143, {true, true, true, false}}, {L - 97, {true, true, true, false}},
      {L - 96, {true, true, false, false}}, {L, {true, true, false, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ComputeStepStates(c.a, L), c.states) << c.a;
  }
  // A ROM no longer than one window: no step forward moves the view.
  for (const std::uint64_t tiny : {6, 96}) {
    EXPECT_EQ(ComputeStepStates(0, tiny), (StepStates{false, false, false, false})) << tiny;
  }
  EXPECT_EQ(ComputeStepStates(0, 97), (StepStates{false, false, true, true}));
  EXPECT_EQ(Step(5, -12, L), 0u);
  // L - 100 plus 84 would be L - 16, so the step stops at the last full window instead. The step
  // before it stops at 0 in the same way.
  EXPECT_EQ(Step(L - 100, 84, L), L - 96);
  EXPECT_EQ(Step(24, -12, L), 12u);
}

// Six or seven hex digits are accepted. Seven digits starting with 8 or 9 are read as ROM
// addresses and lose the base 0x8000000, so 9123456 becomes 0x1123456, while 1FFFFFF is below the
// base and stays an offset.
TEST(HexViewSelection, OffsetsAndRomPointers) {
  EXPECT_EQ(OffsetFromSelection("123456"), 0x123456u);
  EXPECT_EQ(OffsetFromSelection("8123456"), 0x123456u);
  EXPECT_EQ(OffsetFromSelection("9123456"), 0x1123456u);
  EXPECT_EQ(OffsetFromSelection("1FFFFFF"), 0x1FFFFFFu);
  EXPECT_EQ(OffsetFromSelection("abcdef"), 0xABCDEFu);
  EXPECT_FALSE(OffsetFromSelection("12345"));
  EXPECT_FALSE(OffsetFromSelection("08123456"));
  EXPECT_FALSE(OffsetFromSelection("12345G"));
}

TEST(HexViewRead, ReadsTheWindowAndTheLength) {
  testing::TempDir dir;
  const auto rom = testing::RomBuilder(200, 0).Fill(100, 100, 7).WriteTo(dir / "a.gba");
  const Window full = ReadWindow(rom.string(), 8);
  ASSERT_TRUE(full.ok);
  EXPECT_EQ(full.rom_length, 200u);
  ASSERT_EQ(full.bytes.size(), 96u);
  // The window covers bytes 8 to 103, and the sevens begin at 100, so four of them are in it.
  EXPECT_EQ(WindowSum(full.bytes), 4u * 7);
  EXPECT_EQ(ReadWindow(rom.string(), 150).bytes.size(), 50u);
  EXPECT_TRUE(ReadWindow(rom.string(), 999).bytes.empty());
  EXPECT_FALSE(ReadWindow((dir / "gone.gba").string(), 0).ok);
}

// The sum adds up byte values without their positions, so a swap goes unnoticed, while raising
// byte 0 from 0 to 0xFF changes it by 255.
TEST(HexViewWatch, SumIgnoresSwappedBytes) {
  std::vector<std::uint8_t> bytes = Counting(96);
  const std::uint32_t before = WindowSum(bytes);
  std::swap(bytes[3], bytes[40]);
  EXPECT_EQ(WindowSum(bytes), before);
  bytes[0] = 0xFF;
  EXPECT_NE(WindowSum(bytes), before);
}

}  // namespace
}  // namespace korvex::hex_view
