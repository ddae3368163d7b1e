#include "core/data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/rom_builder.h"

namespace korvex {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// A program in prefix/bin, maybe with std.ivh beside it, maybe with an
// installed copy in prefix/share/korvex.
TEST(DataFolder, BesideTheProgramElseTheInstalledCopy) {
  struct Case {
    const char* name;
    bool beside;
    bool installed;
    const char* expected;  // under the prefix
  };
  const Case kCases[] = {
      {"portable copy", true, false, "bin"},
      {"installed copy", false, true, "share/korvex"},
      {"both: the program's own wins", true, true, "bin"},
      {"neither: the program's folder", false, false, "bin"},
  };
  for (const Case& c : kCases) {
    TempDir prefix;
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share/korvex");
    if (c.beside) std::ofstream(prefix / "bin/std.ivh") << "#define A 1\n";
    if (c.installed) std::ofstream(prefix / "share/korvex/std.ivh") << "#define A 1\n";
    const fs::path expected = prefix / c.expected;
    EXPECT_EQ(fs::path(DataFolder((prefix / "bin").string())), expected) << c.name;
    // A trailing separator names the same folder.
    EXPECT_TRUE(fs::equivalent(DataFolder((prefix / "bin").string() + "/"), expected)) << c.name;
  }
}

TEST(DataFolder, AFolderNamedStdIvhIsNoHeader) {
  TempDir prefix;
  fs::create_directories(prefix / "bin/std.ivh");
  fs::create_directories(prefix / "share/korvex");
  std::ofstream(prefix / "share/korvex/std.ivh") << "#define A 1\n";
  EXPECT_EQ(fs::path(DataFolder((prefix / "bin").string())), prefix / "share/korvex");
}

TEST(RunningProgramFolder, IsTheFolderOfThisTestProgram) {
  EXPECT_TRUE(fs::equivalent(RunningProgramFolder(), KORVEX_BIN_DIR));
}

}  // namespace
}  // namespace korvex
