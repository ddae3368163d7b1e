/*
 * Exercises saves that go through a journal, the recovery that the next open runs after an
 * interrupted save, and the undo history that finished saves build up. Tests write a small ROM
 * into a temporary folder, change it mostly through Compile, then compare the raw file bytes, the
 * recovery notice and the files left beside the ROM. The save hook simulates crashes: it is called
 * after a step, and returning false stops the save there. The history lives under XDG_STATE_HOME,
 * so the fixture redirects that variable before a test opens its ROM, and loops that reuse one
 * path delete the state folder between rounds.
 */
#include "core/rom_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>

#include "core/error_numbers.h"
#include "core/hex_view.h"
#include "core/rom_image.h"
#include "core/rom_resize.h"
#include "core/undo_history.h"
#include "support/rom_builder.h"

namespace korvex {
namespace {

namespace fs = std::filesystem;
using rom_file::SaveStep;
using testing::ReadFileBytes;
using testing::RomBuilder;
using testing::TempDir;

// Every test keeps its undo history in a folder of its own.
class Journaled : public ::testing::Test {
 protected:
  void SetUp() override {
    // The value is copied because setenv may invalidate the pointer getenv returned. A variable
    // that was not set leaves saved_state_ empty, which differs from one set to an empty string.
    if (const char* before = std::getenv("XDG_STATE_HOME")) saved_state_ = before;
    ::setenv("XDG_STATE_HOME", (dir_ / "state").c_str(), 1);
  }
  void TearDown() override {
    // Puts back exactly what SetUp found, so an unset variable is unset again and later tests in
    // the same process see the environment they started with.
    if (saved_state_)
      ::setenv("XDG_STATE_HOME", saved_state_->c_str(), 1);
    else
      ::unsetenv("XDG_STATE_HOME");
  }

  // Opens the ROM, writes each (offset, bytes) and saves under the script's name.
  bool Compile(const fs::path& rom,
               std::initializer_list<std::pair<std::uint32_t, std::vector<std::uint8_t>>> writes,
               const std::string& script = "s.ivc", const rom_file::SaveHook& hook = {}) {
    // A failed open, a refused write and a stopped save all come back as false, so a test that
    // cares which one happened must find out through the hook.
    auto image = RomImage::Open(rom.string());
    if (!image) return false;
    for (const auto& [offset, bytes] : writes) {
      if (image->WriteAt(offset, bytes) != kErrNone) return false;
    }
    // The null pointer drops the error text; a test that wants it calls Save directly.
    return image->Save(nullptr, hook, script);
  }

