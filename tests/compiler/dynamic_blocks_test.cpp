/*
 * Checks how blocks under "#org @label" get their offsets: the compiler measures a block, searches
 * for free space from the #dynamic start and replaces references to the label with the offset
 * found. The tests compile whole scripts and compare labels, ROM bytes and the list of placed
 * blocks kept in state, which outlives a compile. The last test calls the search function directly
 * on a plain buffer. Free space is FF unless #freespace selects zero.
 */
#include "compiler/dynamic_blocks.h"

#include <gtest/gtest.h>

#include "support/compile_fixture.h"

namespace korvex::testing {
namespace {

class DynamicBlocks : public CompileFixture {
 protected:
  void SetUp() override {
    // Used space up to 0x10000, free space (0xFF) after it.
    rom.Fill(0, 0x10000, 0x00);
  }
};

// @a holds two dwords and a word, 10 bytes from 0x10000 to 0x10009. The byte at 0x1000A stays
// free, so @b starts at 0x1000B.
TEST_F(DynamicBlocks, BlocksArePlacedInLineOrderWithOneFreeByteBetween) {
  CompileResult result = Compile(
      "#dynamic 0x10000\n#org @a\n#raw dword 0x1 0x2 word 0x3\n#org @b\n#raw 0x1 0x2 0x3 0x4 0x5\n"
      "#org 0x100\ngoto @b\n#raw pointer @a");
  ASSERT_TRUE(result.success) << result.message;
  ASSERT_EQ(result.labels.size(), 2u);
  EXPECT_EQ(result.labels[0].offset, 0x10000u);
  EXPECT_EQ(result.labels[0].size, 10u);
  EXPECT_EQ(result.labels[1].offset, 0x1000Bu);
  EXPECT_EQ(Hex(RomBytes(0x100, 9)), "05 0B 00 01 08 00 00 01 08");
  EXPECT_EQ(Hex(RomBytes(0x1000A, 2)), "FF 01");
  std::vector<std::string> body = Body(result);
  // The log gives the offset found for the label, not the label itself.
  EXPECT_EQ(std::vector<std::string>(body.begin(), body.begin() + 4),
            (std::vector<std::string>{"1 - #DYNAMIC", " > lDynamicStart = 0x10000", "2 - #ORG",
                                      " > lNewOffset = 0x10000"}));
  // The block at the fixed offset 0x100 is not in the list, which holds dynamic blocks.
  EXPECT_EQ(state.placed_blocks.size(), 2u);
  EXPECT_EQ(state.placed_blocks[1].offset, 0x1000Bu);
  EXPECT_EQ(state.placed_blocks[1].size, 5u);
}

// The FF run covers 0x1FFF0 to 0x2000D, with 16 bytes before the window border at 0x20000 and 14
// after it. A block of 20 fits neither part, though the whole run is long enough. A block of 15
// and one free byte after it just fill the first part.
TEST_F(DynamicBlocks, RunsAcrossAWindowBorderAreNotFound) {
  rom.Fill(0x10000, 0x20000, 0x00).Fill(0x1FFF0, 30, 0xFF);
  CompileResult result = Compile("#dynamic 0x10000\n#org @a\n#reserve 20");
  EXPECT_EQ(result.message, "Not enough free space found.\nCannot compile.");
  EXPECT_EQ(CompileAgain("#dynamic 0x10000\n#org @a\n#reserve 15").labels.at(0).offset, 0x1FFF0u);
}

// @x has no bytes but still gets an offset, and the free byte after it moves @y to 0x10001. As the
// first block is empty there is nothing to list, and the list from before the compile is left as
// it was.
TEST_F(DynamicBlocks, EmptyBlockTakesTheFirstFreeByteAndKeepsThePlacedList) {
  state.placed_blocks = {{0x20000, 4}};
  CompileResult result = Compile("#dynamic 0x10000\n#org @x\n#org @y\nend");
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_EQ(result.labels[0].offset, 0x10000u);
  EXPECT_EQ(result.labels[1].offset, 0x10001u);
  ASSERT_EQ(state.placed_blocks.size(), 1u);
  EXPECT_EQ(state.placed_blocks[0].offset, 0x20000u);
}

// @c has a byte of its own but follows the empty @b, so only @a is listed.
TEST_F(DynamicBlocks, PlacedListStopsAtTheFirstEmptyBlock) {
  CompileResult result = Compile("#dynamic 0x10000\n#org @a\nend\n#org @b\n#org @c\nend");
  ASSERT_TRUE(result.success) << result.message;
  ASSERT_EQ(state.placed_blocks.size(), 1u);
  EXPECT_EQ(state.placed_blocks[0].size, 1u);
  EXPECT_EQ(state.placed_blocks_rom, RomPath().string());
}

// 0x30000 is the first offset past the ROM. The 65536 bytes of #reserve would fill a whole search
// window and leave no room for a free byte.
TEST_F(DynamicBlocks, Failures) {
  struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"#org @main\nend", "No dynamic start offset specified."},
      {"#dynamic 0x10000\n#org @main\nend\n#org @main\nend",
       "Duplicate dynamic label found on line 4."},
      {"#dynamic 0x10000\n#org @\nend",
       "Error 13 \"Type mismatch\" on line 2.\nMissing dynamic label.\n"},
      {"#dynamic 0x30000\n#org @a\nend", "Error 63 \"Bad record number\" on line 1.\n"},
      {"#dynamic 0x10000\n#org @a\n#reserve 65536",
       "Not enough free space found.\nCannot compile."},
      // A label holding "0x" is placed, but the reference is rewritten and not found.
      {"#dynamic 0x10000\n#org @l0x1\nend\n#org @m\ngoto @l0x1",
       "Error 13 \"Type mismatch\" on line 5.\n"},
      {"#dynamic 0x10000\n#org @a\nsetvar 0x8000 @a",
       "Error 13 \"Type mismatch\" on line 3.\nMissing #define.\n"},
  };
  for (const auto& c : cases) {
    CompileResult result = Compile(c.script);
    EXPECT_EQ(result.message, c.message) << c.script;
  }
}

