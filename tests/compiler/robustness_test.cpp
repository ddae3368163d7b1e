/*
 * Runs compiles that fail, meet restrictive file permissions or must write nothing at all, and
 * judges them by the bytes and files left on disk. Where a ROM has to stay unchanged, the order
 * matters: the file is written first through `Compile` or `WriteTo`, its bytes are copied, and
 * only then does `CompileAgain` run on the file as it stands. The compiler state lives in the
 * fixture, so it carries over from one compile to the next within a test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "support/compile_fixture.h"
#include "support/unprivileged.h"

namespace korvex::testing {
namespace {

using Robustness = CompileFixture;

TEST_F(Robustness, FailedCompileLeavesTheRomFileAndPlacedListAsTheyWere) {
  // The 0x11 bytes give `#erase` something to change: an erasure that reached the file would show
  // up in the byte comparison.
  rom.Fill(0, 0x10000, 0x00).Fill(0x2000, 0x10, 0x11);
  ASSERT_TRUE(Compile("#dynamic 0x10000\n#org @a\nend").success);
  std::vector<std::uint8_t> before = RomBytes();
  std::vector<PlacedBlock> placed = state.placed_blocks;
  ASSERT_EQ(placed.size(), 1u);
  // Erasures happen in the first pass and blocks are placed before the second
  // pass fails: none of it may reach the file.
  CompileResult result = CompileAgain(
      "#erase 0x2000 0x10\n#dynamic 0x10000\n#org @x\nsetvar 0x8000 0x1\n#org @y\nend\n"
      "#org 0x100\nsetvar 0x8000 0x1\nsetvar 0x8000 0xFFFFF");
  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.failing_line, 9);
  EXPECT_TRUE(result.log.empty());
  EXPECT_EQ(RomBytes(), before);
  ASSERT_EQ(state.placed_blocks.size(), 1u);
  EXPECT_EQ(state.placed_blocks[0].offset, placed[0].offset);
}

TEST_F(Robustness, RomInAReadOnlyFolderIsErrorSeventyFiveAndStaysAsItWas) {
  namespace fs = std::filesystem;
  ASSERT_TRUE(Compile("#org 0x100\nend").success);
  const std::vector<std::uint8_t> before = RomBytes();
  // Writable file, read-only folder: the compile cannot replace the file.
  if (::geteuid() == 0) {
    // Root is not held back by folder permissions, so the compile runs unprivileged, and that user
    // must own the file for the folder to be the only obstacle.
    ASSERT_EQ(::chown(RomPath().c_str(), kNobody, kNobody), 0);
  }
  // The folder itself is not handed over, so the unprivileged user enters it through the `others`
  // bits. Neither set of bits includes write.
  const auto mode = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                    fs::perms::others_exec;
  fs::permissions(dir.Path(), mode);
  EXPECT_EQ(
      RunUnprivileged([this] {
        // The outcome travels back as a number: 0 only if the compile failed with exactly this
        // message.
        const CompileResult result = CompileAgain("#org 0x100\nsetvar 0x8000 0x1\nend");
        return !result.success && result.message == "Error 75 \"Path/File access error\"." ? 0 : 1;
      }),
      0);
  fs::permissions(dir.Path(), fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(RomBytes(), before);
  // A single entry means that no temporary file was left beside the ROM.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST_F(Robustness, SuccessfulCompileSeesItsOwnErasures) {
  // Everything below 0x20000 is zero, so 0x10000 can only be chosen if the search for room already
  // sees the erased range.
  rom.Fill(0, 0x20000, 0x00);
  CompileResult result =
      Compile("#eraserange 0x10000 0x10010\n#dynamic 0x10000\n#org @a\n#raw 0x1 0x2");
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_EQ(result.labels[0].offset, 0x10000u);
  EXPECT_EQ(Hex(RomBytes(0x10000, 4)), "01 02 FF FF");
}

TEST_F(Robustness, DebugCompileTouchesNoFile) {
  request.debug = true;
  request.rom_path = (dir / "never.gba").string();
  CompileResult result =
      Compile("#dynamic 0x800000\n#org @a\n= Hello\n#org 0x100\nmsgbox @a 0x6\ncmdd4");
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_EQ(result.labels[0].offset, 0x800000u);
  EXPECT_FALSE(std::filesystem::exists(dir / "never.gba"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::temp_directory_path() / "~DebugTest.gba"));
  EXPECT_NE(result.log.find("5 - (0F) - MSGBOX (native) [+8]"), std::string::npos);
}

TEST_F(Robustness, ReadOnlyRomIsMadeWritable) {
  // `Compile` would write the ROM itself, so the file is written here, locked, and then compiled
  // with `CompileAgain`.
  rom.WriteTo(RomPath());
  std::filesystem::permissions(RomPath(), std::filesystem::perms::owner_read);
  CompileResult result = CompileAgain("#org 0x1000\nend");
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_EQ(Hex(RomBytes(0x1000, 1)), "02");
}

TEST_F(Robustness, HostileInputFailsCleanlyAndWritesNothing) {
  // The fixed seed yields the same junk on every run.
  std::mt19937 random(7);
  std::string junk(200000, '\0');
  for (char& c : junk) c = static_cast<char>(random());
  // The explicit length of 28 keeps the NUL in the string: 12 characters for the first line with
  // its break, 15 for `setvar 0x8000 1`, and the NUL.
  std::string nul_line = std::string("#org 0x1000\nsetvar 0x8000 1\0", 28) + "\nend";
  std::string long_line = "#org 0x1000\nsetvar 0x8000 " + std::string(10 * 1024 * 1024, '9');
  std::string long_spaces = "#org 0x1000\nend" + std::string(10 * 1024 * 1024, ' ') + "x";
  std::string many_tokens = "#org 0x1000\n#raw";
  for (int i = 0; i < 100000; ++i) many_tokens += " 0x1";
  // The bad token comes last, so the failure is met only after 100000 valid values.
  many_tokens += " zz";
  const std::string inputs[] = {
      junk,
      nul_line,
      long_line,
      long_spaces,
      many_tokens,
      "#org 0x1000\nend\nbogus /* never closed\n#org 0x0\nend",
      "#org 0x1000\nsetvar 0x8000 0x" + std::string(5000, 'F'),
      "#org 0x1000\n#reserve 2147483647",
      "#dynamic 0x10000\n#org @a\n#reserve 2147483647",
      "#dynamic 4294967295",
      "#define a aa\n#define aa aaa\n#org 0x1000\nsetbyte a",
      "#org 0x1000\nif 0x1 goto",
      "#include " + std::string(5000, '/'),
      "#include ../../../../../../../../nowhere/at/all.ivh\n#org 0x1000\nend",
  };
  rom.WriteTo(RomPath());
  // One copy serves all inputs, since no compile in the loop may change the file.
  std::vector<std::uint8_t> before = RomBytes();
  for (const std::string& input : inputs) {
    CompileResult result = CompileAgain(input);
    EXPECT_FALSE(result.success) << input.substr(0, 80);
    EXPECT_FALSE(result.message.empty());
    EXPECT_TRUE(RomBytes() == before) << input.substr(0, 80);
  }
}

}  // namespace
}  // namespace korvex::testing
