/*
 * Checks what a compile reports: the text of its log, its status line and what it leaves for the
 * clipboard. The tests prepare the fixture's rom and request where they need to, then compile a
 * script and read the result. Lines() splits the log for comparison, and parts that change between
 * runs, such as the date and the run time, are matched by pattern.
 */
#include <gtest/gtest.h>

#include <regex>

#include "support/compile_fixture.h"

namespace korvex::testing {
namespace {

using CompileLog = CompileFixture;

TEST_F(CompileLog, EmptyScriptHasHeaderRulersAndClosingLines) {
  CompileResult result = Compile("");
  ASSERT_TRUE(result.success) << result.message;
  std::vector<std::string> lines = Lines(result.log);
  // Asserted, because the indexed reads below would run past the end of a shorter vector.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(Korvex v\d+\.\d+\.\d+)"))) << lines[0];
  EXPECT_EQ(lines[1], std::string(37, '-'));
  EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"(\d\d-\d\d-\d{4} \d\d:\d\d:\d\d)")))
      << lines[2];
  EXPECT_EQ(lines[3], std::string(37, '-'));
  EXPECT_EQ(lines[4], "Opening output: " + RomPath().string() + "...");
  EXPECT_EQ(lines[5], "Processing input script...");
  EXPECT_EQ(lines[6], std::string(37, '-'));
  EXPECT_EQ(lines[7], "Cleaning up...");
  EXPECT_EQ(lines[8], "Closing output...");
  EXPECT_TRUE(std::regex_match(lines[9],
                               std::regex(R"(Finished processing input in \d+\.\d{3} seconds\.)")))
      << lines[9];
  EXPECT_NE(result.log.substr(result.log.size() - 2), "\r\n");
  EXPECT_TRUE(std::regex_match(result.status_text,
                               std::regex(R"(Script compiled in \d+\.\d{3} seconds\.)")));
  EXPECT_TRUE(result.clipboard_text.empty());
}

TEST_F(CompileLog, PlacedBlocksAreListedWhenTheLogIsOn) {
  rom.Fill(0, 0x10000, 0x00);
  CompileResult result = Compile("#dynamic 0x10000\n#org @a\nend");
  ASSERT_TRUE(result.success) << result.message;
  std::vector<std::string> lines = Lines(result.log);
  // The last line holds a run time, so the slice stops before it and keeps seven lines.
  std::vector<std::string> tail(lines.end() - 8, lines.end() - 1);
  EXPECT_EQ(tail,
            (std::vector<std::string>{std::string(37, '-'), "DYNAMIC_OFFSET 1", " > sLabel = @a",
                                      " > lOffset = 0x10000", std::string(37, '-'),
                                      "Cleaning up...", "Closing output..."}));
  EXPECT_TRUE(result.clipboard_text.empty());
}

TEST_F(CompileLog, WithTheLogOffTheFirstOffsetGoesToTheClipboard) {
  rom.Fill(0, 0x10000, 0x00);
  request.log_enabled = false;
  CompileResult result = Compile("#dynamic 0x10000\n#org @a\nend\n#org @b\nend");
  ASSERT_TRUE(result.success) << result.message;
  // Just the first label's offset is given, in hex without 0x, although @b is placed too.
  EXPECT_EQ(result.clipboard_text, "10000");
  EXPECT_EQ(result.log.find("DYNAMIC_OFFSET"), std::string::npos);
  // The request keeps its values between compiles, so the log is still off here and debug is what
  // leaves the clipboard empty.
  request.debug = true;
  result = CompileAgain("#dynamic 0x10000\n#org @a\nend");
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_TRUE(result.clipboard_text.empty());
}

}  // namespace
}  // namespace korvex::testing