// The only zeros from the start offset on are the last four bytes of the ROM. The search reads
// zeros past the end, so five bytes seem to fit at 0x2FFFC, and the failure comes only when #raw
// writes the fifth at 0x30000.
TEST_F(DynamicBlocks, ZeroFreeSpaceRunMayReachPastTheEndAndThenFailsToWrite) {
  rom.Fill(0x10000, 0x20000, 0x01).Fill(0x2FFFC, 4, 0x00);
  CompileResult result =
      Compile("#freespace 0\n#dynamic 0x10004\n#org @a\n#raw 0x1 0x2 0x3 0x4 0x5");
  EXPECT_EQ(result.message, "Error 63 \"Bad record number\" on line 4.\n");
}

// With debug on, the start may lie past the ROM's 0x30000 bytes, but 0x2000000 is still refused.
// The compile succeeds without adding to the placed list.
TEST_F(DynamicBlocks, TrialCompileMayStartBeyondItsImage) {
  request.debug = true;
  CompileResult result = Compile("#dynamic 0x1800000\n#org @a\nend");
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_EQ(result.labels[0].offset, 0x1800000u);
  EXPECT_TRUE(state.placed_blocks.empty());
  EXPECT_EQ(CompileAgain("#dynamic 0x2000000\n#org @a\nend").message,
            "Error 63 \"Bad record number\" on line 1.\n");
}

TEST(FreeSpaceWindow, FindsTheFirstRunInsideTheWindowOnly) {
  std::vector<std::uint8_t> data(0x30000, 0x00);
  std::fill(data.begin() + 0x100, data.begin() + 0x104, 0xFF);
  std::fill(data.begin() + 0x200, data.begin() + 0x210, 0xFF);
  EXPECT_EQ(compiler::FindRunInWindow(data, 0, 4, 0xFF), 0x100);
  EXPECT_EQ(compiler::FindRunInWindow(data, 0, 5, 0xFF), 0x200);
  // From 0x201 only 15 of the 16 FF bytes remain, one too few.
  EXPECT_EQ(compiler::FindRunInWindow(data, 0x201, 16, 0xFF), -1);
  EXPECT_EQ(compiler::FindRunInWindow(data, 0, 3, 0x00), 0);
  // Past the data everything reads as zero.
  EXPECT_EQ(compiler::FindRunInWindow(data, 0x2FFFE, 10, 0x00), 0x2FFFE);
  // Bytes past the data count as zero, so they never extend a run of FF.
  EXPECT_EQ(compiler::FindRunInWindow(data, 0x2FFFE, 10, 0xFF), -1);
  // The zeros from 0x210 on are more than enough, but one window holds only 65536 bytes.
  EXPECT_EQ(compiler::FindRunInWindow(data, 0, 65537, 0x00), -1);
}

}  // namespace
}  // namespace korvex::testing
