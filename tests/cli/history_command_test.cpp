/*
 * Checks that compiles are recorded and can be undone and redone, and that a compile killed midway
 * does not leave a half-written ROM. The fixture points XDG_STATE_HOME into its temporary folder,
 * so the recorded history starts empty and stays apart from the user's own. Tests compile scripts
 * into one ROM, keep copies of its bytes between steps and compare them after each later command.
 * The last test starts the program itself rather than through RunProgram, because it has to kill
 * it while it runs.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "support/rom_builder.h"
#include "support/run_program.h"

namespace korvex::testing {
namespace {

namespace fs = std::filesystem;

// Upper-case hex without a 0x prefix; the caller adds that.
std::string ToHex(std::uint32_t value) {
  std::ostringstream text;
  text << std::hex << std::uppercase << value;
  return text.str();
}

class HistoryCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old value is copied into a string before setenv, which may invalidate the pointer that
    // getenv returned.
    if (const char* before = std::getenv("XDG_STATE_HOME")) saved_state_ = before;
    ::setenv("XDG_STATE_HOME", (dir_ / "state").c_str(), 1);
    rom_ = RomBuilder(0x40000, 0xFF).Game("BPR").WriteTo(dir_ / "rom.gba").string();
    std::ofstream(dir_ / "std.ivh") << "#define MSG_NORMAL 6\n";
  }
  // An empty optional means the variable was not set before, which differs from being set to an
  // empty string, so it is removed again.
  void TearDown() override {
    if (saved_state_)
      ::setenv("XDG_STATE_HOME", saved_state_->c_str(), 1);
    else
      ::unsetenv("XDG_STATE_HOME");
  }
  std::string Script(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return (dir_ / name).string();
  }
  // Kept apart from Compile because the kill test needs the same arguments to build its own argv.
  std::vector<std::string> CompileArgs(const std::string& script) {
    return {"compile", "--no-log", "--data-dir", dir_.Path().string(), rom_, script};
  }
  ProgramResult Compile(const std::string& script) {
    return RunProgram(KORVEX_CLI, CompileArgs(script));
  }
  ProgramResult Cli(std::vector<std::string> args) { return RunProgram(KORVEX_CLI, args); }

  TempDir dir_;
  std::string rom_;
  std::optional<std::string> saved_state_;
};

// The first two compiles overlap at 0x1000: one.ivc writes 1 1 there and two.ivc then writes 2
// over the first byte. Undoing the second must therefore bring back 1, not the 0xFF of the blank
// ROM. v0 to v3 are the ROM after zero to three compiles.
TEST_F(HistoryCommands, UndoAndRedoWalkThroughThreeCompiles) {
  const auto v0 = ReadFileBytes(rom_);
  ASSERT_EQ(Compile(Script("one.ivc", "#org 0x1000\n#raw 0x1 0x1")).exit_code, 0);
  const auto v1 = ReadFileBytes(rom_);
  ASSERT_EQ(Compile(Script("two.ivc", "#org 0x1000\n#raw 0x2\n#org 0x2000\n#raw 0x2")).exit_code,
            0);
  const auto v2 = ReadFileBytes(rom_);
  ASSERT_EQ(Compile(Script("three.ivc", "#org 0x3000\nend")).exit_code, 0);
  const auto v3 = ReadFileBytes(rom_);

  // The newest compile is listed first, and the numbers count up from 1 in the order of compiling.
  const ProgramResult listed = Cli({"history", rom_});
  EXPECT_EQ(listed.exit_code, 0) << listed.err;
  std::istringstream lines(listed.out);
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_TRUE(line.starts_with("3 ") && line.ends_with("1 bytes  " + (dir_ / "three.ivc").string()))
      << line;
  ASSERT_TRUE(std::getline(lines, line));
  // The size is the sum over separate ranges: one byte at 0x1000 and one at 0x2000.
  EXPECT_TRUE(line.starts_with("2 ") && line.ends_with("2 bytes  " + (dir_ / "two.ivc").string()))
      << line;
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_TRUE(line.starts_with("1 ") && line.ends_with("one.ivc")) << line;
  EXPECT_FALSE(std::getline(lines, line));

  const ProgramResult undone = Cli({"undo", rom_});
  EXPECT_EQ(undone.exit_code, 0) << undone.err;
  EXPECT_TRUE(undone.out.starts_with("Undid the compile of ")) << undone.out;
  EXPECT_NE(undone.out.find("three.ivc"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(rom_), v2);
  EXPECT_EQ(Cli({"undo", rom_}).exit_code, 0);
  EXPECT_EQ(ReadFileBytes(rom_), v1);
  // An undone compile stays in the list with a mark, which is what lets redo find it later.
  EXPECT_NE(Cli({"history", rom_}).out.find("2  undone  "), std::string::npos);
  EXPECT_EQ(Cli({"undo", rom_}).exit_code, 0);
  EXPECT_EQ(ReadFileBytes(rom_), v0);
  // All three compiles are undone by now, so a further undo fails and names the ROM.
  const ProgramResult nothing = Cli({"undo", rom_});
  EXPECT_EQ(nothing.exit_code, 1);
  EXPECT_EQ(nothing.err, "korvex-cli: undo: there is no compile of " + rom_ + " to undo\n");

  // Two redos from v0 lead to v2, the third to v3, and a fourth has nothing left to apply.
  EXPECT_EQ(Cli({"redo", rom_}).exit_code, 0);
  EXPECT_EQ(Cli({"redo", rom_}).exit_code, 0);
  EXPECT_EQ(ReadFileBytes(rom_), v2);
  EXPECT_EQ(Cli({"redo", rom_}).exit_code, 0);
  EXPECT_EQ(ReadFileBytes(rom_), v3);
  EXPECT_EQ(Cli({"redo", rom_}).exit_code, 1);
}

TEST_F(HistoryCommands, UndoIsRefusedAfterAnotherProgramChangedTheBytes) {
  ASSERT_EQ(Compile(Script("a.ivc", "#org 0x1000\n#raw 0x1 0x2 0x3 0x4")).exit_code, 0);
  {
    // Opening for both reading and writing keeps the contents; writing alone would empty the ROM.
    // The inner scope closes the file, so the changed byte is on disk before undo runs.
    std::fstream file(rom_, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(0x1002);
    file.put('\x42');
  }
  const auto changed = ReadFileBytes(rom_);
  const ProgramResult refused = Cli({"undo", rom_});
  EXPECT_EQ(refused.exit_code, 1);
  // A single byte at 0x1002 differs, but the message names the whole range the compile wrote, with
  // the last offset included. The three bytes that still match are not restored either.
  EXPECT_NE(refused.err.find("0x1000-0x1003"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("nothing was written"), std::string::npos) << refused.err;
  EXPECT_EQ(ReadFileBytes(rom_), changed);
}

TEST_F(HistoryCommands, UsageAndMissingRom) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string err_part;
  };
  // For a ROM that is not there, history reports the missing file, while undo reports that it has
  // no compile; both exit with 1.
  const Case cases[] = {
      {{"history"}, 2, "history: ROM is needed"},
      {{"undo", "a", "b"}, 2, "undo: takes one ROM"},
      {{"redo", "--bogus", "a"}, 2, "Usage: korvex-cli redo ROM"},
      {{"history", (dir_ / "none.gba").string()}, 1, "does not exist"},
      {{"undo", (dir_ / "none.gba").string()}, 1, "no compile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const ProgramResult result = Cli(c.args);
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_NE(result.err.find(c.err_part), std::string::npos) << result.err;
  }
  const ProgramResult empty = Cli({"history", rom_});
  EXPECT_EQ(empty.out, "No compiles of " + rom_ + " are recorded.\n");
}

// A compile killed at any moment leaves, once the next command has opened the
// ROM, exactly the old ROM or exactly the new one. The script writes many
// scattered ranges, so that the save itself takes a good share of the run.
TEST_F(HistoryCommands, CompileKilledAtRandomMomentsLeavesTheOldRomOrTheNew) {
  std::string text;
  // This gives 62 blocks, at 0x1000 up to 0x3E000, each of 8 lines with 8 bytes. That is 64 bytes
  // a block and 3968 in all, with untouched gaps between the blocks.
  for (std::uint32_t offset = 0x1000; offset < 0x3F000; offset += 0x1000) {
    text += "#org 0x" + ToHex(offset) + "\n";
    for (int line = 0; line < 8; ++line) text += "#raw 0x11 0x22 0x33 0x44 0x55 0x66 0x77 0x88\n";
  }
  const std::string script = Script("big.ivc", text);
  const std::vector<std::uint8_t> old_rom = ReadFileBytes(rom_);

  // One undisturbed compile supplies both the finished ROM to compare with and the time a full run
  // takes.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(Compile(script).exit_code, 0);
  const auto full_run = std::chrono::steady_clock::now() - started;
  const std::vector<std::uint8_t> new_rom = ReadFileBytes(rom_);
  // If the two were equal, the check in each round would hold whatever the kill had done.
  ASSERT_NE(old_rom, new_rom);

  const std::vector<std::string> args = CompileArgs(script);
  // The pointers lead into the strings of args, so args must stay alive and unchanged for as long
  // as argv is used. posix_spawn needs the closing null pointer.
  std::vector<char*> argv{const_cast<char*>(KORVEX_CLI)};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  std::mt19937 random(24);
  // The kill may come up to a quarter later than the measured run: for 40 ms the range is 0 to 50
  // ms. Some kills can thus land after the save is complete.
  const auto longest = std::chrono::duration_cast<std::chrono::microseconds>(full_run) * 5 / 4;
  std::uniform_int_distribution<long> moment(0, longest.count());
  int old_count = 0;
  int new_count = 0;
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    {
      // Each round starts again from the old bytes, written over the ROM in place.
      std::fstream file(rom_, std::ios::binary | std::ios::in | std::ios::out);
      file.write(reinterpret_cast<const char*>(old_rom.data()),
                 static_cast<std::streamsize>(old_rom.size()));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn returns while the program is still running, which leaves time for the kill.
    ASSERT_EQ(posix_spawn(&pid, KORVEX_CLI, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    ::kill(pid, SIGKILL);
    // The child keeps its pid until it is collected here, even if it had finished before the kill.
    // Waiting also ensures that it can no longer write when the ROM is read below.
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);

    // This command must come before the ROM is read, since opening the ROM is what settles an
    // interrupted save. It also has to succeed itself, whatever state the kill left behind.
    const ProgramResult history = Cli({"history", rom_});
    ASSERT_EQ(history.exit_code, 0) << history.err;
    const std::vector<std::uint8_t> now = ReadFileBytes(rom_);
    // A mix of old and new bytes equals neither copy and ends the test.
    ASSERT_TRUE(now == old_rom || now == new_rom);
    (now == old_rom ? old_count : new_count)++;
    EXPECT_FALSE(fs::exists(rom_ + ".korvex-journal"));
    fs::remove_all(dir_ / "state");  // each round starts without a history
  }
  // The split depends on the timing of the machine, so it is recorded in the test report and not
  // checked.
  RecordProperty("old", old_count);
  RecordProperty("new", new_count);
}

}  // namespace
}  // namespace korvex::testing