  TempDir dir_;
  std::optional<std::string> saved_state_;
};

// Lists what a save may leave behind, such as a journal or a ".damaged" file. The scan skips
// folders and does not enter them, which keeps the undo history under "state" out of the result.
std::vector<fs::path> Beside(const fs::path& rom) {
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(rom.parent_path())) {
    if (entry.path() != rom && entry.is_regular_file()) names.push_back(entry.path());
  }
  return names;
}

// A save stopped after any of its steps, by the process dying there or by the
// hook alone, leaves after the next open exactly the old ROM or exactly the new
// one, and no journal.
TEST_F(Journaled, SaveStoppedAfterAnyStepIsWholeAfterTheNextOpen) {
  struct Case {
    SaveStep step;
    int occurrence;  // which kRangeWritten
  };
  // The save changes two ranges, so kRangeWritten comes twice. Stopping at the first leaves one
  // range new and the other old, the half-done state that needs the journal to complete it.
  const Case cases[] = {{SaveStep::kJournalWritten, 1}, {SaveStep::kJournalSynced, 1},
                        {SaveStep::kRangeWritten, 1},   {SaveStep::kRangeWritten, 2},
                        {SaveStep::kRomSynced, 1},      {SaveStep::kJournalDeleted, 1}};
  // Bytes 0x1000 and 0x1001 go from 7 to 1 and 2 while 0x1002 keeps its 7, and 0x2FFF is the last
  // byte of the file. A recovery that writes too much or stops short of the end would differ from
  // this.
  const auto new_rom =
      RomBuilder(0x3000).Game("BPR").Bytes(0x1000, {1, 2, 7}).Bytes(0x2FFF, {4}).Build();
  for (const bool killed : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "step " << static_cast<int>(c.step) << " #"
                                        << c.occurrence << " killed " << killed);
      const auto rom =
          RomBuilder(0x3000).Game("BPR").Bytes(0x1000, {7, 7, 7}).WriteTo(dir_ / "r.gba");
      int seen = 0;
      const auto stop_after = [&](SaveStep step) {
        // Counts only calls for the step under test. With occurrence 2, the first kRangeWritten
        // raises seen to 1 and goes on, the second raises it to 2 and stops.
        if (step != c.step || ++seen != c.occurrence) return true;
        // _exit runs no destructors, so the save gets no chance to tidy up, as in a real crash.
        // Status 0 tells the parent that the step was reached.
        if (killed) ::_exit(0);
        return false;
      };
      const auto save = [&] {
        return Compile(rom, {{0x1000, {1, 2}}, {0x2FFF, {4}}}, "s", stop_after);
      };
      if (killed) {
        // The save dies in a child process so that the test itself lives on to reopen the ROM.
        const pid_t child = ::fork();
        if (child == 0) {
          save();
          ::_exit(1);  // the step was never reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // An exit code of 1 or a death by signal means the save was not cut at the intended step,
        // and the checks below would prove nothing.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      } else {
        EXPECT_FALSE(save());
      }
      // Opening the image is what runs the recovery, so it has to come before the file is
      // compared.
      auto reopened = RomImage::Open(rom.string());
      ASSERT_TRUE(reopened);
      // The earliest stop comes after the journal was written, so each of these cases expects the
      // new ROM rather than the old one.
      EXPECT_EQ(ReadFileBytes(rom), new_rom);
      EXPECT_EQ(reopened->Read(0x1000, 3), (std::vector<std::uint8_t>{1, 2, 7}));
      // With the journal already deleted the save was complete, so this is the one case where the
      // open has nothing to report.
      EXPECT_EQ(reopened->RecoveryNotice().empty(), c.step == SaveStep::kJournalDeleted)
          << reopened->RecoveryNotice();
      EXPECT_TRUE(Beside(rom).empty());
      // The finished save is in the history once, so it can be undone.
      EXPECT_EQ(undo_history::Load(rom.string()).entries.size(), 1u);
      // The next case reuses the path and again expects a single entry, so the history must not
      // carry over.
      fs::remove_all(dir_ / "state");
    }
  }
}

// The tools that read the ROM without opening it as an image finish a save
// left by a crash before they read, and say so once.
TEST_F(Journaled, ToolsThatReadTheFileFinishAnInterruptedSaveAndSaySo) {
  // Each tool is reduced to a call that returns its recovery notice, so the loop can run it twice:
  // the first call finishes the save and says so, the second has nothing to report. The outcome of
  // the tool's own work is not checked here.
  const struct {
    std::string_view tool;
    std::function<std::string(const fs::path&)> notice;
  } tools[] = {
      {"hex viewer", [](const fs::path& rom) { return hex_view::ReadWindow(rom, 0).recovery_notice; }},
      {"resizer check",
       [](const fs::path& rom) {
         return rom_resize::CheckShrink(rom.string(), rom_resize::kEightMb).recovery_notice;
       }},
      {"expand",
       [](const fs::path& rom) { return rom_resize::Expand(rom.string(), 0xFF).recovery_notice; }},
  };
  for (const auto& tool : tools) {
    SCOPED_TRACE(tool.tool);
    const auto rom = RomBuilder(0x3000).Game("BPR").WriteTo(dir_ / "r.gba");
    const auto stop = [](SaveStep step) { return step != SaveStep::kJournalSynced; };
    ASSERT_FALSE(Compile(rom, {{0x1000, {1, 2}}}, "s", stop));
    // Guards the setup: without a journal beside the ROM the tool would have nothing to finish.
    EXPECT_FALSE(Beside(rom).empty());
    EXPECT_NE(tool.notice(rom), "");
    EXPECT_TRUE(Beside(rom).empty());
    // This is the second byte of the interrupted write {1, 2}. Looking at one offset works for all
    // the tools, including the expansion, which makes the file longer.
    EXPECT_EQ(ReadFileBytes(rom)[0x1001], 2);
    EXPECT_EQ(tool.notice(rom), "");
    fs::remove_all(dir_ / "state");
  }
}

