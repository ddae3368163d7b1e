/*
 * Checks the words that the compiler expands into byte sequences of its own, such as `msgbox`,
 * `if`, `trainerbattle` and `giveitem`. Each table row puts one statement into a fixed script with
 * three small blocks for it to point to, then compares the bytes at 0x1000 and the first log lines
 * of the statement. The tests after the table cover wrong parameter counts, words that only some
 * games accept, and how defines mix with these words. The ROM's game code and contents have to be
 * set before compiling, since they decide which words are valid and which bytes count as free
 * space.
 */
#include <gtest/gtest.h>

#include "support/compile_fixture.h"

namespace korvex::testing {
namespace {

// Describes one statement and the output it must give. The script around it is the same for all
// rows, so addresses and line numbers in the expectations are fixed.
struct Case {
  const char* name;
  const char* statement;  // compiled at 0x1000; @a is a block at 0x10000, @c and @d follow it
  const char* bytes;
  // Compared with as many log lines as are listed here, counted from the statement's first. A
  // shorter list leaves the rest unchecked, and an empty one checks the bytes alone.
  std::vector<std::string> log;
};

class MacroWords : public CompileFixture, public ::testing::WithParamInterface<Case> {
 protected:
  // Zeroes everything below 0x10000, so a stray byte after the sequence stands out against the 00
  // expected there. The range stops short of 0x10000 to leave the free space for the blocks as it
  // was.
  void SetUp() override { rom.Fill(0, 0x10000, 0x00); }
};

TEST_P(MacroWords, WriteTheirSequences) {
  const Case& c = GetParam();
  // Each block is a single `end`, and the next one starts two bytes further on: @a at 0x10000, @c
  // at 0x10002, @d at 0x10004. In a statement, @c therefore appears as 02 00 01 08.
  std::string script = std::string("#dynamic 0x10000\n#org 0x1000\n") + c.statement +
                       "\n#org @a\nend\n#org @c\nend\n#org @d\nend";
  CompileResult result = Compile(script);
  ASSERT_TRUE(result.success) << result.message;
  std::string expected = c.bytes;
  // Reads one byte more than the row lists. The eight bytes of `msgbox` take 23 characters, and
  // (23 + 1) / 3 + 1 makes 9.
  EXPECT_EQ(Hex(RomBytes(0x1000, (expected.size() + 1) / 3 + 1)),
            expected + " 00");  // and nothing after them
  std::vector<std::string> body = Body(result);
  // The first four log lines come from #dynamic and #org. This check has to stop the test, or the
  // range built below could run past the end of the log.
  ASSERT_GE(body.size(), 4 + c.log.size());
  EXPECT_EQ(std::vector<std::string>(body.begin() + 4,
                                     body.begin() + 4 + static_cast<long>(c.log.size())),
            c.log);
}

const Case kCases[] = {
    {"msgbox",
     "msgbox @a 0x6",
     "0F 00 00 00 01 08 09 06",
     {"3 - (0F) - MSGBOX (native) [+8]", " > pText = 0x8010000", " > bType = 0x6"}},
    {"message",
     "message 0x800000 0x2",
     "0F 00 00 00 80 08 09 02",
     {"3 - (0F) - MESSAGE (native) [+8]"}},
    {"if_goto",
     "if 0x1 goto @a",
     "06 01 00 00 01 08",
     {"3 - (\?\?) - IF (native) [+6]", " > bCondition = 0x1", " This is a jumping IF, 0x06.",
      " > pTarget = 0x8010000"}},
    {"if_jump", "if 0x1 jump @a", "06 01 00 00 01 08", {}},
    {"if_call",
     "if 0x1 call @a",
     "07 01 00 00 01 08",
     {"3 - (\?\?) - IF (native) [+6]", " > bCondition = 0x1", " This is a calling IF, 0x07."}},
    {"if_no_kind",
     "if 0x1 @a trailing words",
     "07 01 00 00 01 08",
     {"3 - (\?\?) - IF (native) [+6]", " > bCondition = 0x1", " No kind specified. Assuming call."}},
    {"else_goto", "else goto @a", "05 00 00 01 08", {"3 - (05) - GOTO [+5]"}},
    {"else_gosub_drops_the_rest", "else gosub @a extra", "04 00 00 01 08", {}},
    {"else_plain", "else @a", "04 00 00 01 08", {"3 - (04) - CALL [+5]"}},
    {"trainerbattle_0",
     "trainerbattle 0x0 0x1 0x0 @c @d",
     "5C 00 01 00 00 00 02 00 01 08 04 00 01 08",
     {"3 - (5C) - TRAINERBATTLE [+14]", " > bKind = 0x0", " > iIndex = 0x1", " > iReserved = 0x0",
      " > pChallenge = 0x8010002", " > pDefeat = 0x8010004"}},
    {"trainerbattle_3",
     "trainerbattle 0x3 0x1 0x0 @d",
     "5C 03 01 00 00 00 04 00 01 08",
     {"3 - (5C) - TRAINERBATTLE [+10]", " > bKind = 0x3", " > iIndex = 0x1", " > iReserved = 0x0",
      " > pDefeat = 0x8010004"}},
    {"trainerbattle_1",
     "trainerbattle 0x1 0x2 0x0 @c @d @a",
     "5C 01 02 00 00 00 02 00 01 08 04 00 01 08 00 00 01 08",
     {"3 - (5C) - TRAINERBATTLE [+18]", " > bKind = 0x1", " > iIndex = 0x2", " > iReserved = 0x0",
      " > pChallenge = 0x8010002", " > pDefeat = 0x8010004", " > pSpecial = 0x8010000"}},
    {"trainerbattle_8",
     "trainerbattle 0x8 0x2 0x0 @c @d @a @a",
     "5C 08 02 00 00 00 02 00 01 08 04 00 01 08 00 00 01 08 00 00 01 08",
     {"3 - (5C) - TRAINERBATTLE [+22]"}},
    {"trnbattle_same_bytes",
     "trnbattle 0x0 0x1 0x0 @c @d",
     "5C 00 01 00 00 00 02 00 01 08 04 00 01 08",
     {}},
    {"giveitem",
     "giveitem 0xD 0x1 0x0",
     "1A 00 80 0D 00 1A 01 80 01 00 09 00",
     {"3 - (--) - GIVEITEM [+12]", " > iItem = 0xD", " > iQuantity = 0x1", " > bType = 0x0"}},
    {"giveitem2",
     "giveitem2 0xD 0x2 0x13C",
     "1A 00 80 0D 00 1A 01 80 02 00 1A 02 80 3C 01 09 09",
     {"3 - (--) - GIVEITEM2 [+17]", " > iItem = 0xD", " > iQuantity = 0x2",
      " > iSoundEffect = 0x13C"}},
    {"giveitem3",
     "giveitem3 0x5",
     "1A 00 80 05 00 09 07",
     {"3 - (--) - GIVEITEM3 [+7]", " > iItem = 0x5"}},
    {"wildbattle",
     "wildbattle 0x19 0x5 0x0",
     "B6 19 00 05 00 00 B7",
     {"3 - (--) - WILDBATTLE [+7]", " > iSpecies = 0x19", " > bLevel = 0x5", " > iHeldItem = 0x0"}},
    {"wildbattle2",
     "wildbattle2 0x19 0x5 0x0 0x5",
     "B6 19 00 05 00 00 25 43 01 27",
     {"3 - (--) - WILDBATTLE2 [+10]", " > iSpecies = 0x19", " > bLevel = 0x5", " > iHeldItem = 0x0",
      " > bStyle = 0x5"}},
    {"wildbattle2_other_style",
     "wildbattle2 0x19 0x5 0x0 0x9",
     "B6 19 00 05 00 00 25 37 01 27",
     {}},
    {"registernav",
     "registernav 0x3",
     "1A 00 80 03 00 09 08",
     {"3 - (--) - REGISTERNAV [+7]", " > iItem = 0x3"}},
    {"cmdd3", "cmdd3 0x1234", "D3 34 12", {"3 - (D3) - CMDD3 [+3]", " > bByte = 0x1234"}},
    {"cmdd4", "cmdd4", "D4", {"3 - (D4) - CMDD4 [+1]"}},
};

INSTANTIATE_TEST_SUITE_P(Compiler, MacroWords, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

using MacroErrors = CompileFixture;

TEST_F(MacroErrors, CountsKindsAndGames) {
  // The expected count follows the battle kind: three values plus its pointers, so 4 for kind 3
  // and 6 for kind 1. An `if` or `else` that ends right after its kind word gives error 9 instead
  // of a count message.
  struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"#org 0x1000\ntrainerbattle 0x3 0x1 0x0 @c @d",
       "Too many parameters on line 2. The correct number is 4."},
      {"#org 0x1000\ntrainerbattle 0x1 0x1 0x0 @c @d",
       "Too less parameters on line 2. The correct number is 6."},
      {"#org 0x1000\nif", "Too less parameters on line 2."},
      {"#org 0x1000\nif 0x1 goto", "Error 9 \"Subscript out of range\" on line 2.\n"},
      {"#org 0x1000\nelse goto", "Error 9 \"Subscript out of range\" on line 2.\n"},
      {"#org 0x1000\nelse 0x100 1", "Too many parameters on line 2. The correct number is 1."},
      {"#org 0x1000\nmsgbox @nowhere 0x6",
       "Error 13 \"Type mismatch\" on line 2.\nMissing dynamic label.\n"},
      {"#org 0x1000\ngiveitem 0xD 0x1", "Too less parameters on line 2. The correct number is 3."},
      {"giveitem 0xD 0x1 0x0", "No #org/#seek directives were found.\nCannot compile."},
      {"#org 0x1000\ncmdd3 0x1234", "Invalid keyword \"cmdd3\" at line 2."},
      {"#org 0x1000\nregisternav 0x1", "Invalid keyword \"registernav\" at line 2."},
  };
  // This game refuses `cmdd3` and `registernav`, which the last two rows rely on; the table above
  // compiles both under the fixture's default header.
  rom.Game("BPR");
  for (const auto& c : cases) EXPECT_EQ(Compile(c.script).message, c.message) << c.script;
}

TEST_F(MacroErrors, EmeraldAcceptsItsOwnWordsAndUsesZeroAsFreeSpace) {
  // For this game code a run of 00 is free space, so the fill makes 0x10000 the first place where
  // @a fits.
  rom.Game("BPE").Fill(0x10000, 0x100, 0x00);
  CompileResult result = Compile("#dynamic 0x10000\n#org @a\ncmdd3 0x1234\nregisternav 0x1");
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_EQ(result.labels[0].offset, 0x10000u);
  EXPECT_EQ(Hex(RomBytes(0x10000, 3)), "D3 34 12");
}

TEST_F(MacroErrors, DefinedNamesWorkOnceSubstituted) {
  CompileResult result =
      Compile("#define msg_obtain 0x0\n#org 0x1000\ngiveitem 0xD 0x1 msg_obtain");
  ASSERT_TRUE(result.success) << result.message;
  // `giveitem` writes 12 bytes from 0x1000, so 0x100B is the last of them, the one that holds the
  // substituted type.
  EXPECT_EQ(Hex(RomBytes(0x100B, 1)), "00");
  // The battle kind is read in the first pass, before defines are replaced.
  result = CompileAgain("#define kind_a 0x3\n#org 0x1000\ntrainerbattle kind_a 0x1 0x0 0x0");
  // The four parameters would be the right number for kind 0x3, so it is the name in the kind's
  // place that fails, although a #define for it exists.
  EXPECT_EQ(result.message, "Error 13 \"Type mismatch\" on line 3.\nMissing #define.\n");
}

}  // namespace
}  // namespace korvex::testing
