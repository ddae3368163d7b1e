/*
 * Checks the steps of a program update: comparing versions, parsing the one-line description of
 * the newest release, wording the download progress, and replacing the program's files through a
 * shell script. The earlier tests compare returned values and touch no files. The last one builds
 * a program folder with an Updates folder inside, writes the generated script there, runs it with
 * /bin/sh and inspects what is left on disk.
 */
#include "core/live_update.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/rom_builder.h"

namespace korvex::live_update {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

TEST(LiveUpdateVersion, ComparesPartByPartAsNumbers) {
  struct Case {
    const char* current;
    const char* newest;
    bool newer;
  };
  // Missing trailing parts count as zero, so 1.2 equals 1.2.0 but is older than 1.2.1. Blanks
  // around a version are ignored, but an empty part as in "1..2" makes it unreadable.
  const Case cases[] = {
      {"1.1.9", "1.1.10", true},   // not a character comparison
      {"1.1.10", "1.1.9", false},  //
      {"1.1.1", "1.1.1", false},      {"0.1.0", "0.2.0", true}, {"2.0.0", "10.0.0", true},
      {"1.2", "1.2.0", false},        {"1.2", "1.2.1", true},   {"1.2.1", "1.2", false},
      {"1.0.0", "1.0.0-beta", false},  // unreadable: never newer
      {"1.0.0", "", false},           {"1.0.0", "1..2", false}, {"1.0.0", " 1.0.1 ", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsNewerVersion(c.current, c.newest), c.newer) << c.current << " vs " << c.newest;
  }
}

TEST(LiveUpdateConfig, ReadsTheFirstLineAndRefusesWhatCannotBeActedOn) {
  const auto config = ParseUpdateConfig(
      "Korvex|1.2.10|https://example.org/files/korvex-1.2.10.zip\r\nsecond line|ignored\n");
  ASSERT_TRUE(config);
  EXPECT_EQ(config->product, "Korvex");
  EXPECT_EQ(config->version, "1.2.10");
  EXPECT_EQ(config->url, "https://example.org/files/korvex-1.2.10.zip");
  EXPECT_EQ(config->archive_name, "korvex-1.2.10.zip");
  // The query must go before the last slash is looked for; otherwise the slash in "?x=/y" would
  // make the archive name "y". The scheme matches in either case.
  EXPECT_EQ(ParseUpdateConfig("K|1.0|HTTP://h/d/u.zip?x=/y#z")->archive_name, "u.zip");

  // The URL must be http or https and end in a usable file name, which ".." is not. In the last
  // entry the line ends right after the second bar, leaving the URL empty.
  for (const char* bad :
       {"", "Korvex|1.2.0", "Korvex", "Korvex|1.x|http://h/u.zip",  // too few / bad version
        "Korvex|1.2.0|ftp://h/u.zip", "Korvex|1.2.0|file:///etc/passwd",
        "Korvex|1.2.0|/local/u.zip", "Korvex|1.2.0|http://host", "Korvex|1.2.0|http://host/",
        "Korvex|1.2.0|http://host/..", "Korvex|1.2.0|\nhttp://h/u.zip"}) {
    EXPECT_FALSE(ParseUpdateConfig(bad)) << bad;
  }
}

TEST(LiveUpdateProgress, CountsInMegabytesFromOneMegabyteOn) {
  const ProgressTexts texts;
  struct Case {
    std::int64_t read, expected;
    const char* progress;
    const char* complete;
  };
  // The expected size picks the unit for both numbers. 1048575 bytes is one short of a megabyte,
  // so it stays in KB and rounds to 1024.00; one byte more gives 01.00 MB, padded to two whole
  // digits. A size of -1 means unknown and drops the "of" part.
  const Case cases[] = {
      {512, 1048575, "0.50 KB of 1024.00 KB downloaded...", "Download of 1024.00 KB complete."},
      {524288, 1048576, "00.50 MB of 01.00 MB downloaded...", "Download of 01.00 MB complete."},
      {0, 1536, "0.00 KB of 1.50 KB downloaded...", "Download of 1.50 KB complete."},
      {123456789, 123456789, "117.74 MB of 117.74 MB downloaded...",
       "Download of 117.74 MB complete."},
      {2048, -1, "2.00 KB downloaded...", "Download of 0.00 KB complete."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DownloadProgressText(c.read, c.expected, texts), c.progress);
    EXPECT_EQ(DownloadCompleteText(std::max<std::int64_t>(c.expected, 0), texts), c.complete);
  }
}

TEST(LiveUpdateDestination, ShortensLongPathsToTheirEnds) {
  const std::string hundred = "/home/user/" + std::string(80, 'x') + "/Updates/k.zip";
  ASSERT_EQ(hundred.size(), 105u);
  const std::string shown = ShortenDestination(hundred);
  EXPECT_EQ(shown.size(), 60u);
  // The first 10 and the last 47 characters remain, and with the three dots that makes 60.
  EXPECT_EQ(shown, "/home/user" + std::string("...") + hundred.substr(105 - 47));
  const std::string seventy(70, 'a');
  EXPECT_EQ(ShortenDestination(seventy), seventy);
  // Characters, not bytes: a name of umlauts is cut between characters.
  std::string umlauts;
  for (int i = 0; i < 71; ++i) umlauts += "\xC3\xBC";
  const std::string cut = ShortenDestination(umlauts);
  // 71 characters are one too many, so 57 two-byte characters remain around the dots, which start
  // at byte 20, after ten of them.
  EXPECT_EQ(cut.size(), 2u * 57 + 3);
  EXPECT_EQ(cut.substr(20, 3), "...");
}

TEST(LiveUpdateScript, NamedByTheTimeWithoutLeadingZeros) {
  EXPECT_EQ(ReplacementScriptName(9, 5, 0, 'c'), "DeleteOld_950c.sh");
  EXPECT_EQ(ReplacementScriptName(23, 59, 10, 'y'), "DeleteOld_235910y.sh");
  // Inside single quotes the shell leaves $(x) alone. A quote in the text has to close the string,
  // add an escaped quote and open it again.
  EXPECT_EQ(ShellQuote("it's $(x)"), "'it'\\''s $(x)'");
}

void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A file that can't be opened reads as an empty string, which the wait for the started program
// relies on.
std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A process id that has just ended, so the script need not wait.
long EndedProcess() {
  const pid_t child = ::fork();
  // _exit ends the child without running the exit handlers or flushing the output buffers it
  // inherited from the test process.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  // The child has been reaped by now, so it no longer lingers as a zombie under this id.
  return child;
}

// The script run for real against a program folder whose name and files need
// quoting: the files move, the new program starts, the scripts are gone.
TEST(LiveUpdateScript, ReplacesTheProgramStartsItAndDeletesItself) {
  TempDir dir;
  // If the script let the shell expand this name, touch would leave a file called "injected",
  // which is looked for at the end.
  const fs::path program = dir / "Korvex's $(touch injected) folder";
  const fs::path updates = program / "Updates";
  WriteFile(program / "korvex", "#!/bin/sh\necho old > started\n");
  WriteFile(program / "std.ivh", "old header");
  WriteFile(program / "DeleteOld_1a.sh", "an earlier script");
  // The new program, as unpacked: it leaves a mark in its working folder.
  WriteFile(updates / "korvex.new", "#!/bin/sh\necho new > \"$(dirname \"$0\")/started\"\n");
  WriteFile(updates / "std.ivh", "new header");
  WriteFile(updates / "docs/it's `odd`.txt", "guide");

  ReplacementPlan plan;
  plan.pid = EndedProcess();
  plan.program_folder = program.string();
  plan.update_folder = updates.string();
  plan.executable = "korvex";
  plan.files = {"korvex.new", "std.ivh", "docs/it's `odd`.txt"};
  const fs::path script = program / ReplacementScriptName(12, 3, 4, 'q');
  WriteFile(script, ReplacementScriptText(plan));

  // The script is started by its bare name from inside the program folder, so its relative paths
  // resolve there.
  const std::string command = "cd " + ShellQuote(program.string()) + " && /bin/sh " +
                              ShellQuote(script.filename().string());
  ASSERT_EQ(std::system(command.c_str()), 0);

  EXPECT_EQ(ReadFile(program / "std.ivh"), "new header");
  EXPECT_EQ(ReadFile(program / "docs/it's `odd`.txt"), "guide");
  EXPECT_FALSE(fs::exists(updates / "std.ivh"));
  EXPECT_FALSE(fs::exists(updates / "korvex.new"));
  EXPECT_FALSE(fs::exists(program / "korvex.new"));
  // The file was written without execute permission, so the script has to set it before the
  // program can start.
  EXPECT_NE(fs::status(program / "korvex").permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_FALSE(fs::exists(script));
  EXPECT_FALSE(fs::exists(program / "DeleteOld_1a.sh"));
  EXPECT_FALSE(fs::exists(dir / "injected"));
  EXPECT_FALSE(fs::exists(program / "injected"));
  // The new program runs on its own after the script ended.
  for (int i = 0; i < 200 && ReadFile(program / "started").empty(); ++i) {
    // The redirection creates the file before echo fills it, so the loop waits for content, not
    // existence, for up to 200 * 50 ms = 10 seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(ReadFile(program / "started"), "new\n");
}

}  // namespace
}  // namespace korvex::live_update
