/*
 * Checks the statements that write data or steer the compile, by the bytes they leave in the ROM,
 * the log they produce and the messages they fail with. Statements that can be judged by one run
 * of bytes are rows of a table, which a single parameterized test compiles one by one. Cases that
 * need several compiles, label results or error messages have tests of their own. Bytes are
 * compared as hex text, and many expected strings run one byte past the data to show that nothing
 * more was written.
 */
#include <gtest/gtest.h>

#include "support/compile_fixture.h"

namespace korvex::testing {
namespace {

using Directives = CompileFixture;

struct Case {
  const char* name;
  const char* script;
  std::size_t offset;
  const char* bytes;
  std::vector<std::string> log;  // the statement lines after "#org"'s two, when given
};

// TEST_P needs one class that is both the fixture and the source of GetParam().
class DataStatements : public CompileFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(DataStatements, WriteBytesAndLog) {
  const Case& c = GetParam();
  rom.Fill(0x2000, 0x10, 0x00);  // something for the erasing directives to erase
  CompileResult result = Compile(c.script);
  ASSERT_TRUE(result.success) << result.message;
  std::string expected = c.bytes;
  // A byte takes two digits and a space, except that the last has no space: "FF FF 00" has 8
  // characters, and (8 + 1) / 3 gives 3 bytes to read.
  EXPECT_EQ(Hex(RomBytes(c.offset, (expected.size() + 1) / 3)), expected);
  // An empty log in a row means that the log is not checked, not that it should be empty.
  if (!c.log.empty()) {
    std::vector<std::string> body = Body(result);
    // Guards begin() + 2 below, which skips the two lines logged for "#org".
    ASSERT_GE(body.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(body.begin() + 2, body.end()), c.log);
  }
}

// One character after "=" is dropped whatever it is, so "=Hello" loses its H and "=  Hi" keeps one
// space, written as 00. Text ends with an FF that the [+6] for "Hello" counts. A type word in #raw
// holds until the next type word or the end of the line. #eraserange leaves out its higher bound:
// 0x2003 0x2001 erases 0x2001 and 0x2002. The erase value is 00 after "#freespace 0x0" and FF
// after a nonzero one.
const Case kCases[] = {
    {"text",
     "#org 0x1000\n= Hello",
     0x1000,
     "C2 D9 E0 E0 E3 FF FF",
     {"2 - RAW TEXT [+6]", " > sText = \"Hello\""}},
    {"text_separator_is_any_character", "#org 0x1000\n=Hello", 0x1000, "D9 E0 E0 E3 FF FF", {}},
    {"text_leading_space_kept", "#org 0x1000\n=  Hi", 0x1000, "00 C2 DD FF FF", {}},
    {"text_keeps_comment_markers", "#org 0x1000\n= a; b", 0x1000, "D5 36 00 D6 FF", {}},
    {"empty_text", "#org 0x1000\n=", 0x1000, "FF FF", {"2 - RAW TEXT [+1]", " > sText = \"\""}},
    {"braille",
     "#org 0x1000\n#braille ab",
     0x1000,
     "01 05 FF FF",
     {"2 - BRAILLE TEXT [+3]", " > sText = \"AB\""}},
    {"raw_types",
     "#org 0x1000\n#raw 0x1 0x2 word 0x3",
     0x1000,
     "01 02 03 00 FF",
     {"2 - #RAW", " > bOut = 0x1", " > bOut = 0x2", " > iOut = 0x3"}},
    {"raw_type_words",
     "#org 0x1000\n#binary i 0x1 b 0xFF long 0x10 ptr 0x20",
     0x1000,
     "01 00 FF 10 00 00 00 20 00 00 08",
     {}},
    {"raw_type_resets_each_line",
     "#org 0x1000\n#put word 0x1\n#put 0x2",
     0x1000,
     "01 00 02 FF",
     {}},
    {"reserve",
     "#org 0x1000\n#reserve 0x3",
     0x1000,
     "01 01 01 FF",
     {"2 - #RESERVE", " > lByteAmount = 0x3"}},
    {"reserve_zero", "#org 0x1000\n#reserve 0\nend", 0x1000, "02 FF", {}},
    {"erase",
     "#org 0x1000\n#raw 0x5\n#erase 0x2000 0x2",
     0x2000,
     "FF FF 00",
     {"2 - #RAW", " > bOut = 0x5", "3 - #ERASE", " > lStartOffset = 0x2000", " > lLength = 0x2"}},
    {"eraserange_either_order",
     "#eraserange 0x2003 0x2001\n#org 0x1000\nend",
     0x2000,
     "00 FF FF 00",
     {}},
    {"eraserange_equal_erases_nothing",
     "#eraserange 0x2001 0x2001\n#org 0x1000\nend",
     0x2000,
     "00 00",
     {}},
    {"erase_zero_length", "#erase 0x2000 0x0\n#org 0x1000\nend", 0x2000, "00", {}},
    {"freespace_zero_erases_with_zeros",
     "#freespace 0x0\n#erase 0x1000 0x2\n#org 0x1003\nend",
     0x1000,
     "00 00 FF 02",
     {}},
    {"freespace_nonzero_means_ff",
     "#freespace 0x12\n#erase 0x2000 0x1\n#org 0x1000\nend",
     0x2000,
     "FF",
     {}},
};

// The row's name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Compiler, DataStatements, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

// The ROM is 0x30000 bytes long. Two bytes from 0x2FFFF would end at 0x30001 and fail, while one
// byte ends exactly at the limit and is accepted.
TEST_F(Directives, ErasingDirectivesCheckTheRomLength) {
  rom.Fill(0x2000, 0x10, 0x00);
  EXPECT_EQ(Compile("#erase 0x2FFFF 0x2").message, "Error 63 \"Bad record number\" on line 1.\n");
  EXPECT_TRUE(CompileAgain("#erase 0x2FFFF 0x1").success);
  EXPECT_EQ(CompileAgain("#eraserange 0x0 0x30001").message,
            "Error 63 \"Bad record number\" on line 1.\n");
  EXPECT_EQ(CompileAgain("#erase zz 0x1").message, "Error 13 \"Type mismatch\" on line 1.\n");
}

// "Hi" takes C2 DD FF, and the added 00 makes the block 4 bytes long. The byte at 0x10004 stays
// free between the blocks, which puts @u at 0x10005.
TEST_F(Directives, TextUnderDynamicOrgGetsAZeroByteAndItsBlockCountsIt) {
  CompileResult result = Compile("#dynamic 0x10000\n#org @t\n= Hi\n#org @u\nend");
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_EQ(Hex(RomBytes(0x10000, 6)), "C2 DD FF 00 FF 02");
  ASSERT_EQ(result.labels.size(), 2u);
  EXPECT_EQ(result.labels[0].size, 4u);
  EXPECT_EQ(result.labels[1].offset, 0x10005u);
}

// With autobanking on, the pointer's top byte becomes 08; with it off, the number is written as
// given. ON and off show that case does not matter, and an unknown word brings a warning instead
// of a failed compile.
TEST_F(Directives, AutobankSwitchesPointerForming) {
  CompileResult result = Compile(
      "#org 0x1000\n#autobank off\ngoto 0x1234\n#autobank ON\ngoto 0x1234\n#autobank maybe");
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_EQ(Hex(RomBytes(0x1000, 10)), "05 34 12 00 00 05 34 12 00 08");
  std::vector<std::string> body = Body(result);
  EXPECT_EQ(body[3], " > Autobanking is now OFF");
  EXPECT_EQ(body[7], " > Autobanking is now ON");
  EXPECT_EQ(std::vector<std::string>(body.end() - 3, body.end()),
            (std::vector<std::string>{"6 - #AUTOBANK",
                                      " > Warning: Autobank parameter should be either ON or OFF.",
                                      " > Autobanking is now ON anyway."}));
}

// The line after #break would fail if it were still read, and the "return" would change the FF at
// 0x1001.
TEST_F(Directives, BreakEndsBothPasses) {
  CompileResult result = Compile("#org 0x1000\nend\n#break\nbogus words\n#org 0x1001\nreturn");
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_EQ(Hex(RomBytes(0x1000, 2)), "02 FF");
  EXPECT_EQ(Body(result).back(), "3 - #BREAK");
  EXPECT_EQ(CompileAgain("#stop 1").message,
            "Too many parameters on line 1. The correct number is 0.");
}

TEST_F(Directives, DataNeedsAnOrgAndCountsAreChecked) {
  for (const char* script : {"= text", "#braille ab", "#raw 0x1", "#reserve 1"}) {
    EXPECT_EQ(Compile(script).message, "No #org/#seek directives were found.\nCannot compile.")
        << script;
  }
  // #raw takes a varying number of values, so its message names no correct count, unlike the one
  // for #erase.
  EXPECT_EQ(CompileAgain("#org 0x1000\n#raw").message, "Too less parameters on line 2.");
  EXPECT_EQ(CompileAgain("#erase 0x1").message,
            "Too less parameters on line 1. The correct number is 2.");
}

// The string must end right after \x80, since a hex escape in C++ takes in every hex digit that
// follows it.
TEST_F(Directives, TextWithACharacterTheGameLacksFailsTheLine) {
  // 0x80 is the euro sign in Windows-1252.
  EXPECT_EQ(Compile("#org 0x1000\n= price \x80").message,
            "Error 9 \"Subscript out of range\" on line 2.\n");
}

}  // namespace
}  // namespace korvex::testing
