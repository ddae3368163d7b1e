// korvex-cli hexdump and rom, run as a real process on ROM files.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/rom_builder.h"
#include "support/run_program.h"

namespace korvex {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::RomBuilder;
using testing::RunProgram;
using testing::TempDir;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

struct FailureCase {
  std::vector<std::string> args;
  int exit_code;
  std::string message;
};

// The output must be empty on failure, so that a caller who pipes it never takes an error for
// data. File contents are not looked at here; tests that care compare them afterwards.
void ExpectFailures(const std::vector<FailureCase>& cases) {
  for (const FailureCase& c : cases) {
    const auto result = RunProgram(KORVEX_CLI, c.args);
    EXPECT_EQ(result.exit_code, c.exit_code) << ::testing::PrintToString(c.args);
    EXPECT_TRUE(Contains(result.err, c.message)) << result.err;
    EXPECT_EQ(result.out, "") << ::testing::PrintToString(c.args);
  }
}

TEST(CliHexdump, PrintsEightRowsAndPullsBack) {
  TempDir dir;
  // A row shows 12 bytes, so eight rows cover 0x60. The fill at 0xFA0 is therefore exactly the
  // last full window of this 0x1000-byte ROM.
  const std::string rom = RomBuilder(0x1000, 0x00)
                              .Bytes(0x100, {0x41, 0x42, 0xBB, 0xBC, 0xFF, 0x1B})
                              .Fill(0xFA0, 0x60, 0xA1)
                              .WriteTo(dir / "rom.gba")
                              .string();
  auto result = RunProgram(KORVEX_CLI, {"hexdump", rom, "0x100"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  // A row is 57 characters with its line end: 9 for the offset, 3 spaces, 29 for six groups of hex
  // digits, 3 spaces, 12 characters and the newline.
  EXPECT_EQ(result.out.substr(0, 57), "0x0000100   4142 BBBC FF1B 0000 0000 0000   AB..........\n");
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 8);

  result = RunProgram(KORVEX_CLI, {"hexdump", "--game-chars", rom, "100"});
  // The added 1 is for "é", which takes two bytes in UTF-8. In the game's character set 0xBB and
  // 0xBC are A and B, while the ASCII letters 0x41 and 0x42 show as dots.
  EXPECT_EQ(result.out.substr(0, 57 + 1),
            "0x0000100   4142 BBBC FF1B 0000 0000 0000   ..AB.é      \n");

  // FFFFFF on a 4 KB ROM shows the last full window.
  result = RunProgram(KORVEX_CLI, {"hexdump", "--game-chars", rom, "FFFFFF"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out.substr(0, 57), "0x0000FA0   A1A1 A1A1 A1A1 A1A1 A1A1 A1A1   000000000000\n");
  // The eighth row starts at 0xFA0 + 7 * 12 = 0xFF4 and ends with the ROM's last byte.
  EXPECT_TRUE(Contains(result.out, "0x0000FF4   "));
}

TEST(CliHexdump, BadInputIsExplained) {
  TempDir dir;
  const std::string rom = RomBuilder(0x100).WriteTo(dir / "rom.gba").string();
  // "123456789" consists of valid digits but is refused for its length of nine, with the same
  // message as a bad digit.
  ExpectFailures({
      {{"hexdump", rom}, 2, "ROM and OFFSET are needed"},
      {{"hexdump", rom, "12G"}, 2, "OFFSET must be a hexadecimal number"},
      {{"hexdump", rom, "123456789"}, 2, "OFFSET must be a hexadecimal number"},
      {{"hexdump", (dir / "gone.gba").string(), "0"}, 1, "cannot read the ROM"},
  });
}

TEST(CliRom, ExpandAndShrinkWithTheirMessages) {
  TempDir dir;
  // The header is needed because expand refuses a file without one. The fill 0x12 differs from
  // both bytes --fill accepts, so old and added bytes can be told apart.
  const fs::path rom = RomBuilder(0x800000, 0x12).CartridgeHeader().WriteTo(dir / "rom.gba");
  auto result = RunProgram(KORVEX_CLI, {"rom", "expand", "--fill", "00", rom.string()});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "ROM expanded successfully (32 MB).\n");
  auto bytes = ReadFileBytes(rom);
  ASSERT_EQ(bytes.size(), 0x2000000u);
  // 0x7FFFFF is the last byte of the old 8 MB and must survive; 0x800000 is the first added one
  // and must hold the requested fill.
  EXPECT_EQ(bytes[0x7FFFFF], 0x12);
  EXPECT_EQ(bytes[0x800000], 0x00);

  // Repeating the command is no error: a file that already has the target size gives a message and
  // exit code 0. Shrink behaves the same way below.
  result = RunProgram(KORVEX_CLI, {"rom", "expand", rom.string()});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "ROM is expanded already.\n");

  // Without --yes nothing is cut.
  result = RunProgram(KORVEX_CLI, {"rom", "shrink", "--to", "16", rom.string()});
  // A missing --yes counts as a usage error, hence 2 and not 1.
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_TRUE(Contains(result.err, "cannot be undone")) << result.err;
  EXPECT_EQ(fs::file_size(rom), 0x2000000u);

  result = RunProgram(KORVEX_CLI, {"rom", "shrink", "--to", "16", "--yes", rom.string()});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "ROM shrunk successfully (16 MB).\n");
  EXPECT_EQ(fs::file_size(rom), 0x1000000u);
  result = RunProgram(KORVEX_CLI, {"rom", "shrink", "--to", "16", "--yes", rom.string()});
  EXPECT_EQ(result.out, "ROM is shrunk already.\n");
}