// Shows that a save writes into the existing file. Renaming a new copy over the path would give
// another inode, and the second hard link would still lead to the old bytes.
TEST_F(Journaled, SaveKeepsTheInodeHardLinksModeAndExtendedAttributes) {
  const auto rom = RomBuilder(0x800).Game("AXV").WriteTo(dir_ / "rom.gba");
  fs::permissions(rom, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_hard_link(rom, dir_ / "link.gba");
  // Some file systems refuse user attributes, so a failure here only skips the attribute check at
  // the end.
  const bool has_xattr = ::setxattr(rom.c_str(), "user.korvex.note", "kept", 4, 0) == 0;
  struct stat before {};
  ASSERT_EQ(::stat(rom.c_str(), &before), 0);

  ASSERT_TRUE(Compile(rom, {{0x200, {0xAA, 0xBB}}}));

  struct stat after {};
  ASSERT_EQ(::stat(rom.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  // 0640 is owner read and write plus group read, as set above. The mask removes the file type
  // bits that st_mode also holds.
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_nlink, 2u);
  const auto expected = RomBuilder(0x800).Game("AXV").Bytes(0x200, {0xAA, 0xBB}).Build();
  EXPECT_EQ(ReadFileBytes(dir_ / "link.gba"), expected);
  if (has_xattr) {
    // The attribute was stored as 4 bytes without a terminator, so the zero-filled buffer has to
    // supply it.
    char value[8] = {};
    EXPECT_EQ(::getxattr(rom.c_str(), "user.korvex.note", value, sizeof value), 4);
    EXPECT_EQ(std::string(value), "kept");
  }
}

// A journal cut short or scribbled over was never complete, so the save never
// touched the ROM: it is not applied, kept aside, and the user is told.
TEST_F(Journaled, DamagedJournalIsKeptAsideAndNotApplied) {
  const auto original = RomBuilder(0x400).Game("BPE").Bytes(0x100, {5, 5}).Build();
  rom_journal::Journal journal;
  journal.file_length = original.size();
  // The first byte list matches what the ROM holds at 0x100, so the ranges themselves give no
  // reason to refuse this journal.
  journal.ranges.push_back({0x100, {5, 5}, {9, 9}});
  const auto whole = rom_journal::Encode(journal);
  // The undamaged encoding must decode, or the cases below could be refused for some reason other
  // than their damage.
  ASSERT_TRUE(rom_journal::Decode(whole));

  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  auto flipped = whole;
  flipped[whole.size() / 2] ^= 0x01;
  auto other_length = journal;
  // This journal is intact but speaks of 0x800 bytes while the ROM has 0x400, so the length alone
  // must rule it out.
  other_length.file_length = 0x800;
  const Case cases[] = {{"truncated", {whole.begin(), whole.end() - 3}},
                        {"flipped byte", flipped},
                        {"empty", {}},
                        {"for another length", rom_journal::Encode(other_length)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A folder for each case keeps one case's ".damaged" file from satisfying the check of the
    // next.
    TempDir dir;
    const auto rom = RomBuilder(0x400).Game("BPE").Bytes(0x100, {5, 5}).WriteTo(dir / "r.gba");
    const std::string journal_path = rom_journal::JournalPath(rom.string());
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the ROM is opened. The empty case still creates a file, of length zero.
    std::ofstream(journal_path, std::ios::binary)
        .write(reinterpret_cast<const char*>(c.bytes.data()),
               static_cast<std::streamsize>(c.bytes.size()));

    auto image = RomImage::Open(rom.string());
    ASSERT_TRUE(image);
    EXPECT_EQ(ReadFileBytes(rom), original);
    EXPECT_FALSE(fs::exists(journal_path));
    ASSERT_TRUE(fs::exists(journal_path + ".damaged"));
    EXPECT_EQ(ReadFileBytes(journal_path + ".damaged"), c.bytes);
    EXPECT_NE(image->RecoveryNotice().find("not applied"), std::string::npos);
    EXPECT_NE(image->RecoveryNotice().find(".damaged"), std::string::npos);
    // Told once: the next open finds nothing to do.
    EXPECT_EQ(RomImage::Open(rom.string())->RecoveryNotice(), "");
  }
}

TEST_F(Journaled, ChangesPastTheEndStillReplaceTheFileByALongerOne) {
  const auto rom = RomBuilder(0x100).WriteTo(dir_ / "short.gba");
  auto image = RomImage::Open(rom.string());
  ASSERT_TRUE(image);
  // The new length only makes room for the write. The highest changed byte is 0x1F0, so the saved
  // file has 0x1F0 + 1 = 0x1F1 bytes, not 0x200.
  image->SetLength(0x200);
  ASSERT_EQ(image->WriteAt(0x1F0, std::vector<std::uint8_t>{1}), kErrNone);
  std::string error;
  ASSERT_TRUE(image->Save(&error)) << error;
  EXPECT_EQ(fs::file_size(rom), 0x1F1u);  // the copy ends with the last change
  EXPECT_EQ(ReadFileBytes(rom)[0x1F0], 1);
  EXPECT_TRUE(Beside(rom).empty());
}

// Whole-file snapshots are compared after the steps, so a byte that undo or redo misses shows up.
// The second compile overwrites 0x100, which the first had set, so undoing it must bring back 1
// and not the byte of the untouched ROM.
TEST_F(Journaled, UndoAndRedoWalkThroughThreeCompiles) {
  const auto rom = RomBuilder(0x1000).Game("BPR").WriteTo(dir_ / "r.gba");
  const auto v0 = ReadFileBytes(rom);
  ASSERT_TRUE(Compile(rom, {{0x100, {1, 1}}}, "one.ivc"));
  const auto v1 = ReadFileBytes(rom);
  ASSERT_TRUE(Compile(rom, {{0x100, {2}}, {0x800, {2, 2, 2}}}, "two.ivc"));
  const auto v2 = ReadFileBytes(rom);
  ASSERT_TRUE(Compile(rom, {{0xFFF, {3}}}, "three.ivc"));
  const auto v3 = ReadFileBytes(rom);

  const auto history = undo_history::Load(rom.string());
  ASSERT_EQ(history.entries.size(), 3u);
  EXPECT_EQ(history.applied, 3u);
  EXPECT_EQ(history.entries[1].script, "two.ivc");
  // One byte at 0x100 and three at 0x800 make 4.
  EXPECT_EQ(history.entries[1].ByteCount(), 4u);

  using undo_history::Outcome;
  const std::string path = rom.string();
  EXPECT_EQ(undo_history::Undo(path).entry.script, "three.ivc");
  EXPECT_EQ(ReadFileBytes(rom), v2);
  EXPECT_EQ(undo_history::Undo(path).outcome, Outcome::kDone);
  EXPECT_EQ(ReadFileBytes(rom), v1);
  EXPECT_EQ(undo_history::Undo(path).outcome, Outcome::kDone);
  EXPECT_EQ(ReadFileBytes(rom), v0);
  EXPECT_EQ(undo_history::Undo(path).outcome, Outcome::kNothing);

  // Redo runs in the order of the compiles, so the first to come back is the one undone last.
  EXPECT_EQ(undo_history::Redo(path).entry.script, "one.ivc");
  EXPECT_EQ(undo_history::Redo(path).outcome, Outcome::kDone);
  EXPECT_EQ(ReadFileBytes(rom), v2);
  EXPECT_EQ(undo_history::Redo(path).outcome, Outcome::kDone);
  EXPECT_EQ(ReadFileBytes(rom), v3);
  EXPECT_EQ(undo_history::Redo(path).outcome, Outcome::kNothing);

  // A new compile after an undo drops what could have been redone.
  ASSERT_EQ(undo_history::Undo(path).outcome, Outcome::kDone);
  ASSERT_TRUE(Compile(rom, {{0x10, {4}}}, "four.ivc"));
  const auto after = undo_history::Load(path);
  // The undo leaves two entries applied, the compile drops the undone "three.ivc" and adds its
  // own: 2 + 1 = 3.
  ASSERT_EQ(after.entries.size(), 3u);
  EXPECT_EQ(after.entries.back().script, "four.ivc");
  EXPECT_EQ(undo_history::Redo(path).outcome, Outcome::kNothing);
  EXPECT_TRUE(Beside(rom).empty());
}

TEST_F(Journaled, UndoIsRefusedWhenAnotherProgramChangedAByteItWouldRestore) {
  const auto rom = RomBuilder(0x1000).Game("BPR").WriteTo(dir_ / "r.gba");
  ASSERT_TRUE(Compile(rom, {{0x100, {1, 1}}, {0x400, {2, 2, 2, 2}}}));
  {
    // Opening for both input and output keeps the existing content, and the inner scope closes the
    // stream before the file is read again.
    std::fstream file(rom, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(0x402);
    file.put('\x42');
  }
  const auto changed = ReadFileBytes(rom);
  const auto result = undo_history::Undo(rom.string());
  EXPECT_EQ(result.outcome, undo_history::Outcome::kChanged);
  // 0x402 lies in the range of four bytes written at 0x400. The message names that whole range
  // with its last byte included, not just the changed byte.
  EXPECT_NE(result.message.find("0x400-0x403"), std::string::npos) << result.message;
  // The range at 0x100 was not disturbed, yet it must not be restored on its own: a refused undo
  // changes nothing and its entry stays applied.
  EXPECT_EQ(ReadFileBytes(rom), changed);
  EXPECT_EQ(undo_history::Load(rom.string()).applied, 1u);
}

TEST_F(Journaled, HistoryDropsTheOldestEntryBeyondItsCap) {
  const auto rom = RomBuilder(0x1000).Game("BPR").WriteTo(dir_ / "r.gba");
  // Counting up to and including kMaxEntries makes one compile more than the cap, so exactly "s0"
  // falls out and "s1" becomes the oldest.
  for (std::size_t i = 0; i <= undo_history::kMaxEntries; ++i) {
    ASSERT_TRUE(Compile(rom, {{static_cast<std::uint32_t>(i), {static_cast<std::uint8_t>(i)}}},
                        "s" + std::to_string(i)));
  }
  const auto history = undo_history::Load(rom.string());
  ASSERT_EQ(history.entries.size(), undo_history::kMaxEntries);
  EXPECT_EQ(history.entries.front().script, "s1");
  EXPECT_EQ(history.entries.back().script, "s" + std::to_string(undo_history::kMaxEntries));
}

// The history belongs to the file, not only to its name: another file put at
// the same path starts afresh.
TEST_F(Journaled, AnotherFileAtTheSamePathHasNoHistory) {
  const auto rom = RomBuilder(0x100).WriteTo(dir_ / "r.gba");
  ASSERT_TRUE(Compile(rom, {{0x10, {1}}}));
  const auto other = RomBuilder(0x100).WriteTo(dir_ / "other.gba");
  // The rename keeps the path and the length of 0x100 but puts a different file behind them, which
  // rewriting the ROM in place would not do.
  fs::rename(other, rom);
  EXPECT_TRUE(undo_history::Load(rom.string()).entries.empty());
  EXPECT_EQ(undo_history::Undo(rom.string()).outcome, undo_history::Outcome::kNothing);
}

}  // namespace
}  // namespace korvex
