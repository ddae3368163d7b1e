/*
 * Checks growing a ROM to 32 MB and cutting it to a smaller size, both when the work succeeds and
 * when it cannot finish. The outcome in the returned Result is held against what is on disk:
 * length, bytes, permissions and the number of files in the folder. Failures are provoked from
 * outside, by a missing file, a hook that stops a save step, a read-only mode or a process limit,
 * and an existing ROM must then still have its old length.
 */
#include "core/rom_resize.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "support/rom_builder.h"
#include "support/unprivileged.h"

namespace korvex::rom_resize {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::RomBuilder;
using testing::TempDir;

// An empty tail counts as a match and `from` must not lie past the end, so the caller asserts the
// length first.
bool AllAre(const std::vector<std::uint8_t>& bytes, std::size_t from, std::uint8_t value) {
  return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(),
                     [value](std::uint8_t b) { return b == value; });
}

// Counts entries of any kind directly in the folder, so 1 means that the ROM is alone there.
std::size_t FilesIn(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

TEST(RomResizeExpand, GrowsTo32MbWithTheFillByte) {
  TempDir dir;
  // The marker covers the last 16 bytes of the 8 MB ROM (0x7FFFF0 + 0x10 = 0x800000), so filling
  // that starts too early would overwrite it.
  const auto original = RomBuilder(kEightMb, 0x00).Game("BPR").Fill(0x7FFFF0, 16, 0x5A).Build();
  for (const std::uint8_t fill : {std::uint8_t{0xFF}, std::uint8_t{0x00}}) {
    const fs::path rom = dir / "rom.gba";
    RomBuilder(kEightMb, 0x00).Game("BPR").Fill(0x7FFFF0, 16, 0x5A).WriteTo(rom);
    fs::permissions(rom, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const Result result = Expand(rom.string(), fill);
    ASSERT_EQ(result.outcome, Outcome::kDone) << result.description;
    const auto bytes = ReadFileBytes(rom);
    // 32 * 1024 * 1024, written out so that the check does not depend on the constant under test.
    ASSERT_EQ(bytes.size(), 33'554'432u);
    EXPECT_TRUE(std::equal(original.begin(), original.end(), bytes.begin()));
    EXPECT_TRUE(AllAre(bytes, kEightMb, fill)) << int(fill);
    EXPECT_EQ(fs::status(rom).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(FilesIn(dir.Path()), 1u);  // nothing left beside it
  }
}

TEST(RomResizeExpand, OneByteShortGainsOneFillByte) {
  TempDir dir;
  // The smallest possible growth: the old last byte must stay at kExpandedLength - 2 and a single
  // 0xFF follow it.
  const auto rom = RomBuilder(kExpandedLength - 1, 0x11).WriteTo(dir / "rom.gba");
  ASSERT_EQ(Expand(rom.string(), 0xFF).outcome, Outcome::kDone);
  const auto bytes = ReadFileBytes(rom);
  ASSERT_EQ(bytes.size(), kExpandedLength);
  EXPECT_EQ(bytes[kExpandedLength - 2], 0x11);
  EXPECT_EQ(bytes.back(), 0xFF);
}

TEST(RomResizeShrink, CutsToTheTargetAndReportsAlready) {
  TempDir dir;
  const auto rom = RomBuilder(kExpandedLength, 0xFF).Fill(0, 0x100, 0x42).WriteTo(dir / "rom.gba");
  // The ROM has the full length already, so asking for another fill byte changes nothing.
  EXPECT_EQ(Expand(rom.string(), 0x00).outcome, Outcome::kAlready);
  EXPECT_EQ(CheckShrink(rom.string(), kEightMb).outcome, Outcome::kReady);
  EXPECT_EQ(fs::file_size(rom), kExpandedLength);  // a check changes nothing
  ASSERT_EQ(Shrink(rom.string(), kEightMb).outcome, Outcome::kDone);
  const auto bytes = ReadFileBytes(rom);
  ASSERT_EQ(bytes.size(), kEightMb);
  EXPECT_EQ(bytes[0xFF], 0x42);
  // The ROM now has 8 MB. A target above its length also counts as reached, since shrinking must
  // not grow the file.
  EXPECT_EQ(Shrink(rom.string(), kSixteenMb).outcome, Outcome::kAlready);
  EXPECT_EQ(Shrink(rom.string(), kEightMb).outcome, Outcome::kAlready);
  EXPECT_EQ(ShrunkText(kEightMb), "ROM shrunk successfully (8 MB).");
  EXPECT_EQ(ExpandedText(), "ROM expanded successfully (32 MB).");
}

TEST(RomResizeFailures, VanishedReadOnlyAndStoppedLeaveTheRom) {
  TempDir dir;
  const fs::path gone = dir / "gone.gba";
  Result result = Expand(gone.string(), 0xFF);
  EXPECT_EQ(result.outcome, Outcome::kFailed);
  EXPECT_EQ(FailureText(result),
            "Error 53: File not found (the ROM " + gone.string() + " no longer exists).");
  // A failed expansion must not create the file it could not find.
  EXPECT_FALSE(fs::exists(gone));

  // A save stopped after any step but the rename leaves the old file alone.
  const auto rom = RomBuilder(0x1000, 0x33).WriteTo(dir / "rom.gba");
  for (const auto stop :
       {rom_file::SaveStep::kCopy, rom_file::SaveStep::kPatch, rom_file::SaveStep::kSync}) {
    const auto hook = [stop](rom_file::SaveStep step) { return step != stop; };
    // At 0x1000 bytes the ROM is too short for Expand and too long for the 0x800 target, so both
    // calls have to start a save and meet the hook.
    EXPECT_EQ(Expand(rom.string(), 0xFF, hook).outcome, Outcome::kFailed);
    EXPECT_EQ(Shrink(rom.string(), 0x800, hook).outcome, Outcome::kFailed);
    EXPECT_EQ(fs::file_size(rom), 0x1000u);
    EXPECT_EQ(FilesIn(dir.Path()), 1u);
  }

  // Read-only: told, and the mode is not changed behind the user's back. Run
  // without root's privileges, which ignore the mode.
  const int status = testing::RunUnprivileged([&] {
    TempDir inner;
    // The folder is opened to everyone so that the refusal comes from the mode of the file.
    fs::permissions(inner.Path(), fs::perms::all, fs::perm_options::add);
    const auto locked = RomBuilder(0x1000, 0x33).WriteTo(inner / "locked.gba");
    fs::permissions(locked, fs::perms::owner_read);
    const Result r = Expand(locked.string(), 0xFF);
    // The checks are folded into the return value, 0 for success, which the outer expectation
    // reads as status.
    const bool told = r.outcome == Outcome::kFailed && r.error_number == 75 &&
                      r.description.find("read-only") != std::string::npos;
    const bool kept =
        fs::file_size(locked) == 0x1000 &&
        (fs::status(locked).permissions() & fs::perms::owner_write) == fs::perms::none;
    return told && kept ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
}

// A write that runs out of room (here: past a file-size limit, as a full disk
// would stop it) fails the resize and leaves the ROM and its folder as they were.
TEST(RomResizeFailures, NoRoomForTheNewFileKeepsTheOldOne) {
  TempDir dir;
  const auto rom = RomBuilder(kEightMb, 0x21).WriteTo(dir / "rom.gba");
  for (const std::uint8_t fill : {std::uint8_t{0xFF}, std::uint8_t{0x00}}) {
    // The lowered limit would hold for the rest of the test run, so it is set in a child process.
    const pid_t child = ::fork();
    if (child == 0) {
      // By default this signal kills a process that writes past the limit. Ignored, it lets the
      // write fail with an error that Expand can report.
      std::signal(SIGXFSZ, SIG_IGN);
      // 16 MB lies between the 8 MB ROM and the 32 MB result, so the new file runs out of room
      // partway.
      const rlimit limit{kSixteenMb, kSixteenMb};
      // Code 3 tells a refused limit apart from code 1, a failed check.
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
      const Result result = Expand(rom.string(), fill);
      ::_exit(result.outcome == Outcome::kFailed && !result.description.empty() ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << int(fill);
    EXPECT_EQ(fs::file_size(rom), kEightMb);
    EXPECT_EQ(FilesIn(dir.Path()), 1u);
  }
  // The length alone would miss an altered byte, so the content is compared as well.
  EXPECT_EQ(ReadFileBytes(rom), RomBuilder(kEightMb, 0x21).Build());
}

}  // namespace
}  // namespace korvex::rom_resize
