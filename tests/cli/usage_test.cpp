// The program's own help and usage errors, run as a real process.
#include <gtest/gtest.h>

#include <sstream>

#include "support/run_program.h"

namespace korvex {
namespace {

using testing::RunProgram;

::testing::AssertionResult Contains(const std::string& text, const std::string& part) {
  // Returning an AssertionResult instead of a bool puts the searched text into the failure
  // message, so callers need not stream it themselves.
  if (text.find(part) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << part << "\" not in:\n" << text;
}

TEST(CliUsage, HelpListsEverySubcommandWithItsSynopsis) {
  for (const char* flag : {"--help", "-h", "help"}) {
    const auto result = RunProgram(KORVEX_CLI, {flag});
    EXPECT_EQ(result.exit_code, 0) << flag;
    EXPECT_TRUE(Contains(result.out, "Usage: korvex-cli COMMAND"));
    EXPECT_TRUE(Contains(result.out, "  text "));
    EXPECT_TRUE(Contains(result.out, "encode game text into bytes"));
    EXPECT_TRUE(Contains(result.out, "  braille "));
    // Help that was asked for is a result and goes to stdout. The usage shown after a mistake goes
    // to stderr instead, as the last test checks.
    EXPECT_EQ(result.err, "");
  }
}

TEST(CliUsage, VersionNamesTheProgramAndItsVersion) {
  for (const char* flag : {"--version", "-V"}) {
    const auto result = RunProgram(KORVEX_CLI, {flag});
    EXPECT_EQ(result.exit_code, 0) << flag;
    // The version number itself is left open, so a new release does not break the test.
    EXPECT_TRUE(result.out.starts_with("korvex-cli ")) << result.out;
    EXPECT_TRUE(result.out.ends_with("\n")) << result.out;
    EXPECT_TRUE(Contains(result.out, "."));  // major.minor.patch
    EXPECT_EQ(result.err, "");
  }
}

TEST(CliUsage, HelpForOneCommand) {
  // The first list names its type because the loop deduces the element type from it; a bare brace
  // list has no type to deduce from.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"help", "text"}, {"text", "--help"}}) {
    const auto result = RunProgram(KORVEX_CLI, args);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_TRUE(Contains(result.out, "korvex-cli text decode [--game CODE] [--japanese] BYTES"));
  }
  const auto braille = RunProgram(KORVEX_CLI, {"help", "braille"});
  EXPECT_EQ(braille.exit_code, 0);
  EXPECT_TRUE(Contains(braille.out, "korvex-cli braille encode TEXT"));
}

// Each command the overview lists has its own help, not a neighbour's.
TEST(CliUsage, EveryListedCommandHasItsOwnHelp) {
  const std::string overview = RunProgram(KORVEX_CLI, {"--help"}).out;
  // The 10 skips the heading itself, nine characters and a line end, so that reading starts with
  // the first command's line.
  std::istringstream lines(overview.substr(overview.find("Commands:\n") + 10));
  int commands = 0;
  // The list ends at the first blank line, so whatever the overview prints after it is not taken
  // for commands.
  for (std::string line; std::getline(lines, line) && !line.empty(); ++commands) {
    // A command's line is indented by two spaces and its name runs to the next space: in "  text
    // encode" the space is found at 6, giving four characters from position 2.
    const std::string name = line.substr(2, line.find(' ', 2) - 2);
    const auto help = RunProgram(KORVEX_CLI, {"help", name});
    EXPECT_EQ(help.exit_code, 0) << name;
    EXPECT_TRUE(help.out.starts_with("Usage: korvex-cli " + name + " ")) << help.out;
  }
  // Without this lower bound the test would pass with nothing checked if the list came out empty.
  EXPECT_GE(commands, 5);
}

TEST(CliUsage, MistakesGiveUsageOnStderrAndExitTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Each message is only a part of what is printed. Several rows sit right at a boundary: 9 and 41
  // lie just outside the limit's range of 10 to 40, "BPRX" is one character too long, and "FD 0"
  // shows that digits are counted per group, not over the whole text. In "\xC3(" a byte that opens
  // a two-byte UTF-8 sequence is followed by a character that cannot continue it.
  const Case cases[] = {
      {{}, "no command given"},
      {{"nosuch"}, "unknown command 'nosuch'"},
      {{"help", "nosuch"}, "unknown command 'nosuch'"},
      {{"help", "text", "braille"}, "takes one command name"},
      {{"text"}, "encode, decode or wrap is missing"},
      {{"text", "flip", "x"}, "unknown action 'flip'"},
      {{"text", "encode"}, "TEXT is missing"},
      {{"text", "encode", "a", "b"}, "takes one TEXT"},
      {{"text", "encode", "--japanese", "a"}, "--japanese applies to decoding only"},
      {{"text", "encode", "--frobnicate", "a"}, "unknown option --frobnicate"},
      {{"text", "decode", "--game"}, "--game needs a value"},
      {{"text", "decode", "--game", "BPRX", "FF"}, "three-character game code"},
      {{"text", "decode", "--japanese=yes", "FF"}, "--japanese takes no value"},
      {{"text", "decode"}, "BYTES are missing"},
      {{"text", "decode", "F"}, "odd number of hexadecimal digits"},
      {{"text", "decode", "FD 0"}, "\"0\" has an odd number"},
      {{"text", "decode", "GZ"}, "\"GZ\" is not hexadecimal"},
      {{"text", "decode", "0x10"}, "is not hexadecimal"},
      {{"text", "encode", "\xC3("}, "TEXT is not UTF-8"},
      {{"text", "wrap", "--limit", "9", "x"}, "--limit takes a number from 10 to 40, not \"9\""},
      {{"text", "wrap", "--limit=41", "x"}, "--limit takes a number from 10 to 40"},
      {{"text", "wrap", "--limit", "ab", "x"}, "not \"ab\""},
      {{"text", "wrap", "--limit", "-20", "x"}, "--limit takes a number"},
      {{"text", "wrap", "a", "b"}, "takes one TEXT"},
      {{"text", "wrap", "\xC3("}, "TEXT is not UTF-8"},
      {{"text", "encode", "--limit", "20", "a"}, "--limit applies to wrap only"},
      {{"braille"}, "encode or decode is missing"},
      {{"braille", "encode"}, "TEXT is missing"},
      {{"braille", "decode", "1"}, "odd number"},
      {{"braille", "decode", "--game", "BPR", "01"}, "unknown option --game"},
  };
  for (const Case& c : cases) {
    const auto result = RunProgram(KORVEX_CLI, c.args);
    const std::string call = ::testing::PrintToString(c.args);
    EXPECT_EQ(result.exit_code, 2) << call;
    EXPECT_EQ(result.out, "") << call;
    EXPECT_TRUE(Contains(result.err, c.message)) << call;
    // The message alone is not enough: every mistake must also show how the command is called.
    EXPECT_TRUE(Contains(result.err, "Usage:")) << call;
  }
}

}  // namespace
}  // namespace korvex
