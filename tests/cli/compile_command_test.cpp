/*
 * Runs korvex-cli compile as a separate process on small scripts and checks its exit code, its
 * output and the bytes it leaves in the ROM. The fixture builds a new ROM and std.ivh in a
 * temporary folder for each test; a test writes its scripts there, runs the program, then reads
 * the ROM back from disk. Scripts passed in one run share the record of placed blocks, which the
 * batch and #clean tests depend on.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "support/rom_builder.h"
#include "support/run_program.h"

namespace korvex::testing {
namespace {

class CompileCommand : public ::testing::Test {
 protected:
  // The ROM is 0x00 below 0x10000 and 0xFF from there on. Tests compile fixed code into the lower
  // half and point #dynamic at the upper one, so an untouched byte is 0x00 or 0xFF depending on
  // where it lies.
  void SetUp() override {
    rom_ =
        RomBuilder(0x20000, 0x00).Fill(0x10000, 0x10000, 0xFF).WriteTo(dir_ / "rom.gba").string();
    std::ofstream(dir_ / "std.ivh") << "#define MSG_NORMAL 6\n";
  }
  // Binary mode keeps bytes such as \xE9 and the line breaks as given. The stream is a temporary,
  // so the file is closed before the path is returned and the program can read it.
  std::string Script(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return (dir_ / name).string();
  }
  // The arguments are taken by value because the subcommand and the data folder go in front of
  // them. That folder holds the std.ivh that defines MSG_NORMAL.
  ProgramResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"compile", "--data-dir", dir_.Path().string()});
    return RunProgram(KORVEX_CLI, args);
  }
  // Offset plus count must stay within the ROM, since the iterators are not checked against its
  // end.
  std::vector<std::uint8_t> Bytes(std::size_t offset, std::size_t count) {
    std::vector<std::uint8_t> all = ReadFileBytes(rom_);
    return {all.begin() + static_cast<long>(offset),
            all.begin() + static_cast<long>(offset + count)};
  }

  TempDir dir_;
  std::string rom_;
};

TEST_F(CompileCommand, PrintsTheLogAndWritesTheRom) {
  // The text takes 5 bytes in the log: four characters and a terminator. Its \xE9 is a single byte
  // in the script and comes out as UTF-8.
  const std::string script =
      Script("a.ivc", "#dynamic 0x10000\n#org @t\n= Caf\xE9\n#org 0x100\nmsgbox @t MSG_NORMAL\n");
  const ProgramResult result = Run({rom_, script});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(result.out.starts_with("Korvex v")) << result.out;
  EXPECT_NE(result.out.find("\r\n3 - RAW TEXT [+5]\r\n > sText = \"Caf\xC3\xA9\"\r\n"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("DYNAMIC_OFFSET 1\r\n > sLabel = @t\r\n > lOffset = 0x10000"),
            std::string::npos);
  EXPECT_TRUE(std::regex_search(result.out, std::regex(R"(seconds\.\n$)")));
  // The text lands at 0x10000, so the pointer is 0x08010000, stored low byte first as 00 00 01 08.
  // The closing 0x06 is MSG_NORMAL.
  EXPECT_EQ(Bytes(0x100, 8),
            (std::vector<std::uint8_t>{0x0F, 0x00, 0x00, 0x00, 0x01, 0x08, 0x09, 0x06}));
}

// Two blocks are placed but one offset is printed, in hex without 0x. A script with fixed offsets
// alone prints nothing.
TEST_F(CompileCommand, NoLogPrintsTheFirstOffset) {
  const std::string script = Script("a.ivc", "#dynamic 0x10000\n#org @a\nend\n#org @b\nend");
  const ProgramResult result = Run({"--no-log", rom_, script});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "10000\n");
  const ProgramResult none = Run({"--no-log", rom_, Script("b.ivc", "#org 0x100\nend")});
  EXPECT_EQ(none.out, "");
}

// The broken second script makes the exit code 1, yet the third is still compiled and written.
TEST_F(CompileCommand, BatchGoesOnAfterAFailureAndCarriesThePlacedBlocks) {
  const std::string first = Script("first.ivc", "#dynamic 0x10000\n#org @a\n#raw 0x1 0x2 0x3");
  const std::string broken = Script("broken.ivc", "#org 0x100\nbogus");
  const std::string third = Script("third.ivc", "#org 0x200\nend");
  const ProgramResult result = Run({rom_, first, broken, third});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "Unknown keyword \"bogus\" at line 2.\nFile: \"" + broken + "\".\n");
  EXPECT_EQ(Bytes(0x10000, 4), (std::vector<std::uint8_t>{0x01, 0x02, 0x03, 0xFF}));
  EXPECT_EQ(Bytes(0x200, 1), (std::vector<std::uint8_t>{0x02}));
  // The failed script had already reached its #org 0x100, but the byte there keeps its fill value.
  EXPECT_EQ(Bytes(0x100, 1), (std::vector<std::uint8_t>{0x00}));
  // Two logs, one line break after each.
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n') -
                std::count(result.out.begin(), result.out.end(), '\r'),
            2);
}

// Both scripts must be in the same run: #clean names no offsets itself and turns the three bytes
// placed by the first script back to 0xFF.
TEST_F(CompileCommand, PlacedBlocksCarryOverToTheNextScriptsClean) {
  const std::string first = Script("first.ivc", "#dynamic 0x10000\n#org @a\n#raw 0x1 0x2 0x3");
  const std::string clean = Script("clean.ivc", "#clean");
  const ProgramResult result = Run({"--no-log", rom_, first, clean});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(Bytes(0x10000, 4), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(CompileCommand, HeadersAndMissingFiles) {
  std::ofstream(dir_ / "mine.ivh") << "#define MY_VALUE 0x42\n";
  // The define is MY_VALUE and the script says my_value, so the lookup ignores case.
  const std::string script = Script("a.ivc", "#org 0x100\nsetbyte my_value");
  const ProgramResult result = Run({"--header", (dir_ / "mine.ivh").string(), rom_, script});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(Bytes(0x100, 2), (std::vector<std::uint8_t>{0x0E, 0x42}));

  // This uses the --header=PATH form, where the run above gave the path as a separate argument.
  // The error names the script being compiled, not the absent header.
  const ProgramResult missing_header =
      Run({"--header=" + (dir_ / "none.ivh").string(), rom_, script});
  EXPECT_EQ(missing_header.exit_code, 1);
  EXPECT_EQ(missing_header.err, "Error 53 \"File not found\".\nFile: \"" + script + "\".\n");

  const std::string none = (dir_ / "none.ivc").string();
  const ProgramResult missing_script = Run({rom_, none});
  EXPECT_EQ(missing_script.err, "Error 53 \"File not found\".\nFile: \"" + none + "\".\n");
  const ProgramResult missing_rom = Run({(dir_ / "none.gba").string(), script});
  EXPECT_EQ(missing_rom.err, "The specified ROM doesn't exist.\n");
  EXPECT_EQ(missing_rom.exit_code, 1);
}

TEST_F(CompileCommand, DebugCompileWritesNothing) {
  const std::vector<std::uint8_t> before = ReadFileBytes(rom_);
  // With --debug the script is the sole file argument, so an offset of 0x800000 is accepted
  // although the fixture's ROM ends at 0x20000.
  const std::string script = Script("a.ivc", "#dynamic 0x800000\n#org @a\ncmdd4\n#org 0x100\nend");
  const ProgramResult result = Run({"--debug", script});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.out.find(" > lOffset = 0x800000"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(rom_), before);
}

TEST_F(CompileCommand, UsageErrors) {
  // The first element spells out its type, which gives the braced list its element type. The empty
  // row still reaches the program as compile with a data folder, lacking both ROM and script.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {rom_}, {"--debug"}, {"--header"}, {"--bogus", rom_, "x"}}) {
    const ProgramResult result = Run(args);
    EXPECT_EQ(result.exit_code, 2) << (args.empty() ? "" : args[0]);
    EXPECT_NE(result.err.find("Usage: korvex-cli compile"), std::string::npos);
  }
}

}  // namespace
}  // namespace korvex::testing
