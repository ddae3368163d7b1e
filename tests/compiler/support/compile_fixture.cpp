/*
 * Prepares the ROM file and the request for a compile, then cuts the resulting file and log into
 * pieces that tests can compare. `Compile` writes the ROM once and hands over to `CompileAgain`,
 * which fills in the paths the test left empty. `Body` builds on `Lines` to strip the fixed parts
 * of a log.
 */
#include "support/compile_fixture.h"

#include <cstdio>

namespace korvex::testing {

CompileResult CompileFixture::Compile(const std::string& script) {
  // Changes made to `rom` after the first call do not reach the file.
  if (!written_) {
    rom.WriteTo(RomPath());
    written_ = true;
  }
  return CompileAgain(script);
}

CompileResult CompileFixture::CompileAgain(const std::string& script) {
  // Working on a copy keeps the defaults out of `request`, so a test can go on changing it between
  // compiles.
  CompileRequest copy = request;
  // A debug compile keeps its empty path.
  if (copy.rom_path.empty() && !copy.debug) copy.rom_path = RomPath().string();
  if (copy.program_folder.empty()) copy.program_folder = dir.Path().string();
  copy.script_text = script;
  // The qualified name is needed, as a plain `Compile` would find the member function.
  return korvex::Compile(copy, state);
}

std::vector<std::uint8_t> CompileFixture::RomBytes(std::size_t offset, std::size_t count) const {
  std::vector<std::uint8_t> all = RomBytes();
  if (offset >= all.size()) return {};
  // Subtracting instead of adding avoids overflow for a huge count. In a file of 0x30000 bytes,
  // offset 0x2FFFE with count 4 gives 2 bytes.
  count = std::min(count, all.size() - offset);
  return {all.begin() + static_cast<std::ptrdiff_t>(offset),
          all.begin() + static_cast<std::ptrdiff_t>(offset + count)};
}

std::vector<std::string> CompileFixture::Lines(const std::string& log) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    std::size_t end = log.find("\r\n", start);
    // The text after the last break is kept even when empty: "a\r\n" gives "a" and "", and an
    // empty log gives one empty line.
    lines.push_back(log.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return lines;
    start = end + 2;
  }
}

std::vector<std::string> CompileFixture::Body(const CompileResult& result) {
  std::vector<std::string> lines = Lines(result.log);
  // Six header lines and four closing lines are cut, so a shorter log has no body.
  if (lines.size() < 10) return {};
  std::vector<std::string> body(lines.begin() + 6, lines.end() - 4);
  // Drop the list of placed blocks.
  for (std::size_t i = 0; i + 1 < body.size(); ++i) {
    // The ruler alone is not enough to go by, because `#definelist` prints the same one.
    if (body[i] == std::string(37, '-') && body[i + 1] == "DYNAMIC_OFFSET 1") {
      body.resize(i);
      break;
    }
  }
  return body;
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  // Two digits, a space and the terminating NUL fill the four characters.
  char digits[4];
  for (std::uint8_t byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02X ", byte);
    text += digits;
  }
  if (!text.empty()) text.pop_back();
  return text;
}

}  // namespace korvex::testing
