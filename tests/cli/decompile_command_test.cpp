#include <gtest/gtest.h>

#include "support/rom_builder.h"
#include "support/run_program.h"

namespace korvex::testing {
namespace {

// msgbox "Café" then end, in a FireRed ROM.
class DecompileCommand : public ::testing::Test {
 protected:
  // The script fills 0x200 to 0x208: two bytes, a four-byte pointer to the text at 0x300, then
  // 0x09 0x06 for the message type and 0x02 for end. The text is closed by 0xFF.
  void SetUp() override {
    RomBuilder rom(0x1000);
    rom.Game("BPR")
        .Bytes(0x200, {0x0F, 0x00})
        .Pointer(0x202, 0x300)
        .Bytes(0x206, {0x09, 0x06, 0x02})
        .Bytes(0x300, {0xBD, 0xD5, 0xDA, 0x1B, 0xFF});
    rom_ = rom.WriteTo(dir_ / "rom.gba").string();
    // Because this header is in the data folder, the output can say MSG_NORMAL where it would
    // otherwise show 0x6.
    std::ofstream(dir_ / "std.ivh") << "#define MSG_NORMAL 6\n";
  }
  // Like the compile fixture, this puts the subcommand and data folder ahead of the test's own
  // arguments.
  ProgramResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"decompile", "--data-dir", dir_.Path().string()});
    return RunProgram(KORVEX_CLI, args);
  }

  TempDir dir_;
  std::string rom_;
};

TEST_F(DecompileCommand, PrintsTheDocumentAsUtf8WithCrLf) {
  const std::string expected =
      "'---------------\r\n#org 0x200\r\nmsgbox 0x8000300 MSG_NORMAL '\"Caf\xC3\xA9\"\r\n"
      "end\r\n\r\n\r\n'---------\r\n' Strings\r\n'---------\r\n#org 0x300\r\n= Caf\xC3\xA9\r\n";
  // Offsets are hex with or without 0x, and leading zeros make no difference.
  for (const std::string offset : {"200", "0x200", "000200"}) {
    const ProgramResult result = Run({rom_, offset});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, expected) << offset;
  }
  // Together these options drop the separators and the quoted text, print the message type as 0x6
  // and replace both offsets by labels. The --dynamic value becomes the #dynamic line at the top.
  const ProgramResult options = Run({"--mode", "strict", "--comments", "none", "--refactor",
                                     "--dynamic", "0x800000", rom_, "200"});
  EXPECT_EQ(options.out,
            "#dynamic 0x800000\r\n\r\n#org @start\r\nmsgbox @string1 0x6\r\nend\r\n\r\n"
            "#org @string1\r\n= Caf\xC3\xA9\r\n");
}

// In a file é is the single byte \xE9, where the terminal gets two bytes of UTF-8. The file also
// ends right after the text, without the line break that closes the printed document.
TEST_F(DecompileCommand, OutputFileIsWindows1252) {
  const std::string path = (dir_ / "out.ivc").string();
  const ProgramResult result = Run({"--comments", ";", "--output", path, rom_, "200"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "");
  const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_TRUE(text.starts_with(";---------------\r\n#org 0x200\r\n")) << text;
  EXPECT_TRUE(text.ends_with("= Caf\xE9")) << text;

  // The file compiles back into a blank copy of the ROM as the same bytes.
  RomBuilder blank(0x1000);
  // The blank ROM has the size, fill and game code of the fixture's. Comparing the whole files
  // therefore shows both that the script and text were rebuilt and that no other byte was touched.
  blank.Game("BPR");
  const std::string copy = blank.WriteTo(dir_ / "copy.gba").string();
  const ProgramResult compiled =
      RunProgram(KORVEX_CLI, {"compile", "--data-dir", dir_.Path().string(), copy, path});
  EXPECT_EQ(compiled.exit_code, 0) << compiled.err;
  EXPECT_EQ(ReadFileBytes(copy), ReadFileBytes(rom_));
}

// Exit code 1 stands for a ROM that cannot be read at the given place, 2 for arguments that are
// refused. Neither prints anything to standard output.
TEST_F(DecompileCommand, FailuresAndUsageErrors) {
  const ProgramResult missing = Run({(dir_ / "none.gba").string(), "200"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err, "Error 53 \"File not found\".\n");
  EXPECT_EQ(missing.out, "");
  // At or past the end of the ROM there is nothing to read: the editor's error,
  // not an empty script.
  for (const std::string offset : {"1000", "FFFFFF"}) {
    // The ROM is 0x1000 bytes long, so 1000 is the first offset past its end and 0xFFF the last
    // one inside.
    const ProgramResult past_end = Run({rom_, offset});
    EXPECT_EQ(past_end.exit_code, 1) << offset;
    EXPECT_EQ(past_end.err, "Error 63 \"Bad record number\".\n") << offset;
    EXPECT_EQ(past_end.out, "") << offset;
  }
  // Besides a missing offset and text that is not hex, offset 0 is refused as a usage error too.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{rom_},
                                             {rom_, "xyz"},
                                             {rom_, "0"},
                                             {"--mode", "loose", rom_, "200"},
                                             {"--comments", "#", rom_, "200"},
                                             {"--dynamic", "G1", rom_, "200"},
                                             {"--bogus", rom_, "200"}}) {
    const ProgramResult result = Run(args);
    EXPECT_EQ(result.exit_code, 2) << args.back() << result.err;
    EXPECT_EQ(result.out, "");
  }
}

