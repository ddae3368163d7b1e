// korvex-cli command, run as the real program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace korvex {
namespace {

using testing::RunProgram;

// The whole output is compared here, so a changed space, line break or order of lines fails, while
// the table test below looks for parts. The 6 needed bytes are the opcode, the bank byte and a
// four-byte pointer.
TEST(CommandSubcommandTest, PrintsTheCardOfTheCommandHelpWindow) {
  const auto result = RunProgram(KORVEX_CLI, {"command", "loadpointer"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "0x0F - loadpointer\n"
            "Loads a pointer into the script RAM so other commands can use it.\n"
            "Needed Bytes: 6\n"
            "Parameters:\n"
            " - [Byte] Memory bank to use\n"
            " - [Pointer] Pointer to load into memory\n");
}

// Names match in either case (setvar, SetVar), and an opcode may use lower-case hex: 0x0f prints
// as 0x0F. An alias leads to the main card, as trnbattle does to trainerbattle. A macro's card
// opens with its names and has no opcode.
TEST(CommandSubcommandTest, FindsCommandsAndMacrosByNameOrOpcode) {
  struct Case {
    std::string arg;
    std::vector<std::string> parts;
  };
  // A "\n" at the start or end of a part ties it to a line boundary, so "Needed Bytes: 5\n" cannot
  // match 50. The sizes count the opcode: setvar is 1 + 2 + 2 = 5.
  const std::vector<Case> cases = {
      {"setvar",
       {"0x16 - setvar\n", "Needed Bytes: 5\n", "\nSets variable A to any value.\n",
        " - [Word] Variable A\n", " - [Word] Value to set A to\n"}},
      {"SetVar", {"0x16 - setvar\n"}},
      {"trnbattle", {"0x5C - trainerbattle\n", "Needed Bytes: 14\n"}},
      {"trainerbattle", {"0x5C - trainerbattle"}},
      // Windows-1252 "\xE9" reaches the terminal as UTF-8.
      {"0x79",
       {"0x79 - givepokemon\n", "Gives the player a Pok\xC3\xA9mon.\n", " - [DWord] Filler\n",
        "Needed Bytes: 15\n"}},
      {"0x0f", {"0x0F - loadpointer\n"}},
      {"waitfanfare", {"Needed Bytes: 1\n", "No parameters required.\n"}},
      {"cmdd5", {"0xD5 - cmdd5\n", " - [Word] ???\n"}},
      {"msgbox",
       {"msgbox, message\n", "Needed Bytes: 8\n", " - [Pointer] Pointer to load into memory\n",
        " - [Byte] Message type\n"}},
      {"Message", {"msgbox, message\n"}},
      {"wildbattle2",
       {"wildbattle2\n", " - [Word] Pok\xC3\xA9mon species to battle\n",
        " - [Byte] Battle style\n"}},
      {"registernav", {"Needed Bytes: 7\n", " - [Word] Trainer ID #\n"}},
      {"0x61",
       {"0x61 - cleartrainerflag\n",
        "\nGame note: In the games this command sets the trainer's flag; the name is kept for "
        "existing scripts.\nNeeded Bytes: 3\n"}},
      {"settrainerflag",
       {"\nGame note: In the games this command clears the trainer's flag; the name is kept for "
        "existing scripts.\n"}},
  };
  for (const Case& c : cases) {
    const auto result = RunProgram(KORVEX_CLI, {"command", c.arg});
    EXPECT_EQ(result.exit_code, 0) << c.arg << "\n" << result.err;
    EXPECT_EQ(result.err, "") << c.arg;
    // Descriptions hold CR LF; the terminal gets plain line breaks.
    EXPECT_EQ(result.out.find('\r'), std::string::npos) << c.arg;
    // Each part is searched from the start of the output, so the order of parts in a row is not
    // checked.
    for (const std::string& part : c.parts) {
      EXPECT_NE(result.out.find(part), std::string::npos) << c.arg << " lacks: " << part << "\n"
                                                          << result.out;
    }
  }
}

// Exit code 1 means one argument was given but names no command; 2 means the number of arguments
// is wrong. "22" is refused although setvar is 0x16, which is 22 in decimal: an opcode needs its
// 0x. An empty string still counts as an argument, so it gives 1.
TEST(CommandSubcommandTest, RefusesWhatItCannotShow) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
  };
  const std::vector<Case> cases = {
      {{"command", "0xE3"}, 1},     {{"command", "0x"}, 1}, {{"command", "0xfoo"}, 1},
      {{"command", "nosuch"}, 1},   {{"command", "22"}, 1}, {{"command", ""}, 1},
      {{"command", "--------"}, 1}, {{"command"}, 2},       {{"command", "setvar", "end"}, 2},
  };
  for (const Case& c : cases) {
    const auto result = RunProgram(KORVEX_CLI, c.args);
    // The row with the bare subcommand has no args[1] to name in a failure message.
    const std::string what = c.args.size() > 1 ? c.args[1] : "(nothing)";
    EXPECT_EQ(result.exit_code, c.exit_code) << what;
    EXPECT_EQ(result.out, "") << what;
    EXPECT_NE(result.err.find("korvex-cli: command: "), std::string::npos) << what << result.err;
  }
}

}  // namespace
}  // namespace korvex
