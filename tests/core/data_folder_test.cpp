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

// Installed or the user's own copy: the folder, the layout around it, and
// dpkg's file lists. Root can write everywhere, so writability plays no part.
TEST(IsInstalledCopy, SystemPrefixLayoutOrPackage) {
  TempDir root;
  const fs::path lists = root / "dpkg-info";
  fs::create_directories(lists);
  const auto program = [&](const char* folder) {
    fs::create_directories(root / folder);
    std::ofstream(root / folder / "korvex") << "program";
    return (root / folder).string();
  };
  // An unpacked copy with its data, a build folder, an installed layout.
  const std::string portable = program("portable");
  std::ofstream(root / "portable/std.ivh") << "#define A 1\n";
  const std::string build = program("build/bin");
  const std::string installed = program("prefix/bin");
  fs::create_directories(root / "prefix/share/korvex");
  std::ofstream(root / "prefix/share/korvex/std.ivh") << "#define A 1\n";
  const std::string packaged = program("opt/korvex");
  std::ofstream(lists / "korvex:amd64.list") << "/.\n"
                                             << packaged << "\n"
                                             << packaged << "/korvex\n";
  const std::string other = program("opt/other");
  std::ofstream(lists / "other.list") << other << "/korvex\n";

  struct Case {
    std::string folder;
    bool installed;
  };
  const Case kCases[] = {
      {portable, false},  {portable + "/", false},  {build, false},
      {installed, true},  {installed + "/", true},  {packaged, true},
      {other, false},  // listed, but by a package that is not ours
      {"/usr/bin", true}, {"/usr/local/bin", true}, {"/usr/lib/korvex", true},
      {"/bin", true},     {"/usrlocal/bin", false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(IsInstalledCopy(c.folder, "korvex", lists.string()), c.installed) << c.folder;
  }
  // Only the program itself counts, not its folder named in the list.
  EXPECT_FALSE(IsInstalledCopy(packaged, "gapscan", lists.string()));
}

TEST(RunningProgramFolder, IsTheFolderOfThisTestProgram) {
  EXPECT_TRUE(fs::equivalent(RunningProgramFolder(), KORVEX_BIN_DIR));
}

}  // namespace
}  // namespace korvex
