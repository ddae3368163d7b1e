/*
 * Feeds small scripts to the script checker and compares the problems it returns by place, code,
 * wording and severity. Most tests pass a script and a game code to CheckText; the others fill in
 * a CheckRequest with real ROMs, scripts or headers from a temporary folder. Two kinds of bad
 * outcome are kept apart throughout: a failure means that the input could not be checked, while
 * problems describe the script itself. Problem lists are mostly compared whole and in order, so a
 * surplus report fails a test just as a missing one does.
 */
#include "compiler/check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/check_text.h"
#include "support/rom_builder.h"

namespace korvex::testing {
namespace {

// "LINE:COLUMN:LENGTH CODE" for each problem, in the result's order.
std::vector<std::string> Places(const CheckResult& result) {
  std::vector<std::string> places;
  for (const Problem& p : result.problems)
    places.push_back(std::to_string(p.line) + ":" + std::to_string(p.column) + ":" +
                     std::to_string(p.length) + " " + p.code);
  return places;
}

// Returns the first match or null. The pointer leads into the given result, which must outlive it.
const Problem* Find(const CheckResult& result, int line, const std::string& code) {
  for (const Problem& p : result.problems) {
    if (p.line == line && p.code == code) return &p;
  }
  return nullptr;
}

// The name becomes part of the test's name, so it must be unique and hold only characters
// GoogleTest accepts there. The expected list is complete: an empty one means that the script must
// raise neither errors nor warnings.
struct Case {
  const char* name;
  const char* game;
  const char* script;
  std::vector<std::string> expected;
};

class CheckCases : public ::testing::TestWithParam<Case> {};

TEST_P(CheckCases, FindsEveryProblemInPlace) {
  const Case& c = GetParam();
  const CheckResult result = CheckText(c.script, c.game);
  // Checked apart from the problems, because a check that could not run may also leave the problem
  // list empty and would then pass the cases that expect none.
  EXPECT_EQ(result.failure, "");
  EXPECT_EQ(Places(result), c.expected);
}

// In TextOneGlyphTooWide the first box needs 42 for the name, 6 for the space and 27 * 6 = 162 for
// the digits: 210 pixels, two more than fit. With 26 digits it needs 204 and passes. Each box of a
// string is measured by itself, so the second report starts at column 41, after the \p. In
// WarningsOfAWholeScript, @main is not reported although nothing points to it: a script may be
// started from outside, while an unreferenced text, movement or braille block is reported.
INSTANTIATE_TEST_SUITE_P(
    Scripts, CheckCases,
    ::testing::Values(
        Case{"ErrorsOfEveryStatement",
             "",
             "#org 0x100\n"
             "setvar 0x8000 40000\n"
             "setflag noflag\n"
             "goto @nowhere\n"
             "foo\n"
             "setvar 0x8000\n"
             "setvar 0x8000 1 2\n"
             "= caf\x80\n"
             "cmdd5\n"
             "end\n",
             {"2:15:5 E6", "3:9:6 E13", "4:6:8 E13", "5:1:3 unknown-keyword",
              "6:1:6 too-few-parameters", "7:17:1 too-many-parameters", "8:6:1 E9",
              "9:1:5 invalid-keyword", "10:1:3 unreachable"}},
        Case{"CodeBeforeAnyOrg",
             "",
             "setvar 0x8000 0x1\nSETVAR 0x8000 0x1\n#org 0x100\nend",
             {"1:1:6 no-org", "2:1:6 no-org"}},
        Case{"DuplicateLabel", "", "#dynamic 0x800000\n#org @a\nend\n#org @a\nend", {"4:6:2 E457"}},
        // The failed #org still names its block: the goto is not reported again.
        Case{"NoDynamicStart", "", "#org @a\nend\n#org 0x100\ngoto @a", {"1:6:2 no-dynamic-start"}},
        Case{"DefineSubstitutedOnTheNameWritten",
             "",
             "#define big 0x1FFFF\n#org 0x100\nsetvar 0x8000 big\nsetvar 0x8000 big",
             {"3:15:3 E6", "4:15:3 E6"}},
        Case{"ColumnsAfterABlockComment",
             "",
             "#org 0x100\n/* a\nb */setvar 0x8000 zz",
             {"3:19:2 E13"}},
        Case{"AliasedKeyword", "", "#alias setvar sv\n#org 0x100\nsv 0x8000 0xZZ", {"3:11:4 E13"}},
        Case{"MissingTargetOfIf", "", "#org 0x100\nif 0x1 goto", {"2:8:4 E9"}},
        Case{"MissingHeader", "", "#include nothere.ivh\n", {"1:10:11 E53"}},
        // A block past the end of the image has no room; its lines are not
        // reported again for running off the end.
        Case{"NoRoomAtTheEndOfTheImage",
             "BPR",
             "#dynamic 0xFFFFF8\n#org @a\n= Hello there, friend\n#org @b\n#raw 0x1 0x2\n"
             "#org 0x100\nmsgbox @a 0x6\nmsgbox @b 0x6\nend\n",
             {"2:6:2 no-free-space"}},
        // Emerald's free byte is zero, which the search also reads past the end:
        // the compile places the block and fails on the write.
        Case{"EmeraldRunsOffTheEnd",
             "BPE",
             "#dynamic 0xFFFFF8\n#org @a\n= Hello there, friend\n#org 0x100\nmsgbox @a 0x6\n"
             "end\n",
             {"3:1:21 E63"}},
        Case{"RubyLacksLaterCommands",
             "AXV",
             "#org 0x100\nbufferboxname 0x0 0x1\nwaitcry",
             {"2:1:13 invalid-keyword"}},
        Case{
            "EmeraldOnlyWordsElsewhere", "BPR", "#org 0x100\ncmdd3 0x1", {"2:1:5 invalid-keyword"}},
        Case{"RubyReadsShowboxAsWeDo", "AXV", "#org 0x100\nshowbox 0x0 0x0 0x1 0x1", {}},
        Case{"FireRedReadsShowboxBare",
             "BPR",
             "#org 0x100\nshowbox 0x0 0x0 0x1 0x1\ncmdc8",
             {"2:1:7 disputed-layout", "3:1:5 disputed-layout"}},
        Case{"EmeraldReadsD3AndD4Otherwise",
             "BPE",
             "#org 0x100\nbraille2 0x800000\nbufferitems 0x0 0x1 0x2\ncmdd3 0x1",
             {"2:1:8 disputed-layout", "3:1:11 disputed-layout"}},
        Case{
            "WarningsOfAWholeScript",
            "",
            "#dynamic 0x800000\n"                                         // 1
            "#org @main\n"                                                // 2
            "msgbox @other 0x6\n"                                         // 3
            "applymovement 0xFF @move\n"                                  // 4
            "pokemart @mart\n"                                            // 5
            "goto @text\n"                                                // 6
            "setvar 0x8000 0x1\n"                                         // 7
            "#org @other\n"                                               // 8
            "comparebanks 0x1 0x2\n"                                      // 9
            "end\n"                                                       // 10
            "#org @text\n"                                                // 11
            "= Hello [plyer]! This line is much too long for the box.\n"  // 12
            "#org @unused\n"                                              // 13
            "= One\\nTwo\\nThree\n"                                       // 14
            "#org @move\n"                                                // 15
            "#raw 0x10 0xFE\n"                                            // 16
            "#org @mart\n"                                                // 17
            "#raw word 0xD word 0x0\n"                                    // 18
            "#org @lonelymove\n"                                          // 19
            "#raw 0x10 0xFE\n"                                            // 20
            "#org @dots\n"                                                // 21
            "#braille hello\n",                                           // 22
            {"3:8:6 label-kind", "6:6:5 label-kind", "7:1:17 unreachable", "9:1:12 disputed-layout",
             "12:3:54 text-too-wide", "12:9:7 unknown-text-code", "13:6:7 unused-block",
             "14:11:2 text-too-many-lines", "19:6:11 unused-block", "21:6:5 unused-block"}},
        // Names and buffers fit as the games' own texts use them; \l scrolls, \p starts a box.
        Case{"TextThatFits",
             "",
             "#org 0x100\n"
             "= [player] is here, and so is [rival]\n"
             "= 123456789012345678901234567890123\\p1234567890123456789012345678901234\n"
             "= One\\nTwo\\lThree\\lFour\\pFive\\nSix\n"
             "= [red_fr]Red[buffer1]\\h41[A]\n",
             {}},
        // FireRed's box holds 208 pixels: [player] 42, a space and digits 6 each.
        Case{"TextOneGlyphTooWide",
             "",
             "#org 0x100\n= [player] "
             "123456789012345678901234567\\p12345678901234567890123456789012345\n"
             "= [player] 12345678901234567890123456\\p1234567890123456789012345678901234",
             {"2:3:36 text-too-wide", "2:41:35 text-too-wide"}},
        // Ruby's and Emerald's box holds 216 pixels; their space is 3 wide.
        Case{"TextOneGlyphTooWideOnRuby",
             "AXV",
             "#org 0x100\n= [rival] 12345678901234 123456789012341\n"
             "= [rival] 12345678901234 12345678901234\n",
             {"2:3:38 text-too-wide"}},
        Case{"TextOneGlyphTooWideOnEmerald",
             "BPE",
             "#org 0x100\n= [player]12345678901234567890123456789.\n"
             "= [player]12345678901234567890123456789\n",
             {"2:3:38 text-too-wide"}}),
    [](const ::testing::TestParamInfo<Case>& test) { return std::string(test.param.name); });

TEST(Check, MessagesNameTheThing) {
  // The script has one mistake on each line after the #org. The byte 0x80 is the euro sign in
  // Windows-1252, which is why the message names U+20AC and holds its UTF-8 form.
  const CheckResult result = CheckText(
      "#org 0x100\nsetvar 0x8000 40000\nsetflag noflag\ngoto @nowhere\nsetvar 0x8000\n"
      "setvar 0x8000 1 2\n= caf\x80\ncmdd5\nsetvr 0x8000 0x1\n");
  const std::vector<std::pair<int, std::string>> expected = {
      {2,
       "Error 6 \"Overflow\" on line 2. Wrong parameter type. \"40000\" does not fit parameter 2 "
       "of \"setvar\", a word: -32768 to 32767, or 0x0 to 0xFFFF."},
      {3,
       "Error 13 \"Type mismatch\" on line 3. Missing #define. \"noflag\" is not defined by the "
       "script or the headers it reads."},
      {4,
       "Error 13 \"Type mismatch\" on line 4. Missing dynamic label. \"@nowhere\" is not the label "
       "of any #org in the script."},
      {5,
       "Too less parameters on line 5. The correct number is 2. Parameter 2 (word) of \"setvar\" "
       "is missing."},
      {6,
       "Too many parameters on line 6. The correct number is 2. \"setvar\" takes 2 parameters; "
       "1 more given."},
      {7,
       "Error 9 \"Subscript out of range\" on line 7. Game text cannot hold the character "
       "\"\xE2\x82\xAC\" (U+20AC)."},
      {8,
       "Invalid keyword \"cmdd5\" at line 8. \"cmdd5\" is opcode 0xD5; FireRed has opcodes up to "
       "0xD4."},
      {9,
       "Unknown keyword \"setvr\" at line 9. No command, statement or directive is called "
       "\"setvr\". Did you mean \"setvar\"?"},
  };
  // The loop below indexes both lists, so a different length must end the test here.
  ASSERT_EQ(result.problems.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(result.problems[i].line, expected[i].first);
    EXPECT_EQ(result.problems[i].message, expected[i].second);
    // All of these stop a compile and must be errors; the next test holds the counterpart for
    // warnings.
    EXPECT_EQ(result.problems[i].severity, Severity::kError);
  }
}

TEST(Check, WarningsNameTheThing) {
  const CheckResult result = CheckText(
      "#dynamic 0x800000\n#org @m\ngoto @t\nend\n#org @t\n= [plyer]\n#org @u\n= x\n"
      "#org 0x100\ncomparebanks 0x1 0x2\nbufferitems 0x0 0x1 0x2\n",
      "BPE");
  // A missing problem becomes "(none)", so the comparison fails with readable text instead of
  // following a null pointer.
  auto message = [&](int line, const std::string& code) {
    const Problem* p = Find(result, line, code);
    return p == nullptr ? std::string("(none)") : p->message;
  };
  EXPECT_EQ(message(3, "label-kind"),
            "\"@t\" is a string block, but \"goto\" expects a script there.");
  EXPECT_EQ(message(4, "unreachable"),
            "Nothing reaches this line: \"goto\" on line 3 ends the block before it, and only a "
            "block's start can be jumped to.");
  EXPECT_EQ(message(6, "unknown-text-code"),
            "The games know no text code \"[plyer]\": it is written as its characters.");
  EXPECT_EQ(message(7, "unused-block"),
            "The string block @u is never used: nothing in the script points to it.");
  // The sizes include the opcode byte. Written out, comparebanks is 1 + 2 + 2 = 5 bytes, but the
  // games read 1 + 1 + 1 = 3, so the last two would be run as further commands.
  EXPECT_EQ(message(10, "disputed-layout"),
            "The games' own scripts read command 0x1B (\"comparebanks\") as two bytes (two "
            "script-local values compared): 3 bytes, 2 fewer than the 5 written here.");
  // Here too the opcode counts: Emerald reads that one byte and would go on into the five
  // parameter bytes.
  EXPECT_EQ(message(11, "disputed-layout"),
            "Emerald reads command 0xD4 (\"bufferitems\") without parameters: 1 byte, 5 fewer "
            "than the 6 written here.");
  for (const Problem& p : result.problems) EXPECT_EQ(p.severity, Severity::kWarning) << p.code;
}

TEST(Check, ScriptsThatCompileHaveNoErrors) {
  // What the decompiler prints and the templates hold compiles, and checks clean.
  const CheckResult result = CheckText(
      "#dynamic 0x800000\n\n#org @start\nlock\nfaceplayer\nmsgbox @string1 MSG_NORMAL ' \"Hi\"\n"
      "applymovement LASTTALKED @move1\nwaitmovement 0x0\nif 0x1 goto @snippet1\nrelease\nend\n\n"
      "#org @snippet1\ngiveitem 0xD 0x1 MSG_OBTAIN\ntrainerbattle 0x0 0x1 0x0 @string1 @string1\n"
      "return\n\n#org @string1\n= Hi\n\n#org @move1\n#raw 0x10 ' Step Down\n#raw 0xFE\n");
  // Not even a warning may appear. Names such as MSG_NORMAL and LASTTALKED are not defined in the
  // script, so they have to come from the headers, and everything after an apostrophe is a
  // comment.
  EXPECT_EQ(Places(result), std::vector<std::string>{});
}

// GoogleTest builds a new fixture for each test, so each one gets a temporary folder of its own.
class CheckAgainstRom : public ::testing::Test {
 protected:
  // The only free space is the 0x8000 bytes of 0xFF at 0x10000, because this game's free byte is
  // 0xFF. The zeros that fill the rest count as used.
  std::string Rom() {
    return RomBuilder(0x30000, 0x00)
        .Game("BPR")
        .Fill(0x10000, 0x8000, 0xFF)
        .WriteTo(dir / "r.gba")
        .string();
  }
  // The script goes in as text, without a file. The resources folder of the source tree serves as
  // the program's folder, where headers are looked up.
  CheckResult Run(const std::string& script, const std::string& rom) {
    CheckRequest request;
    request.script_text = script;
    request.rom_path = rom;
    request.program_folder = KORVEX_SOURCE_DIR "/resources";
    return Check(request);
  }
  TempDir dir;
};

TEST_F(CheckAgainstRom, UsesItsSizeAndFreeSpaceAndLeavesItAsItWas) {
  const std::string rom = Rom();
  const std::vector<std::uint8_t> before = ReadFileBytes(rom);
  const CheckResult result =
      Run("#erase 0x100 0x10\n#dynamic 0x10000\n#org @fits\n#reserve 0x7000\n#org @big\n"
          "#reserve 0x2000\n#org 0x2FFFF\nsetvar 0x8000 0x1\n#org 0x100\ngoto @big\ncmdd5\n",
          rom);
  EXPECT_EQ(result.failure, "");
  EXPECT_EQ(Places(result), (std::vector<std::string>{"5:6:4 no-free-space", "8:1:17 E63",
                                                      "11:1:5 invalid-keyword"}));
  // The second block is short of room because of the first.
  EXPECT_TRUE(result.problems[0].message.ends_with("none are left after the blocks before it."))
      << result.problems[0].message;
  // The script holds an #erase and blocks to place, which a compile would write. The check must
  // work out their effect without touching the file.
  EXPECT_EQ(ReadFileBytes(rom), before);
}

TEST_F(CheckAgainstRom, UnreadableInputIsAFailureNotAProblem) {
  CheckRequest request;
  // With only a path and no text, the checker has to read the script itself.
  request.script_path = (dir / "missing.ivc").string();
  CheckResult result = Check(request);
  EXPECT_NE(result.failure.find("missing.ivc"), std::string::npos);
  EXPECT_TRUE(result.problems.empty());

  result = Run("#org 0x100\nend", (dir / "missing.gba").string());
  EXPECT_NE(result.failure.find("missing.gba"), std::string::npos);

  // A game code passed by name must be a known one. A ROM with an unknown code is checked all the
  // same, as the text-width test below shows.
  result = CheckText("#org 0x100\nend", "XYZ");
  EXPECT_NE(result.failure.find("XYZ"), std::string::npos);
}

TEST_F(CheckAgainstRom, SymbolsOfScriptAndHeadersWithTheirPlaces) {
  std::ofstream(dir / "extra.ivh") << "' items\n#define ITEM_X 0x1\n#alias msgbox mb\n";
  CheckRequest request;
  request.script_text =
      "#define Flag 0x200\n#alias setvar sv\n#dynamic 0x800000\n#org @Main\nmb @t 0x6\nend\n"
      "#org @t\n= Hi\n#org @m\n#raw 0x10 0xFE\n";
  // No file of this name is written: the text above is what gets checked, and the path only names
  // the script in the symbols.
  request.script_path = "s.ivc";
  // Without this the symbols of the standard header would join the list below.
  request.read_std_header = false;
  request.extra_headers = {(dir / "extra.ivh").string()};
  const CheckResult result = Check(request);
  std::vector<std::string> symbols;
  for (const Symbol& s : result.symbols) {
    const char* kind = s.kind == SymbolKind::kLabel    ? "label"
                       : s.kind == SymbolKind::kDefine ? "define"
                                                       : "alias";
    // A header's symbol carries its path in the temporary folder, which differs from run to run,
    // so only the file name is compared.
    std::string file =
        s.file == "s.ivc" ? "s.ivc" : std::filesystem::path(s.file).filename().string();
    symbols.push_back(std::string(kind) + " " + s.name + "=" + s.detail + " " + file + ":" +
                      std::to_string(s.line) + ":" + std::to_string(s.column) + ":" +
                      std::to_string(s.length));
  }
  // Sorting makes the comparison independent of the order in which symbols are returned.
  std::sort(symbols.begin(), symbols.end());
  // The detail after "=" depends on the kind: a define's value, the keyword an alias stands for,
  // or what sort of block a label starts. Names keep the case in which they were written, and the
  // place is that of the name, not of the directive: "sv" in "#alias setvar sv" is at column 15.
  EXPECT_EQ(symbols, (std::vector<std::string>{
                         "alias mb=msgbox extra.ivh:3:15:2", "alias sv=setvar s.ivc:2:15:2",
                         "define Flag=0x200 s.ivc:1:9:4", "define ITEM_X=0x1 extra.ivh:2:9:6",
                         "label @Main=script s.ivc:4:6:5", "label @m=movement s.ivc:9:6:2",
                         "label @t=string s.ivc:7:6:2"}));
  EXPECT_EQ(Places(result), std::vector<std::string>{"9:6:2 unused-block"});
}

// Hostile input finishes with messages.
TEST(CheckRobustness, HostileScriptsFinish) {
  std::string junk;
  // 7919 is odd, so every run of 256 steps goes through all byte values once, including zero and
  // line ends. The largest product, 99999 * 7919, is about 792 million and still fits an int.
  for (int i = 0; i < 100000; ++i) junk.push_back(static_cast<char>((i * 7919) % 256));
  std::string labels = "#dynamic 0x800000\n";
  // A valid script in spite of its size: 100,000 blocks, each jumping to the first. It must come
  // back without a single problem.
  for (int i = 0; i < 100000; ++i) labels += "#org @l" + std::to_string(i) + "\ngoto @l0\n";
  // A text line of ten million characters, then a setvar with 500,000 parameters. The lambda is
  // called on the spot to build the parameters.
  const std::string long_line = "#org 0x100\n= " + std::string(10'000'000, 'a') + "\nsetvar" + [] {
    std::string ones;
    for (int i = 0; i < 500000; ++i) ones += " 1";
    return ones;
  }();
  const CheckResult results[] = {CheckText(junk), CheckText(labels), CheckText(long_line)};
  for (const CheckResult& result : results) {
    EXPECT_EQ(result.failure, "");
    for (const Problem& p : result.problems) {
      EXPECT_GE(p.line, 1);
      EXPECT_GE(p.column, 1);
      EXPECT_GE(p.length, 1);
      // Messages must stay short even when the offending text is millions of characters long, so
      // they cannot quote it whole.
      EXPECT_LT(p.message.size(), 1000u);
    }
  }
  EXPECT_FALSE(results[0].problems.empty());
  EXPECT_TRUE(results[1].problems.empty());
  // The surplus parameters give one report, not one each. It points at the first of them: in
  // "setvar 1 1 1" the third parameter is at column 12.
  EXPECT_EQ(Places(results[2]),
            (std::vector<std::string>{"2:3:10000000 text-too-wide", "3:12:1 too-many-parameters"}));
}

// The ROM's game picks the font and the box; a game we do not know is measured
// as FireRed.
TEST_F(CheckAgainstRom, MeasuresTextForItsGame) {
  // On FireRed this line needs 42 + 6 + 27 * 6 = 210 pixels, and the box holds 208. Emerald's box
  // holds 216 and its space is narrower, so there the same line fits.
  const std::string script = "#org 0x100\n= [player] 123456789012345678901234567\n";
  // Each call overwrites the same file with a ROM that differs only in its game code, so nothing
  // else can change the outcome.
  const auto warnings = [&](std::string_view code) {
    RomBuilder(0x30000, 0x00).Game(code).WriteTo(dir / "g.gba");
    return Places(Run(script, (dir / "g.gba").string()));
  };
  EXPECT_EQ(warnings("BPE"), std::vector<std::string>{});
  EXPECT_EQ(warnings("BPG"), std::vector<std::string>{"2:3:36 text-too-wide"});
  EXPECT_EQ(warnings("ZZZ"), std::vector<std::string>{"2:3:36 text-too-wide"});
}

TEST_F(CheckAgainstRom, ABlockWithoutRoomIsReportedOnce) {
  // Only 0x10 bytes lie between 0x2FFF0 and the end of this ROM, and they are zeros, which FireRed
  // does not count as free. The msgbox that uses @t must not lead to a second report.
  const CheckResult result = Run(
      "#dynamic 0x2FFF0\n#org @t\n= Hello there, friend\n#org 0x100\nmsgbox @t 0x6\nend\n", Rom());
  EXPECT_EQ(result.failure, "");
  EXPECT_EQ(Places(result), std::vector<std::string>{"2:6:2 no-free-space"});
  // The next line reads the first problem, so the test must not go on with an empty list.
  ASSERT_EQ(result.problems.size(), 1u);
  EXPECT_TRUE(result.problems[0].message.starts_with("Not enough free space found."))
      << result.problems[0].message;
}

// A header that could not be read does not count as read: an include that
// finds it by another path reads it.
TEST(CheckIncludes, AFailedIncludeIsNotTakenAsRead) {
  TempDir dir;
  std::filesystem::create_directory(dir / "scripts");
  // The header lies beside the script, not in the program's folder. The plain name is not found
  // there, while "./flags.ivh" is taken from the script's own folder.
  std::ofstream(dir / "scripts" / "flags.ivh") << "#define FLAG_SEEN 0x200\n";
  CheckRequest request;
  request.script_text =
      "#include flags.ivh\n#include \"flags.ivh\"\n#include ./flags.ivh\n#org 0x100\n"
      "setflag FLAG_SEEN\nend\n";
  request.script_path = (dir / "scripts" / "s.ivc").string();
  request.program_folder = dir.Path().string();
  request.read_std_header = false;
  const CheckResult result = Check(request);
  EXPECT_EQ(result.failure, "");
  EXPECT_EQ(Places(result), (std::vector<std::string>{"1:10:9 E53", "2:10:11 E53"}));
  ASSERT_EQ(result.problems.size(), 2u);
  EXPECT_EQ(result.problems[1].message,
            "Error 53 \"File not found\" on line 2. The header \"flags.ivh\" was not found. The "
            "quotes count as part of its name.");
}

TEST(CheckRobustness, HeaderThatIncludesItselfIsReadOnce) {
  TempDir dir;
  // The define stands after the self-include, so the header is still being read when it is asked
  // for again. It has to count as read from the moment it is opened, or the includes would never
  // end.
  std::ofstream(dir / "self.ivh") << "#include self.ivh\n#define SELFVALUE 1\n";
  CheckRequest request;
  request.script_text =
      "#include self.ivh\n#include self.ivh\n#org 0x100\nsetvar 0x8000 selfvalue\n";
  request.program_folder = dir.Path().string();
  const CheckResult result = Check(request);
  EXPECT_EQ(result.failure, "");
  // The second include in the script is skipped silently, and "selfvalue" finds SELFVALUE, as
  // defines are matched without regard to case.
  EXPECT_EQ(Places(result), std::vector<std::string>{});
  // A second reading of the header would list its define twice.
  EXPECT_EQ(result.symbols.size(), 1u);
}

}  // namespace
}  // namespace korvex::testing
