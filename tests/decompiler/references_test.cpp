#include "decompiler/references.h"

#include <gtest/gtest.h>

#include "support/map_rom_builder.h"

namespace korvex::testing {
namespace {

// Scripts that overlap read the same pointer field twice; it is listed once,
// whether it is an aligned word of the ROM or not, and every other word
// holding the pointer is a raw word.
TEST(SearchReferences, ListsEachPointerFieldOnce) {
  constexpr std::uint32_t kTarget = 0x1100;
  RomBuilder rom(0x8000);
  rom.Game("BPR");
  rom.Bytes(kTarget, {0x02});                                // end
  rom.Bytes(0x1000, {0x00, 0x04}).Pointer(0x1002, kTarget);  // nop; call: field unaligned
  rom.Bytes(0x1006, {0x02});                                 // end
  rom.Bytes(0x1202, {0x00, 0x04}).Pointer(0x1204, kTarget);  // nop; call: field aligned
  rom.Bytes(0x1208, {0x02});                                 // end
  rom.Pointer(0x7000, kTarget);                              // a word of other data
  MapSpec town;
  // A person runs the target itself; the others run each script and, one
  // byte in, the call it makes.
  for (const std::uint32_t script : {kTarget, 0x1000u, 0x1001u, 0x1203u, 0x1202u}) {
    town.objects.push_back({.script = Ptr(script)});
  }
  MapRomBuilder(rom, 0x3000).Place({{town}}, 0x5A3C);

  const auto check = [&](const RomImage& image) {
    const ReferenceSearch search = SearchReferences(image, kTarget);
    ASSERT_TRUE(search.tables);
    std::vector<std::string> lines;
    for (const Reference& reference : search.references) lines.push_back(ReferenceText(reference));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].substr(0, 11), "0.0 object ");
    EXPECT_EQ(lines[1], "command call at 0x1001 in script 0x1000 (pointer at 0x1002)");
    EXPECT_EQ(lines[2], "command call at 0x1203 in script 0x1203 (pointer at 0x1204)");
    EXPECT_EQ(lines[3], "raw word (pointer at 0x7000)");

    // The search over the tables already read finds the same.
    const auto found = FindReferences(image, &*search.tables, kTarget);
    ASSERT_EQ(found.size(), lines.size());
    for (std::size_t i = 0; i < found.size(); ++i) EXPECT_EQ(ReferenceText(found[i]), lines[i]);
  };
  check(RomImage::FromBytes(rom.Build()));
  TempDir dir;
  const auto from_file = RomImage::Open(rom.WriteTo(dir / "rom.gba").string(), nullptr, false);
  ASSERT_TRUE(from_file);
  check(*from_file);
}

}  // namespace
}  // namespace korvex::testing