TEST(CliRom, FailuresAndUsage) {
  TempDir dir;
  const std::string rom = RomBuilder(0x100).WriteTo(dir / "rom.gba").string();
  ExpectFailures({
      {{"rom"}, 2, "expand or shrink is missing"},
      {{"rom", "grow", rom}, 2, "unknown action 'grow'"},
      {{"rom", "expand", "--fill", "7F", rom}, 2, "--fill takes FF or 00"},
      {{"rom", "shrink", "--to", "4", "--yes", rom}, 2, "--to takes 8 or 16"},
      {{"rom", "expand"}, 2, "ROM is needed"},
      {{"rom", "expand", (dir / "gone.gba").string()}, 1, "Error 53: File not found"},
  });
  // The failed calls must leave the existing file at its size, and expanding a missing file must
  // not create it.
  EXPECT_EQ(fs::file_size(rom), 0x100u);
  EXPECT_FALSE(fs::exists(dir / "gone.gba"));
}

// A file without a cartridge header (1,000 random bytes named .gba, say) is not
// grown to 32 MB unasked: refused untouched, and grown only with --force.
TEST(CliRom, ExpandRefusesAFileWithoutAHeaderUnlessForced) {
  TempDir dir;
  const fs::path rom = RomBuilder(1000, 0x5A).WriteTo(dir / "random.gba");
  const auto before = ReadFileBytes(rom);
  auto result = RunProgram(KORVEX_CLI, {"rom", "expand", rom.string()});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_TRUE(Contains(result.err, "has no GameBoy Advance header")) << result.err;
  EXPECT_TRUE(Contains(result.err, "--force")) << result.err;
  EXPECT_EQ(ReadFileBytes(rom), before);
  // This call is complete for a shrink, with both --to and --yes, so --force alone is what gets it
  // refused.
  ExpectFailures({{{"rom", "shrink", "--to", "8", "--yes", "--force", rom.string()},
                   2,
                   "--fill and --force belong to expand"}});

  // The same file and command as the refused call, with only --force added, now grow 1000 bytes to
  // the full 32 MB.
  result = RunProgram(KORVEX_CLI, {"rom", "expand", "--force", rom.string()});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(fs::file_size(rom), 0x2000000u);
}

}  // namespace
}  // namespace korvex