TEST_F(DecompileCommand, PretFormatPrintsOrWritesTheProjectsAssembly) {
  // Labels carry the offset as six hex digits, so 0x200 becomes 000200. The $ marks the end of the
  // string.
  const std::string expected =
      "EventScript_000200::\n\tmsgbox Text_000300, 6\n\tend\n\n"
      "Text_000300::\n\t.string \"Caf\xC3\xA9$\"\n";
  // The first row takes the game from the ROM's BPR code. The second overrides it with --game,
  // which accepts lower case, and the result for this script is the same.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--format", "pret", rom_, "200"},
           {"--format", "pret", "--game", "bpe", rom_, "0x200"}}) {
    const ProgramResult result = Run(args);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, expected);
  }
  // A pret file holds the same UTF-8 bytes as the printed form, unlike the Windows-1252 file of
  // the default format.
  const std::string path = (dir_ / "out.inc").string();
  const ProgramResult written = Run({"--format", "pret", "--output", path, rom_, "200"});
  EXPECT_EQ(written.exit_code, 0) << written.err;
  EXPECT_EQ(written.out, "");
  const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
}

TEST_F(DecompileCommand, PretFormatFailuresAndUsageErrors) {
  RomBuilder unknown(0x1000);
  // The script is a lone 0x02, so a successful run prints nothing but end under its label.
  unknown.Game("XYZ").Bytes(0x200, {0x02});
  const std::string other = unknown.WriteTo(dir_ / "other.gba").string();
  const ProgramResult no_game = Run({"--format", "pret", other, "200"});
  EXPECT_EQ(no_game.exit_code, 1);
  EXPECT_EQ(no_game.err,
            "The ROM's game code \"XYZ\" is none of AXV, AXP, BPR, BPG or BPE, so it names no "
            "project's macros.\n");
  // Naming the game is enough.
  EXPECT_EQ(Run({"--format", "pret", "--game", "BPR", other, "200"}).out,
            "EventScript_000200::\n\tend\n");
  EXPECT_EQ(Run({"--format", "pret", (dir_ / "none.gba").string(), "200"}).err,
            "Error 53 \"File not found\".\n");
  EXPECT_EQ(Run({"--format", "pret", rom_, "1000"}).err, "Error 63 \"Bad record number\".\n");
  // Here --mode and --refactor are refused with pret, and --game is refused without it. An unknown
  // code given to --game is a usage error with exit code 2, while the same code read from the ROM
  // gave 1 above.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--format", "xml", rom_, "200"},
                                             {"--format", "pret", "--mode", "strict", rom_, "200"},
                                             {"--format", "pret", "--refactor", rom_, "200"},
                                             {"--format", "pret", "--game", "XYZ", rom_, "200"},
                                             {"--format", "pret", rom_, "0"},
                                             {"--game", "BPR", rom_, "200"}}) {
    const ProgramResult result = Run(args);
    EXPECT_EQ(result.exit_code, 2) << args[1] << result.err;
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
}  // namespace korvex::testing
