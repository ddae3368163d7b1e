// Both commands find the standard headers beside korvex-cli, else in the
// ../share/korvex of an installed copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/rom_builder.h"
#include "support/run_program.h"

namespace korvex::testing {
namespace {

namespace fs = std::filesystem;

// A copy of korvex-cli in prefix/bin, and a FireRed ROM whose script at 0x200
// is msgbox with the value that std.ivh names MSG_NORMAL.
class DataFolderLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(prefix_ / "bin");
    fs::create_directories(prefix_ / "share/korvex");
    fs::copy_file(KORVEX_CLI, program_);
    RomBuilder rom(0x1000);
    rom.Game("BPR")
        .Bytes(0x200, {0x0F, 0x00})
        .Pointer(0x202, 0x300)
        .Bytes(0x206, {0x09, 0x06, 0x02})
        .Bytes(0x300, {0xBD, 0xFF});
    rom_ = rom.WriteTo(prefix_ / "rom.gba").string();
    std::ofstream(prefix_ / "a.ivc") << "#org 0x200\nmsgbox 0x8000300 MSG_NORMAL\nend\n";
  }
  void Header(const std::string& folder, const std::string& text) {
    std::ofstream(prefix_ / folder / "std.ivh") << text;
  }
  ProgramResult Decompile() { return RunProgram(program_, {"decompile", rom_, "200"}); }
  ProgramResult Compile() {
    return RunProgram(program_, {"compile", "--no-log", rom_, (prefix_ / "a.ivc").string()});
  }

  TempDir prefix_;
  std::string program_ = (prefix_ / "bin/korvex-cli").string();
  std::string rom_;
};

// The decompiler only asks whether std.ivh is there; the compiler reads it, so
// its outcome shows which of the two copies was taken.
TEST_F(DataFolderLookup, BesideTheProgramElseTheInstalledCopy) {
  struct Case {
    const char* name;
    const char* beside;     // std.ivh beside the program, or nullptr
    const char* installed;  // std.ivh in share/korvex, or nullptr
    const char* decompiled;
    int compile_exit;
  };
  const char* kDefines = "#define MSG_NORMAL 6\n";
  const char* kNoDefines = "' names nothing\n";
  const Case kCases[] = {
      {"installed copy", nullptr, kDefines, "msgbox 0x8000300 MSG_NORMAL", 0},
      {"portable copy", kDefines, nullptr, "msgbox 0x8000300 MSG_NORMAL", 0},
      {"the portable copy wins", kNoDefines, kDefines, "msgbox 0x8000300 MSG_NORMAL", 1},
      {"neither", nullptr, nullptr, "msgbox 0x8000300 0x6", 1},
  };
  for (const Case& c : kCases) {
    for (const char* folder : {"bin", "share/korvex"}) fs::remove(prefix_ / folder / "std.ivh");
    if (c.beside) Header("bin", c.beside);
    if (c.installed) Header("share/korvex", c.installed);
    const ProgramResult decompiled = Decompile();
    EXPECT_EQ(decompiled.exit_code, 0) << c.name << decompiled.err;
    EXPECT_NE(decompiled.out.find(c.decompiled), std::string::npos) << c.name << decompiled.out;
    const ProgramResult compiled = Compile();
    EXPECT_EQ(compiled.exit_code, c.compile_exit) << c.name << compiled.err;
  }
}

}  // namespace
}  // namespace korvex::testing
