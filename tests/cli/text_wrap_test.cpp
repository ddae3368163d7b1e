// korvex-cli text wrap, run as a real process.
#include <gtest/gtest.h>

#include "support/run_program.h"

namespace korvex {
namespace {

using testing::RunProgram;

TEST(CliTextWrap, PrintsTheWrappedStringLine) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // A blank line starts a new box, \p. Within a box the first break is \n and later ones are \l.
  // With a limit of 12, the 13 letters of "abcdefghijklm" do not fit on any line, so the word is
  // cut after "l".
  const Case cases[] = {
      {{"text", "wrap", "Hello [player]!"}, "= Hello [player]!\n"},
      {{"text", "wrap", "One\n\nTwo\nlines"}, "= One\\pTwo\\nlines\n"},
      {{"text", "wrap", "One\r\n\r\nTwo"}, "= One\\pTwo\n"},
      {{"text", "wrap", "--limit", "20", "Hello there, this is a long message for you"},
       "= Hello there, this\\nis a long message\\lfor you\n"},
      {{"text", "wrap", "--limit=12", "[team]leader abcdefghijklm"},
       "= [team]leader\\nabcdefghijkl\\lm\n"},
      {{"text", "wrap", ""}, "= \n"},
  };
  for (const Case& c : cases) {
    const auto result = RunProgram(KORVEX_CLI, c.args);
    const std::string call = ::testing::PrintToString(c.args);
    EXPECT_EQ(result.exit_code, 0) << call << '\n' << result.err;
    EXPECT_EQ(result.out, c.out) << call;
  }
}

TEST(CliTextWrap, ReadsStandardInputWithoutItsLastLineEnd) {
  // The shell's printf turns each \n into a real line end before the program reads it. The
  // pipeline's exit code is that of its last command, so it is korvex-cli's own.
  const auto result =
      RunProgram("/bin/sh", {"-c", std::string("printf 'Hi [rival]!\\n\\nBye\\n' | '") +
                                       KORVEX_CLI + "' text wrap --limit 12"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "= Hi [rival]!\\pBye\n");
}

}  // namespace
}  // namespace korvex
