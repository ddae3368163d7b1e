/*
 * Checks the header files in the source tree's `resources` folder by compiling their names and
 * comparing the bytes written to the ROM. The expected values come from `ReadDefinitions`, a small
 * parser that shares no code with the compiler, so a misreading on either side shows as a
 * difference. Both tests point `request.program_folder` at the real headers before compiling, as
 * the fixture would otherwise use its own temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "support/compile_fixture.h"

namespace korvex::testing {
namespace {

struct Definition {
  std::string file;
  std::string name;
  std::uint32_t value = 0;
};

// The "#define NAME VALUE" lines of a header, read independently of the compiler.
std::vector<Definition> ReadDefinitions(const std::filesystem::path& path) {
  std::vector<Definition> definitions;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // The file is opened in binary and `getline` removes only the line feed, so a carriage return
    // would stay on the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string keyword, name, value;
    // Lines with fewer than three words are skipped, and words after the value, such as a comment,
    // are ignored.
    if (!(words >> keyword >> name >> value) || (keyword != "#define" && keyword != "#const"))
      continue;
    // `std::stoul` throws when the value does not start with a number, so a define that names
    // another define would end the test with an exception.
    std::uint32_t number =
        value.rfind("0x", 0) == 0 || value.rfind("0X", 0) == 0
            ? static_cast<std::uint32_t>(std::stoul(value.substr(2), nullptr, 16))
            : static_cast<std::uint32_t>(std::stoul(value));
    definitions.push_back({path.filename().string(), name, number});
  }
  return definitions;
}

class StandardHeaders : public CompileFixture {};

TEST_F(StandardHeaders, EveryNameCompilesToItsValue) {
  const std::filesystem::path resources = std::filesystem::path(KORVEX_SOURCE_DIR) / "resources";
  std::vector<Definition> all;
  for (const char* file : {"std.ivh", "stditems.ivh", "stdpoke.ivh", "stdattacks.ivh"}) {
    ASSERT_TRUE(std::filesystem::is_regular_file(resources / file)) << file << " is missing";
    std::vector<Definition> definitions = ReadDefinitions(resources / file);
    EXPECT_FALSE(definitions.empty()) << file;
    all.insert(all.end(), definitions.begin(), definitions.end());
  }
  std::set<std::string> names;
  // A name may occur only once across the files: the first definition wins in the compiler, so a
  // second one with another value could not compile to it.
  for (const Definition& d : all) EXPECT_TRUE(names.insert(d.name).second) << d.name << " twice";

  request.program_folder = resources.string();
  // `std.ivh` is not listed because the compile reads it unasked from the program folder.
  std::string script = "#include stditems.ivh stdpoke.ivh stdattacks.ivh\n#org 0x0\n";
  for (const Definition& d : all) script += "#raw dword " + d.name + "\n";
  CompileResult result = Compile(script);
  ASSERT_TRUE(result.success) << result.message;
  // Each name takes four bytes from offset 0, so name i starts at 4 * i. `RomBytes` cuts its
  // result at the end of the file, which leaves room for 0x30000 / 4 = 49152 names.
  std::vector<std::uint8_t> bytes = RomBytes(0, all.size() * 4);
  for (std::size_t i = 0; i < all.size(); ++i) {
    // The bytes are little-endian. The top one is cast before the shift because a byte promotes to
    // `int`, where 0x80 << 24 does not fit.
    std::uint32_t written = bytes[4 * i] | bytes[4 * i + 1] << 8 | bytes[4 * i + 2] << 16 |
                            static_cast<std::uint32_t>(bytes[4 * i + 3]) << 24;
    EXPECT_EQ(written, all[i].value) << all[i].file << ": " << all[i].name;
  }
}

TEST_F(StandardHeaders, NamesTheDecompilerPrintsAreThere) {
  request.program_folder = (std::filesystem::path(KORVEX_SOURCE_DIR) / "resources").string();
  // One `#raw word` covers all twelve names at two bytes each, hence 24 bytes; `lastresult`,
  // 0x800D, appears as 0D 80. Without an `#include`, the names must come from `std.ivh`.
  CompileResult result = Compile(
      "#org 0x0\n#raw word msg_face msg_sign msg_keepopen msg_yesno msg_normal msg_obtain msg_find "
      "move_player move_camera playerfacing lastresult lasttalked");
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_EQ(Hex(RomBytes(0, 24)),
            "02 00 03 00 04 00 05 00 06 00 00 00 01 00 FF 00 7F 00 0C 80 0D 80 0F 80");
}

}  // namespace
}  // namespace korvex::testing
