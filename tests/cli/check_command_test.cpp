/*
 * Runs the check command of korvex-cli as a separate process on small scripts and compares its
 * exit code, stdout and stderr. Each test writes its scripts and headers into the fixture's
 * temporary folder, which is also passed as the data directory, and then calls Run with the
 * remaining arguments. Most expectations compare the entire output, so an extra message fails a
 * test just as a missing one does. Changing a message's wording, position or order therefore means
 * changing the expected strings here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/rom_builder.h"
#include "support/run_program.h"

namespace korvex::testing {
namespace {

class CheckCommand : public ::testing::Test {
 protected:
  // The scripts use MSG_NORMAL without including a header, and this is the one place that defines
  // it, so it has to be written before the program runs.
  void SetUp() override { std::ofstream(dir_ / "std.ivh") << "#define MSG_NORMAL 6\n"; }
  // Returns the full path because the program's messages begin with it. Binary mode keeps line
  // ends and single bytes such as 0xE9 as given. A folder in the name must already exist. The
  // temporary stream closes at the end of its statement, so the file is complete before Run
  // starts.
  std::string Script(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return (dir_ / name).string();
  }
  // Puts the fixed arguments in front, so Run({bad}) becomes check --data-dir, the folder, then
  // the script. Options under test thus follow the data directory.
  ProgramResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"check", "--data-dir", dir_.Path().string()});
    return RunProgram(KORVEX_CLI, args);
  }

  // GoogleTest builds a new fixture object for every test, so files from one test are not shared
  // with the next through this member.
  TempDir dir_;
};

TEST_F(CheckCommand, PrintsEveryProblemAndExitsOneOnErrors) {
  const std::string bad = Script("bad.ivc",
                                 "#dynamic 0x800000\n#org @main\nsetvar 0x8000 40000\n"
                                 "msgbox @t MSG_NORMAL\nend\nrelease\n#org @t\n= Hi [plyer]\n"
                                 "#org @u\n= Caf\xE9\nsetflag noflag\n");
  const ProgramResult result = Run({bad});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            bad +
                ":3:15: error: Error 6 \"Overflow\" on line 3. Wrong parameter type. \"40000\" "
                "does not fit parameter 2 of \"setvar\", a word: -32768 to 32767, or 0x0 to "
                "0xFFFF. [E6]\n" +
                bad +
                ":6:1: warning: Nothing reaches this line: \"end\" on line 5 ends the block "
                "before it, and only a block's start can be jumped to. [unreachable]\n" +
                bad +
                ":8:6: warning: The games know no text code \"[plyer]\": it is written as "
                "its characters. [unknown-text-code]\n" +
                bad +
                ":11:9: error: Error 13 \"Type mismatch\" on line 11. Missing #define. "
                "\"noflag\" is not defined by the script or the headers it reads. [E13]\n");
}

// Pins down the three exit codes: 0 for no errors, even with warnings; 1 for an error in a script
// or a file that cannot be read; 2 for a wrong command line. The Ruby script passes until --game
// axv is given, and game codes work in either case.
TEST_F(CheckCommand, ExitCodesAndGames) {
  const std::string clean = Script("clean.ivc", "#org 0x100\nmsgbox 0x800000 MSG_NORMAL\nend\n");
  const std::string warned = Script("warned.ivc", "#org 0x100\nend\nend\n");
  const std::string ruby = Script("ruby.ivc", "#org 0x100\nbufferboxname 0x0 0x1\n");
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    // A part that stdout must contain; an empty string means that stdout must be empty.
    std::string out_has;
  };
  // In the --header row the script's path is taken as the header, which leaves no script to check.
  // Giving both --game and --rom is a usage error, while a ROM that does not exist gives 1.
  const Case cases[] = {
      {{clean}, 0, ""},
      {{warned}, 0, ":3:1: warning:"},
      {{ruby}, 0, ""},
      {{"--game", "axv", ruby}, 1, "[invalid-keyword]"},
      {{"--game", "BPR", clean, ruby, warned}, 0, "warned.ivc:3:1: warning:"},
      {{(dir_ / "missing.ivc").string()}, 1, ""},
      {{}, 2, ""},
      {{"--game", "XYZ", clean}, 2, ""},
      {{"--game", "BPR", "--rom", "r.gba", clean}, 2, ""},
      {{"--format", "xml", clean}, 2, ""},
      {{"--header", clean}, 2, ""},
      {{"--rom", (dir_ / "missing.gba").string(), clean}, 1, ""},
  };
  for (const Case& c : cases) {
    const ProgramResult result = Run(c.args);
    EXPECT_EQ(result.exit_code, c.exit_code) << ::testing::PrintToString(c.args) << result.err;
    // Needs its own branch, because searching for an empty string succeeds in any output.
    if (c.out_has.empty()) {
      EXPECT_EQ(result.out, "") << ::testing::PrintToString(c.args);
    } else {
      EXPECT_NE(result.out.find(c.out_has), std::string::npos) << result.out;
    }
    if (c.exit_code == 2) {
      EXPECT_NE(result.err.find("Usage: korvex-cli check"), std::string::npos);
    }
  }
  // The table does not check stderr for exit code 1, so this extra run makes sure that the missing
  // file is named there.
  EXPECT_NE(Run({(dir_ / "missing.ivc").string()}).err.find("missing.ivc"), std::string::npos);
}

// What a compile would stop at, and nothing that only follows from it: the
// include that finds the header by its path reads it, and a block without room
// is not reported again where its text runs off the end of the ROM.
TEST_F(CheckCommand, NoErrorThatFollowsFromAnEarlierOne) {
  // Has to come first, since opening an ofstream does not create folders. The header lies beside
  // the script, not in the data directory itself.
  std::filesystem::create_directory(dir_ / "scripts");
  std::ofstream(dir_ / "scripts" / "flags.ivh") << "#define FLAG_SEEN 0x200\n";
  const std::string script =
      Script("scripts/s.ivc",
             "#include flags.ivh\n#include \"bad.ivh\"\n#include ./flags.ivh\n"
             "#dynamic 0xFFFFF8\n#org @t\n= Hello there, friend\n#org 0x100\n"
             "setflag FLAG_SEEN\nmsgbox @t MSG_NORMAL\nend\n");
  const ProgramResult result = Run({script});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            script +
                ":1:10: error: Error 53 \"File not found\" on line 1. The header \"flags.ivh\" "
                "was not found. [E53]\n" +
                script +
                ":2:10: error: Error 53 \"File not found\" on line 2. The header \"bad.ivh\" "
                "was not found. The quotes count as part of its name. [E53]\n" +
                script +
                ":5:6: error: Not enough free space found. Cannot compile. The block @t needs 22 "
                "free bytes in a row (its size and one free byte behind it) and the ROM has "
                "none from the #dynamic offset on. [no-free-space]\n");
}

TEST_F(CheckCommand, JsonArrayWithEscapes) {
  const std::string script = Script("j.ivc", "#org 0x100\nsetflag \"a\\b\"\n= x[\xE9t\xE9]\n");
  const ProgramResult result = Run({"--format", "json", script});
  EXPECT_EQ(result.exit_code, 1);
  // The path is inserted without JSON escaping, so this expectation holds for temporary paths
  // without backslashes or quotes.
  const std::string file = "\"file\": \"" + script + "\"";
  // Lengths count characters of the script: the bracketed code has 5, although its two é take two
  // bytes each in the UTF-8 output and make it 7 bytes there. The quotes and the backslash of the
  // first name must appear escaped.
  EXPECT_EQ(
      result.out,
      "[\n  {" + file +
          ", \"line\": 2, \"column\": 9, \"length\": 5, \"severity\": \"error\", \"code\": "
          "\"E13\", \"message\": \"Error 13 \\\"Type mismatch\\\" on line 2. Missing #define. "
          "\\\"\\\"a\\\\b\\\"\\\" is not defined by the script or the headers it reads.\"},\n"
          "  {" +
          file +
          ", \"line\": 3, \"column\": 4, \"length\": 5, \"severity\": \"warning\", \"code\": "
          "\"unknown-text-code\", \"message\": \"The games know no text code "
          "\\\"[\xC3\xA9t\xC3\xA9]\\\": it is written as its characters.\"}\n]\n");
  // A script without problems still gives a valid, empty array.
  EXPECT_EQ(Run({"--format", "json", Script("ok.ivc", "#org 0x100\nend\n")}).out, "[]\n");
}

TEST_F(CheckCommand, AgainstARomWithHeaders) {
  // The game comes from the ROM here instead of from --game. MYFLAG is defined just in the header
  // passed with --header, so the absence of an E13 message shows that the header was read.
  const std::string rom = RomBuilder(0x20000, 0x00).Game("AXV").WriteTo(dir_ / "r.gba").string();
  std::ofstream(dir_ / "extra.ivh") << "#define MYFLAG 0x200\n";
  const std::string script =
      Script("h.ivc", "#org 0x100\nsetflag MYFLAG\nwaitcry\nbufferboxname 0x0 0x1\n");
  const ProgramResult result =
      Run({"--rom", rom, "--header", (dir_ / "extra.ivh").string(), script});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, script +
                            ":4:1: error: Invalid keyword \"bufferboxname\" at line 4. "
                            "\"bufferboxname\" is opcode 0xC6; Ruby has opcodes up to 0xC5. "
                            "[invalid-keyword]\n");
}

}  // namespace
}  // namespace korvex::testing
