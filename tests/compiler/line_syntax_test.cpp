/*
 * Compiles short scripts and compares the bytes left in the ROM, or the exact failure message,
 * with what is expected. Most cases are rows of one table, run by a single parameterised test that
 * picks the success or the failure check from the row. The separate tests cover what a row cannot
 * hold: log lines, compiler state, the game code, the ROM's end and missing files. They change
 * `rom` or `request` before compiling, because the compile reads its input from there. The last
 * test does without the fixture and builds an empty ROM itself.
 */
#include <gtest/gtest.h>

#include "support/compile_fixture.h"

namespace korvex::testing {
namespace {

// A row sets either `bytes` or `message` and leaves the other null; a null `message` means that
// the script must compile.
struct Case {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  const char* script;
  // Upper-case hex pairs with one space between them; the test derives the byte count from this
  // spacing.
  const char* bytes;    // at 0x1000 after a successful compile
  // Compared whole, line breaks included: the numbered "Error" messages end in a newline, while
  // the keyword and parameter count messages do not.
  const char* message;  // exact failure message otherwise
};

// GoogleTest builds a new fixture object for each row, so rows can run in any order or alone.
class LineSyntax : public CompileFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(LineSyntax, CompilesOrFailsExactly) {
  const Case& c = GetParam();
  CompileResult result = Compile(c.script);
  if (c.message == nullptr) {
    // Ends the test on failure, since the ROM's bytes would say nothing useful after a failed
    // compile.
    ASSERT_TRUE(result.success) << result.message;
    std::string expected = c.bytes;
    // Each byte takes three characters except the last, which has no space after it. "16 00 80 01
    // 00" has 14 characters, and (14 + 1) / 3 gives 5 bytes to read.
    EXPECT_EQ(Hex(RomBytes(0x1000, (expected.size() + 1) / 3)), expected);
  } else {
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, c.message);
  }
}

// Two spaces make an empty parameter, so "setvar  0x8000 1" counts three instead of two. How a
// number is written matters as well: decimal 40000 overflows a word, but the same value as 0x9C40
// is stored, low byte first, as 40 9C. Pointers up to 0x1FFFFFF get 0x8000000 added, so that value
// becomes 0x9FFFFFF and is written FF FF FF 09; 0x2000000 and 0 are written unchanged. With only
// defines nothing is written, and the FF expected there is the ROM's blank content.
const Case kCases[] = {
    {"native", "#org 0x1000\nsetvar 0x8000 1", "16 00 80 01 00", nullptr},
    {"mixed_case", "#ORG 0x1000\nSetVar 0x8000 0X1", "16 00 80 01 00", nullptr},
    {"two_spaces", "#org 0x1000\nsetvar  0x8000 1", nullptr,
     "Too many parameters on line 2. The correct number is 2."},
    {"leading_space", "#org 0x1000\n setvar 0x8000 1", nullptr, "Unknown keyword \"\" at line 2."},
    {"tab_stays_in_token", "#org 0x1000\nsetvar\t0x8000 1", nullptr,
     "Unknown keyword \"setvar\t0x8000\" at line 2."},
    {"too_few", "#org 0x1000\nsetvar 0x8000", nullptr,
     "Too less parameters on line 2. The correct number is 2."},
    {"line_comments", "#org 0x1000\nsetvar 0x8000 1 ; note\nend // x\nend ' y",
     "16 00 80 01 00 02 02", nullptr},
    {"block_comment_same_line_drops_rest", "#org 0x1000\nsetvar 0x8000 /* x */ 1", nullptr,
     "Too less parameters on line 2. The correct number is 2."},
    {"block_comment_across_lines", "#org 0x1000\nend /* a\nb\nc */return\nbogus", nullptr,
     "Unknown keyword \"bogus\" at line 5."},
    {"block_comment_statements", "#org 0x1000\nend /* a\nb\nc */return", "02 03", nullptr},
    // The text after "*/" keeps its leading space, which makes an empty keyword.
    {"block_comment_rest_keeps_leading_space", "#org 0x1000\nend /* a\nc */ return", nullptr,
     "Unknown keyword \"\" at line 3."},
    {"unterminated_block_comment", "#org 0x1000\nreturn /* never closed\nbogus\nbogus", "03",
     nullptr},
    {"comment_marker_in_block_start", "#org 0x1000\n; /* not a block comment\nend", "02", nullptr},
    {"no_org", "end", nullptr, "No #org/#seek directives were found.\nCannot compile."},
    {"unknown_before_org", "bogus", nullptr,
     "No #org/#seek directives were found.\nCannot compile."},
    {"unknown_directive", "#org 0x1000\n#bogus 1", nullptr,
     "Unknown keyword \"#bogus\" at line 2."},
    {"unknown_directive_without_parameters", "#org 0x1000\n#frobnicate", nullptr,
     "Unknown keyword \"#frobnicate\" at line 2."},
    {"only_defines", "#define a 1\n#define b 2", "FF", nullptr},
    {"word_hex_pattern", "#org 0x1000\nsetvar 0x8000 0xFFFF", "16 00 80 FF FF", nullptr},
    {"word_negative_decimal", "#org 0x1000\nsetvar 0x8000 -1", "16 00 80 FF FF", nullptr},
    {"word_decimal_overflow", "#org 0x1000\nsetvar 0x8000 40000", nullptr,
     "Error 6 \"Overflow\" on line 2.\nWrong parameter type.\n"},
    {"word_hex_40000", "#org 0x1000\nsetvar 0x8000 0x9C40", "16 00 80 40 9C", nullptr},
    {"word_hex_overflow", "#org 0x1000\nsetvar 0x8000 0x10000", nullptr,
     "Error 6 \"Overflow\" on line 2.\nWrong parameter type.\n"},
    {"byte_range", "#org 0x1000\nsetbyte 255", "0E FF", nullptr},
    {"byte_negative", "#org 0x1000\nsetbyte -1", nullptr,
     "Error 6 \"Overflow\" on line 2.\nWrong parameter type.\n"},
    {"dword", "#org 0x1000\ngivemoney 0xFFFFFFFF 0", "90 FF FF FF FF 00", nullptr},
    {"dword_negative", "#org 0x1000\ngivemoney -2147483648 0", "90 00 00 00 80 00", nullptr},
    {"dword_overflow", "#org 0x1000\ngivemoney 2147483648 0", nullptr,
     "Error 6 \"Overflow\" on line 2.\nWrong parameter type.\n"},
    {"huge_number", "#org 0x1000\ngivemoney 99999999999999999999999999999999 0", nullptr,
     "Error 6 \"Overflow\" on line 2.\nWrong parameter type.\n"},
    {"missing_define", "#org 0x1000\nsetflag noname", nullptr,
     "Error 13 \"Type mismatch\" on line 2.\nMissing #define.\n"},
    {"malformed_hex", "#org 0x1000\nsetflag 0xzz", nullptr,
     "Error 13 \"Type mismatch\" on line 2.\n"},
    {"missing_label", "#org 0x1000\ngoto @nowhere", nullptr,
     "Error 13 \"Type mismatch\" on line 2.\nMissing dynamic label.\n"},
    {"label_in_word", "#org 0x1000\nsetvar @x 1", nullptr,
     "Error 13 \"Type mismatch\" on line 2.\nMissing #define.\n"},
    {"pointer_offset_banked", "#org 0x1000\ngoto 0x1FFFFFF", "05 FF FF FF 09", nullptr},
    {"pointer_address_kept", "#org 0x1000\ngoto 0x2000000", "05 00 00 00 02", nullptr},
    {"pointer_zero", "#org 0x1000\ngoto 0", "05 00 00 00 00", nullptr},
    {"pointer_overflow", "#org 0x1000\ngoto 0xA000000", nullptr,
     "Error 6 \"Overflow\" on line 2.\nWrong parameter type.\n"},
    {"pointer_negative", "#org 0x1000\ngoto -5", nullptr,
     "Error 13 \"Type mismatch\" on line 2.\n"},
    {"org_beyond_rom", "#org 0x30001\nend", nullptr, "Error 63 \"Bad record number\" on line 1.\n"},
    {"org_type_error_no_marker", "#org zz\nend", nullptr,
     "Error 13 \"Type mismatch\" on line 1.\n"},
    {"seek_synonym", "#seek 0x1000\nend", "02", nullptr},
    {"trnbattle_native", "#org 0x1000\ntrnbattle 0x0 0x1 0x0 @c @d", nullptr,
     "Error 13 \"Type mismatch\" on line 2.\nMissing dynamic label.\n"},
};

INSTANTIATE_TEST_SUITE_P(Compiler, LineSyntax, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(CompileFixture, NativeCommandLogShowsOpcodeNameSizeAndValues) {
  CompileResult result = Compile("#org 0x1000\n\n\n\n\n\nsetvar 0x8000 0x1\ngoto 0x1234");
  ASSERT_TRUE(result.success) << result.message;
  // The bracket gives the bytes written: one opcode and two words for SETVAR, one opcode and a
  // four-byte pointer for GOTO. The pointer is logged as stored, with 0x8000000 already added to
  // 0x1234.
  EXPECT_EQ(Body(result),
            (std::vector<std::string>{
                "1 - #ORG", " > lNewOffset = 0x1000", "7 - (16) - SETVAR [+5]", " > iWord = 0x8000",
                " > iWord = 0x1", "8 - (05) - GOTO [+5]", " > pPointer = 0x8001234"}));
}

TEST_F(CompileFixture, TrnbattleLogsTheDatabaseName) {
  CompileResult result = Compile("#org 0x1000\ntrnbattle 0x0 0x1 0x0 0x0 0x0");
  ASSERT_TRUE(result.success) << result.message;
  // Entries 0 and 1 belong to #org. The size is 14: opcode and kind take one byte each, then come
  // two words and two pointers, 1 + 1 + 2 + 2 + 4 + 4.
  EXPECT_EQ(Body(result)[2], "2 - (5C) - TRAINERBATTLE [+14]");
  EXPECT_EQ(Hex(RomBytes(0x1000, 14)), "5C 00 01 00 00 00 00 00 00 00 00 00 00 00");
}

TEST_F(CompileFixture, HighestOpcodeFollowsTheGame) {
  rom.Game("AXV");
  EXPECT_TRUE(Compile("#org 0x1000\nwaitcry").success);
  CompileResult result = CompileAgain("#org 0x1000\nbufferboxname 0x0 0x1");
  // "Invalid" differs from "Unknown" here: the compiler knows this command, but its opcode lies
  // above what the game supports.
  EXPECT_EQ(result.message, "Invalid keyword \"bufferboxname\" at line 2.");
  // The limit and the game code can still be read from the state after the failed compile.
  EXPECT_EQ(state.highest_opcode, 0xC5);
  EXPECT_EQ(state.game_code, "AXV");
}

TEST_F(CompileFixture, WritesUpToTheLastByteButNotPast) {
  // The ROM is 0x30000 bytes long. Five bytes from 0x2FFFB end exactly there, while from 0x2FFFC
  // the last one would fall outside.
  EXPECT_TRUE(Compile("#org 0x2FFFB\nsetvar 0x8000 0x1").success);
  EXPECT_EQ(Hex(RomBytes(0x2FFFB, 5)), "16 00 80 01 00");
  CompileResult result = CompileAgain("#org 0x2FFFC\nsetvar 0x8000 0x1");
  EXPECT_EQ(result.message, "Error 63 \"Bad record number\" on line 2.\n");
  EXPECT_EQ(result.failing_line, 2);
}

TEST_F(CompileFixture, FailureMessagesNameTheScriptFile) {
  // Only names the script in messages here; the text compiled is still the one passed in.
  request.script_path = "/scripts/first.ivc";
  CompileResult result = Compile("#org 0x1000\nbogus");
  EXPECT_EQ(result.message, "Unknown keyword \"bogus\" at line 2.\nFile: \"/scripts/first.ivc\".");
  result = CompileAgain("#org 0x1000\nsetflag nothing");
  // The file's line stands between the error and its hint, so the hint stays last. In the keyword
  // message above it comes at the end, without a newline.
  EXPECT_EQ(result.message,
            "Error 13 \"Type mismatch\" on line 2.\nFile: \"/scripts/first.ivc\".\nMissing "
            "#define.\n");
}

TEST_F(CompileFixture, KeywordInMessagesShowsTheHexPrefixAsWritten) {
  // "#define x 5" makes the second pass see "set0x..." in a keyword it rewrote.
  CompileResult result = Compile("#org 0x1000\n#define setvar set0xvar\nsetvar 0x8000 1");
  // The define replaces the command word itself, so the message shows the replacement and gives
  // the line where it was used, not the #define's.
  EXPECT_EQ(result.message, "Unknown keyword \"set0xvar\" at line 3.");
}

TEST_F(CompileFixture, MissingRomAndUnreadableRom) {
  request.rom_path = (dir / "absent.gba").string();
  CompileResult result = Compile("#org 0x1000\nend");
  EXPECT_EQ(result.message, "The specified ROM doesn't exist.");
  // A folder exists but cannot be read as a ROM, which must give a different message from a
  // missing path.
  request.rom_path = dir.Path().string();  // a folder
  result = CompileAgain("#org 0x1000\nend");
  EXPECT_EQ(result.message, "Error 75 \"Path/File access error\".");
}

TEST_F(CompileFixture, MissingScriptFileIsErrorFiftyThree) {
  // The direct call below bypasses the fixture's own Compile, so the ROM is written by hand. The
  // script must be the only thing missing.
  rom.WriteTo(RomPath());
  CompileRequest missing;
  missing.rom_path = RomPath().string();
  missing.script_path = (dir / "none.ivc").string();
  CompileResult result = korvex::Compile(missing, state);
  EXPECT_EQ(result.message,
            "Error 53 \"File not found\".\nFile: \"" + missing.script_path + "\".\n");
  // No script line was reached, and 0 stands for that because lines count from 1.
  EXPECT_EQ(result.failing_line, 0);
}

}  // namespace
}  // namespace korvex::testing

namespace korvex::testing {
namespace {

TEST(EmptyRom, FirstWriteIsOutsideIt) {
  TempDir dir;
  const auto path = dir / "empty.gba";
  RomBuilder(0).WriteTo(path);
  CompileRequest request;
  request.rom_path = path.string();
  request.script_text = "#org 0x0\nend";
  CompilerState state;
  EXPECT_EQ(korvex::Compile(request, state).message, "Error 63 \"Bad record number\" on line 2.\n");
  EXPECT_TRUE(ReadFileBytes(path).empty());
}

}  // namespace
}  // namespace korvex::testing
