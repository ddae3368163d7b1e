// korvex-cli command, run as the real program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace korvex {
namespace {

using testing::RunProgram;

TEST(CommandSubcommandTest, ShowsTheCardOfACommand) {
  struct Case {
    std::string arg;
    std::vector<std::string> parts;
  };
  const std::vector<Case> cases = {
      {"setvar",
       {"0x16 setvar\n", "Size: 5 bytes\n", "\nSets variable A to any value.\n",
        "  1. word     Variable A\n", "  2. word     Value to set A to\n"}},
      {"SetVar", {"0x16 setvar\n"}},
      {"trnbattle", {"0x5C trainerbattle (written trnbattle in scripts)\n", "Size: 14 bytes"}},
      {"trainerbattle", {"0x5C trainerbattle"}},
      // Windows-1252 "é" reaches the terminal as UTF-8.
      {"0x79",
       {"0x79 givepokemon\n", "Gives the player a Pok\xC3\xA9mon.\n", "  4. dword    Filler\n",
        "Size: 15 bytes\n"}},
      {"0x0f", {"0x0F loadpointer\n", "  2. pointer  Pointer to load into memory\n"}},
      {"waitfanfare", {"Size: 1 byte\n", "Parameters: none\n"}},
      {"0xC6", {"Games: FireRed, LeafGreen, Emerald\n"}},
      {"0xc5", {"Games: Ruby, Sapphire, FireRed, LeafGreen, Emerald\n"}},
      {"cmdd5", {"0xD5 cmdd5\n", "Games: Emerald\n", "  1. word     ???\n"}},
      {"braille2", {"Emerald's own 0xD3 is written cmdd3\n"}},
  };
  for (const Case& c : cases) {
    const auto result = RunProgram(KORVEX_CLI, {"command", c.arg});
    EXPECT_EQ(result.exit_code, 0) << c.arg << "\n" << result.err;
    EXPECT_EQ(result.err, "") << c.arg;
    // Descriptions hold CR LF; the terminal gets plain line breaks.
    EXPECT_EQ(result.out.find('\r'), std::string::npos) << c.arg;
    for (const std::string& part : c.parts) {
      EXPECT_NE(result.out.find(part), std::string::npos) << c.arg << " lacks: " << part << "\n"
                                                          << result.out;
    }
  }
}

TEST(CommandSubcommandTest, RefusesWhatItCannotShow) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
  };
  const std::vector<Case> cases = {
      {{"command", "0xE3"}, 1},  {{"command", "0x"}, 1},
      {{"command", "0xfoo"}, 1}, {{"command", "nosuch"}, 1},
      {{"command", "22"}, 1},    {{"command", ""}, 1},
      {{"command"}, 2},          {{"command", "setvar", "end"}, 2},
  };
  for (const Case& c : cases) {
    const auto result = RunProgram(KORVEX_CLI, c.args);
    const std::string what = c.args.size() > 1 ? c.args[1] : "(nothing)";
    EXPECT_EQ(result.exit_code, c.exit_code) << what;
    EXPECT_EQ(result.out, "") << what;
    EXPECT_NE(result.err.find("korvex-cli: command: "), std::string::npos) << what << result.err;
  }
}

}  // namespace
}  // namespace korvex
