#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "support/rom_builder.h"

// Compiles scripts into real ROM files in a private folder and reads back what the
// compile wrote.
namespace korvex::testing {

class CompileFixture : public ::testing::Test {
 protected:
  static constexpr std::size_t kRomSize = 0x30000;

  // The ROM file is written from `rom` at the first compile.
  RomBuilder rom{kRomSize, 0xFF};
  TempDir dir;
  CompilerState state;
  CompileRequest request;

  std::filesystem::path RomPath() const { return dir / "test.gba"; }

  // Writes the ROM (unless already written) and compiles the script text.
  CompileResult Compile(const std::string& script);
  // Compiles again into the ROM file as it stands.
  CompileResult CompileAgain(const std::string& script);

  std::vector<std::uint8_t> RomBytes() const { return ReadFileBytes(RomPath()); }
  std::vector<std::uint8_t> RomBytes(std::size_t offset, std::size_t count) const;

  // The log's statement lines: between the header and the closing part.
  static std::vector<std::string> Body(const CompileResult& result);
  static std::vector<std::string> Lines(const std::string& log);

 private:
  bool written_ = false;
};

std::string Hex(const std::vector<std::uint8_t>& bytes);

}  // namespace korvex::testing
