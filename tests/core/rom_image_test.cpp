/*
 * Checks a ROM held as an editable image: how it is opened, read and written within bounds, and
 * saved back, and how game codes and pointers are interpreted. The file tests build a ROM in a
 * temporary folder, open it, and compare the bytes on disk with those expected. Writes stay in the
 * image, which notes the changed ranges, until Save carries them to the file; a failed save leaves
 * the image dirty so that it can be tried again. The save tests also look at what else is left in
 * the folder.
 */
#include "core/rom_image.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/error_numbers.h"
#include "support/rom_builder.h"
#include "support/unprivileged.h"

namespace korvex {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::RomBuilder;
using testing::RunUnprivileged;
using testing::TempDir;

// Lets a braced list be used inside the test macros: the commas in Bytes({1, 2}) are shielded by
// the parentheses, while those of a bare {1, 2} would split it into several macro arguments.
std::vector<std::uint8_t> Bytes(std::initializer_list<std::uint8_t> bytes) {
  return bytes;
}

// A folder exists but cannot be opened as a ROM, so it is told apart from a missing path by
// kAccess.
TEST(RomImageOpen, MissingEmptyPathAndFolderAreTold) {
  TempDir dir;
  RomOpenError error = RomOpenError::kNone;
  EXPECT_FALSE(RomImage::Open("", &error));
  EXPECT_EQ(error, RomOpenError::kMissing);
  EXPECT_FALSE(RomImage::Open((dir / "none.gba").string(), &error));
  EXPECT_EQ(error, RomOpenError::kMissing);
  EXPECT_FALSE(RomImage::Open(dir.Path().string(), &error));
  EXPECT_EQ(error, RomOpenError::kAccess);
}

TEST(RomImageOpen, ReadsLengthGameCodeAndLanguage) {
  TempDir dir;
  const auto path =
      RomBuilder(0x200).Game("BPR", 'J').Bytes(0x100, {1, 2, 3}).WriteTo(dir / "a.gba");
  // Left without a value on purpose of the check below: Open has to write kNone on success too,
  // not just an error on failure.
  RomOpenError error;
  auto rom = RomImage::Open(path.string(), &error);
  ASSERT_TRUE(rom);
  EXPECT_EQ(error, RomOpenError::kNone);
  EXPECT_EQ(rom->Length(), 0x200u);
  EXPECT_EQ(rom->GameCode(), "BPR");
  EXPECT_EQ(rom->LanguageByte(), 'J');
  EXPECT_TRUE(rom->Profile().fire_red_family);
  EXPECT_TRUE(rom->Profile().japanese);
  EXPECT_EQ(rom->Read(0x100, 3), Bytes({1, 2, 3}));
}

TEST(RomImageOpen, ReadOnlyFileIsMadeWritableUnlessAskedNotTo) {
  TempDir dir;
  const auto path = RomBuilder(0x100).WriteTo(dir / "ro.gba");
  const auto read_only = fs::perms::owner_read | fs::perms::group_read;
  fs::permissions(path, read_only);
  // Has to come before the default open, which changes the mode of the file and would spoil this
  // check.
  ASSERT_TRUE(RomImage::Open(path.string(), nullptr, /*make_writable=*/false));
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::owner_write, fs::perms::none);
  // The image is a temporary that is gone at the end of this statement, so the next line shows
  // that the new mode outlasts it.
  ASSERT_TRUE(RomImage::Open(path.string()));
  EXPECT_NE(fs::status(path).permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST(RomImageOpen, FolderThatForbidsReplacingTheFileIsRefusedForWriting) {
  TempDir dir;
  const auto folder = dir / "read-only";
  fs::create_directory(folder);
  const auto original = RomBuilder(0x100).Game("AXV").Build();
  const auto path = RomBuilder(0x100).Game("AXV").WriteTo(folder / "rom.gba");
  // The file itself is writable by whoever opens it; only its folder is not.
  if (::geteuid() == 0) {
    // Root ignores permission bits, so the open below runs unprivileged. The file is handed to
    // that user first; otherwise the refusal could come from the file's own mode and not from the
    // folder.
    ASSERT_EQ(::chown(path.c_str(), testing::kNobody, testing::kNobody), 0);
  }
  // Read and execute without write: files in the folder can be found and opened, but none can be
  // created, renamed or removed there, which a save by replacement needs.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  // Both checks are folded into one number, 0 when they hold, since that number is all that is
  // compared out here.
  EXPECT_EQ(RunUnprivileged([&] {
              RomOpenError error = RomOpenError::kNone;
              const bool refused = !RomImage::Open(path.string(), &error);
              // Reading alone (a decompile) needs nothing of the folder.
              const bool readable = RomImage::Open(path.string(), nullptr, false).has_value();
              return refused && error == RomOpenError::kAccess && readable ? 0 : 1;
            }),
            0);
  // Adds to the mode instead of replacing it. Without write permission on the folder an ordinary
  // user could not remove the file from it.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(ReadFileBytes(path), original);
  EXPECT_EQ(fs::directory_iterator(folder)->path(), path);  // nothing left beside it
}

TEST(RomImage, ReadsPastTheEndGiveZero) {
  auto rom = RomImage::FromBytes({0x11, 0x22, 0x33});
  EXPECT_EQ(rom.ReadByte(2), 0x33);
  EXPECT_EQ(rom.ReadByte(3), 0);
  EXPECT_EQ(rom.ReadByte(0xFFFFFFFF), 0);
  // Words are little-endian and each byte past the end counts as zero: 0x33 at offset 2 is the low
  // byte, and offset 3 supplies the zero above it.
  EXPECT_EQ(rom.ReadWord(2), 0x0033);
  EXPECT_EQ(rom.ReadDword(0), 0x00332211u);
  EXPECT_EQ(rom.Read(1, 4), Bytes({0x22, 0x33, 0, 0}));
  EXPECT_EQ(rom.Read(0xFFFFFFF0, 2), Bytes({0, 0}));
  // An image too short to hold a code gives three zero bytes, not an empty string. ProfileForGame
  // treats the two differently.
  EXPECT_EQ(rom.GameCode(), std::string(3, '\0'));
}

TEST(RomImage, WritesPastTheLengthFailWithError63AndChangeNothing) {
  auto rom = RomImage::FromBytes(std::vector<std::uint8_t>(16, 0xFF));
  rom.Seek(14);
  EXPECT_EQ(rom.Write(Bytes({1, 2})), kErrNone);  // last byte at 15: fits
  EXPECT_EQ(rom.Position(), 16u);
  rom.Seek(15);
  // One of the two bytes would fit at 15, yet none is written: a write is done whole or not at
  // all. The position stays too, and byte 15 keeps the 2 from the write before.
  EXPECT_EQ(rom.Write(Bytes({3, 4})), kErrOutsideRom);
  EXPECT_EQ(rom.Position(), 15u);
  EXPECT_EQ(rom.ReadByte(15), 2);
  EXPECT_EQ(rom.WriteAt(16, Bytes({5})), kErrOutsideRom);
  // In 32 bits 0xFFFFFFFF + 2 comes to 1, which would look like an end within the 16 bytes, so the
  // bounds check must not rely on that sum.
  EXPECT_EQ(rom.WriteAt(0xFFFFFFFF, Bytes({5, 6})), kErrOutsideRom);  // no wrap-around
  EXPECT_EQ(rom.Fill(15, 2, 0x00), kErrOutsideRom);
  EXPECT_EQ(rom.Fill(0xFFFFFFFF, 2, 0x00), kErrOutsideRom);  // no wrap-around
  EXPECT_EQ(rom.ReadByte(15), 2);
  // Covers offsets 4 to 6; the read below takes one byte more on each side to show that the
  // neighbours are untouched.
  EXPECT_EQ(rom.Fill(4, 3, 0xAA), kErrNone);
  EXPECT_EQ(rom.Read(3, 5), Bytes({0xFF, 0xAA, 0xAA, 0xAA, 0xFF}));
  EXPECT_EQ(rom.Length(), 16u);

  // With length 0 even a single byte at position 0 is outside.
  auto empty = RomImage::FromBytes({});
  EXPECT_EQ(empty.Write(Bytes({0})), kErrOutsideRom);
}

TEST(RomImage, ScratchImageReadsZeroAndGrowsWithItsLength) {
  auto rom = RomImage::Scratch();
  EXPECT_EQ(rom.Length(), 0x1000000u);
  EXPECT_EQ(rom.GameCode(), std::string(3, '\0'));
  // Follows from the game code of three zero bytes, which the profile treats like "BPE" for
  // statements but not for the free-space byte.
  EXPECT_TRUE(rom.Profile().emerald_statements);
  EXPECT_EQ(rom.WriteAt(0xFFFFFF, Bytes({7})), kErrNone);
  // The length is the first offset that is refused, one past the write above.
  EXPECT_EQ(rom.WriteAt(0x1000000, Bytes({7})), kErrOutsideRom);
  // Growing moves the limit at once, and the area gained reads as zero until it is written.
  rom.SetLength(0x2000000);
  EXPECT_EQ(rom.WriteAt(0x1FFFFFF, Bytes({8})), kErrNone);
  EXPECT_EQ(rom.ReadByte(0x1FFFFFF), 8);
  EXPECT_EQ(rom.ReadByte(0x1800000), 0);
  EXPECT_TRUE(rom.Save());  // no file behind it: nothing to do
}

TEST(RomImage, FileImageShrunkThenGrownReadsZeroWhereItWasCut) {
  TempDir dir;
  const auto path = RomBuilder(0x100, 0xEE).WriteTo(dir / "rom.gba");
  auto rom = RomImage::Open(path.string());
  ASSERT_TRUE(rom);
  // Cuts the image alone. The file on disk still holds 0xEE from 0x80 to 0xFF, and those bytes
  // must not show through again.
  rom->SetLength(0x80);
  EXPECT_EQ(rom->ReadByte(0x90), 0);
  rom->SetLength(0x200);
  // Storing into the part that was cut off and regained must not bring back the old 0xEE around
  // it: 0x9F and 0xA1 stay zero, while 0x7F, the last byte never cut, keeps its value.
  ASSERT_EQ(rom->WriteAt(0xA0, Bytes({5})), kErrNone);  // within the file's pages
  EXPECT_EQ(rom->Read(0x7F, 2), Bytes({0xEE, 0}));
  EXPECT_EQ(rom->ReadByte(0x9F), 0);
  ASSERT_EQ(rom->WriteAt(0x1F0, Bytes({6})), kErrNone);  // past the file's end
  EXPECT_EQ(rom->Read(0x9F, 3), Bytes({0, 5, 0}));
  EXPECT_EQ(rom->Read(0x1EF, 3), Bytes({0, 6, 0}));
  EXPECT_EQ(rom->ReadByte(0x7F), 0xEE);
}

TEST(RomImage, ChangedRangesStaySortedAndMerged) {
  auto rom = RomImage::FromBytes(std::vector<std::uint8_t>(100, 0));
  const std::uint8_t two[2] = {1, 1};
  rom.WriteAt(50, two);
  rom.WriteAt(10, two);
  rom.WriteAt(30, two);
  // Writes 12 and 13. Ranges are pairs of start and end, the end not included, so [10, 12) and
  // [12, 14) share no byte but still become one range.
  rom.WriteAt(12, two);  // touches [10, 12)
  using Ranges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  EXPECT_EQ(rom.ChangedRanges(), (Ranges{{10, 14}, {30, 32}, {50, 52}}));
  std::vector<std::uint8_t> wide(25, 2);
  // 25 bytes from 13 end at 38. The new range overlaps [10, 14) and covers [30, 32), so three
  // ranges become [10, 38), while [50, 52) is out of reach.
  rom.WriteAt(13, wide);  // swallows [30, 32) and joins [10, 14)
  EXPECT_EQ(rom.ChangedRanges(), (Ranges{{10, 38}, {50, 52}}));
}

TEST(RomImageSave, PutsTheChangedBytesIntoTheFileAsItStands) {
  TempDir dir;
  const auto path = RomBuilder(0x1000).Game("AXV").WriteTo(dir / "rom.gba");
  auto rom = RomImage::Open(path.string());
  ASSERT_TRUE(rom);
  rom->Seek(0x200);
  ASSERT_EQ(rom->Write(Bytes({0xAA, 0xBB})), kErrNone);
  // The last byte of the file, so the length stays the same and the save does not have to grow it.
  ASSERT_EQ(rom->WriteAt(0xFFF, Bytes({0x01})), kErrNone);

  // Another program changes an untouched byte meanwhile: the save keeps it.
  {
    // Opening with both in and out keeps the contents; out alone would empty the file.
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(0x800);
    file.put('\x42');
  }
  std::string error;
  ASSERT_TRUE(rom->Save(&error)) << error;
  EXPECT_FALSE(rom->IsDirty());

  // Built afresh with the two writes of the image and the foreign byte at 0x800. A save that wrote
  // back an earlier copy of the whole ROM would lose that byte.
  auto expected = RomBuilder(0x1000)
                      .Game("AXV")
                      .Bytes(0x200, {0xAA, 0xBB})
                      .Bytes(0x800, {0x42})
                      .Bytes(0xFFF, {0x01})
                      .Build();
  EXPECT_EQ(ReadFileBytes(path), expected);
}

// Counts the direct entries of a folder, without descending, so that a working copy left beside
// the ROM shows up as one too many.
std::size_t EntriesIn(const fs::path& folder) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// A save that grows the file replaces it by a copy; stopped after any of its
// steps, by an error (it cleans up after itself) or by the process dying there
// (nothing can), it leaves on disk exactly the old ROM or exactly the new one.
TEST(RomImageSave, GrowingSaveStoppedAfterAnyStepLeavesTheOldFileOrTheNew) {
  using rom_file::SaveStep;
  struct Case {
    SaveStep step;
    bool killed;
    // True just for kRename: the steps before it work on the copy, and the rename puts the
    // finished copy in place of the ROM in one go.
    bool leaves_new;
  };
  const Case cases[] = {
      {SaveStep::kCopy, false, false}, {SaveStep::kPatch, false, false},
      {SaveStep::kSync, false, false}, {SaveStep::kRename, false, true},
      {SaveStep::kCopy, true, false},  {SaveStep::kPatch, true, false},
      {SaveStep::kSync, true, false},  {SaveStep::kRename, true, true},
  };
  // The old and new contents differ in two patched bytes and one byte of added length. The third
  // 7, at 0x1002, is never written, so in the new file it has to come from the old one.
  const auto old_bytes = RomBuilder(0x3000).Game("BPR").Bytes(0x1000, {7, 7, 7}).Build();
  const auto new_bytes =
      RomBuilder(0x3001).Game("BPR").Bytes(0x1000, {1, 2, 7}).Bytes(0x3000, {4}).Build();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "step " << static_cast<int>(c.step) << " killed " << c.killed);
    TempDir dir;
    const auto path =
        RomBuilder(0x3000).Game("BPR").Bytes(0x1000, {7, 7, 7}).WriteTo(dir / "r.gba");
    auto rom = RomImage::Open(path.string());
    ASSERT_TRUE(rom);
    // One byte more than the file has, which makes the save take the path through a copy.
    rom->SetLength(0x3001);
    ASSERT_EQ(rom->WriteAt(0x1000, Bytes({1, 2})), kErrNone);
    ASSERT_EQ(rom->WriteAt(0x3000, Bytes({4})), kErrNone);
    // Save calls this after each step, and false makes it stop with an error. For a killed case
    // _exit ends the process on the spot, without destructors, so no cleanup can run.
    auto stop_after = [&c](SaveStep step) {
      if (step == c.step && c.killed) ::_exit(0);
      return step != c.step;
    };
    if (c.killed) {
      // The child saves with its own copy of the image and dies in the middle, while the test
      // process lives on to inspect the file.
      const pid_t child = ::fork();
      if (child == 0) {
        rom->Save(nullptr, stop_after);
        ::_exit(1);  // the step was never reached
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      // Exit code 0 comes from the hook, so it proves that the child died at the wanted step.
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    } else {
      std::string error;
      EXPECT_FALSE(rom->Save(&error, stop_after));
      EXPECT_NE(error.find("r.gba"), std::string::npos) << error;
      // After an error the working copy must be gone. The killed cases skip this check, as nobody
      // is left to remove it.
      EXPECT_EQ(EntriesIn(dir.Path()), 1u);
    }
    EXPECT_EQ(ReadFileBytes(path), c.leaves_new ? new_bytes : old_bytes);
    if (!c.killed) {
      // The changes are kept: saving again finishes the job.
      ASSERT_TRUE(rom->IsDirty());
      // Also holds after a stop at kRename, where the file is already new: the image still counts
      // as dirty, and writing the same changes again gives the same bytes.
      ASSERT_TRUE(rom->Save());
      EXPECT_EQ(ReadFileBytes(path), new_bytes);
      EXPECT_EQ(rom->Read(0x1000, 3), Bytes({1, 2, 7}));
    }
  }
}

TEST(RomImageSave, KeepsTheModeAndSavesThroughALink) {
  TempDir dir;
  const auto path = RomBuilder(0x200).WriteTo(dir / "rom.gba");
  const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(path, mode);  // 0640
  // The ROM is opened through this link. A save that replaced the link instead of its target would
  // leave rom.gba old and turn link.gba into a plain file.
  fs::create_symlink(path, dir / "link.gba");
  auto rom = RomImage::Open((dir / "link.gba").string());
  ASSERT_TRUE(rom);
  ASSERT_EQ(rom->WriteAt(0x10, Bytes({0xAB})), kErrNone);
  std::string error;
  ASSERT_TRUE(rom->Save(&error)) << error;
  EXPECT_EQ(fs::status(path).permissions(), mode);
  EXPECT_TRUE(fs::is_symlink(dir / "link.gba"));
  EXPECT_EQ(ReadFileBytes(path), RomBuilder(0x200).Bytes(0x10, {0xAB}).Build());
  // The ROM and the link, and no working copy.
  EXPECT_EQ(EntriesIn(dir.Path()), 2u);
}

TEST(RomImageSave, UnsavedChangesLeaveTheFileByteIdentical) {
  TempDir dir;
  const auto original = RomBuilder(0x400).Game("BPE").Bytes(0x300, {1, 2, 3}).Build();
  const auto path = RomBuilder(0x400).Game("BPE").Bytes(0x300, {1, 2, 3}).WriteTo(dir / "r.gba");
  {
    // The inner block destroys the image before the file is compared, so this also covers the
    // destructor: dropping a dirty image must not write it out.
    auto rom = RomImage::Open(path.string());
    ASSERT_TRUE(rom);
    rom->WriteAt(0x300, Bytes({9, 9, 9}));
    EXPECT_EQ(rom->WriteAt(0x3FF, Bytes({9, 9})), kErrOutsideRom);  // the compile fails here
  }
  EXPECT_EQ(ReadFileBytes(path), original);
}

TEST(RomImageSave, VanishedFileIsAnErrorNotANewFile) {
  TempDir dir;
  const auto path = RomBuilder(0x100).WriteTo(dir / "gone.gba");
  auto rom = RomImage::Open(path.string());
  ASSERT_TRUE(rom);
  rom->WriteAt(0, Bytes({1}));
  fs::remove(path);
  std::string error;
  // The save must fail instead of creating a file that would hold little but the changes. The
  // image stays dirty, so the changes are not lost.
  EXPECT_FALSE(rom->Save(&error));
  EXPECT_NE(error.find("gone.gba"), std::string::npos);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(rom->IsDirty());
}

TEST(GameProfile, FollowsTheGameCode) {
  struct Case {
    std::string code;
    bool fire_red;
    int highest;
    std::uint8_t free_space;
    bool emerald;
  };
  // Codes are compared with case, so "bpe" gets the same values as the unknown "XYZ". Three zero
  // bytes are a code of their own and turn the Emerald statements on, which the empty string does
  // not.
  const Case cases[] = {
      {"AXV", false, 0xC5, 0xFF, false}, {"AXP", false, 0xC5, 0xFF, false},
      {"BPR", true, 0xD4, 0xFF, false},  {"BPG", true, 0xD4, 0xFF, false},
      {"BPE", false, 0xE2, 0x00, true},  {std::string(3, '\0'), false, 0xE2, 0xFF, true},
      {"bpe", false, 0xE2, 0xFF, false}, {"XYZ", false, 0xE2, 0xFF, false},
      {"", false, 0xE2, 0xFF, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("game code '" + c.code + "'");
    const GameProfile profile = ProfileForGame(c.code);
    EXPECT_EQ(profile.fire_red_family, c.fire_red);
    EXPECT_EQ(profile.highest_opcode, c.highest);
    EXPECT_EQ(profile.free_space_byte, c.free_space);
    EXPECT_EQ(profile.emerald_statements, c.emerald);
    // The language argument is left out here; the checks after the loop show that an upper-case
    // 'J' sets the flag and a lower-case one does not.
    EXPECT_FALSE(profile.japanese);
  }
  EXPECT_TRUE(ProfileForGame("AXV", 'J').japanese);
  EXPECT_FALSE(ProfileForGame("AXV", 'j').japanese);
}

TEST(RomPointer, FormedWithAndWithoutAutomaticBanking) {
  struct Case {
    // 64 bits wide so that 0xFFFFFFFF and -1 stay different values: the first is too large and
    // overflows, the second is negative and a type mismatch.
    std::int64_t value;
    bool auto_bank;
    int error;
    std::uint32_t stored;
  };
  // Banking adds 0x08000000 to values from 1 to 0x1FFFFFF, so 0x1FFFFFF becomes 0x09FFFFFF. Zero
  // stays zero, as a null pointer, and values from 0x2000000 to 0x9FFFFFF are stored as they are.
  // With or without banking, 0xA000000 is the first value refused.
  const Case cases[] = {
      {0, true, kErrNone, 0},
      {0, false, kErrNone, 0},
      {1, true, kErrNone, 0x08000001},
      {0x1FFFFFF, true, kErrNone, 0x09FFFFFF},
      {0x2000000, true, kErrNone, 0x02000000},
      {0x0203ABCD, true, kErrNone, 0x0203ABCD},
      {0x08123456, true, kErrNone, 0x08123456},
      {0x9FFFFFF, true, kErrNone, 0x09FFFFFF},
      {0x123, false, kErrNone, 0x123},
      {0x9FFFFFF, false, kErrNone, 0x09FFFFFF},
      {0xA000000, true, kErrOverflow, 0},
      {0xA000000, false, kErrOverflow, 0},
      {0xFFFFFFFF, true, kErrOverflow, 0},
      {-1, true, kErrTypeMismatch, 0},
      {-1, false, kErrTypeMismatch, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << std::hex << "value 0x" << c.value << " banking " << c.auto_bank);
    const PointerResult result = FormPointer(c.value, c.auto_bank);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.value, c.stored);
  }
}

// The 0x08000000 that banking adds goes as well, so 0x08123456 and 0x88123456 both give 0x123456.
// The bit 0x01000000 belongs to the offset and stays: 0x09FFFFFF gives 0x1FFFFFF. The last check
// takes an offset through FormPointer and back.
TEST(RomPointer, ReadBackByClearingTheTopFourBits) {
  EXPECT_EQ(PointerToOffset(0x08123456), 0x123456u);
  EXPECT_EQ(PointerToOffset(0x88123456), 0x123456u);
  EXPECT_EQ(PointerToOffset(0x09FFFFFF), 0x1FFFFFFu);
  EXPECT_EQ(PointerToOffset(FormPointer(0x1234, true).value), 0x1234u);
}

// Another program cuts the ROM short while an image has it open: the pages past
// the new end read as zeros instead of ending the process, and the save refuses
// to put the compile's bytes into a file it no longer read.
TEST(RomImageSave, FileCutShortWhileOpenReadsZerosAndRefusesTheSave) {
  for (const bool grown : {false, true}) {
    SCOPED_TRACE(grown ? "grown past its end first" : "as opened");
    TempDir dir;
    const auto path = RomBuilder(0x10000).Game("BPR").Bytes(0xC000, {9, 9}).WriteTo(dir / "r.gba");
    auto rom = RomImage::Open(path.string());
    ASSERT_TRUE(rom);
    ASSERT_EQ(rom->WriteAt(0x100, Bytes({1})), kErrNone);
    // Done behind the image's back, after its write at 0x100. That offset is still inside the
    // shortened file, while 0xC000, which held a 9, is now past its end.
    ASSERT_EQ(::truncate(path.c_str(), 0x2000), 0);
    if (grown) rom->SetLength(0x20000);  // copies every page, cut ones included
    EXPECT_EQ(rom->ReadByte(0xC000), 0);
    EXPECT_EQ(rom->ReadByte(0x100), 1);  // what the compile wrote stays
    std::string error;
    EXPECT_FALSE(rom->Save(&error));
    EXPECT_EQ(error, "The ROM file got shorter while it was open: " + path.string());
    // The refused save neither stretches the file back to its old length nor leaves a copy beside
    // it.
    EXPECT_EQ(fs::file_size(path), 0x2000u);
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
  }
}

}  // namespace
}  // namespace korvex
