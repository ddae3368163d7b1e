#include <gtest/gtest.h>

#include "decompiler/movement_names.h"
#include "support/decompile_fixture.h"

namespace korvex::testing {
namespace {

// The lines of the last section of a document, after its "#org" line.
std::string ItemBody(const std::string& text, std::string_view org) {
  // An empty last section leaves its #org line as the end of the document with no line break after
  // it, so the search below would miss it.
  if (text.ends_with(org)) return "";
  const std::size_t at = text.rfind(std::string(org) + "\r\n");
  return at == std::string::npos ? "(no " + std::string(org) + ")"
                                 : text.substr(at + org.size() + 2);
}

TEST(DataItems, MovementNamesByGame) {
  EXPECT_EQ(MovementName(0x10, true), "Step Down (Normal)");
  EXPECT_EQ(MovementName(0x10, false), "Delay1");
  // The flag picks the name table; a value that table has no name for becomes "mov" and two hex
  // digits.
  EXPECT_EQ(MovementName(0x45, true), "mov45");
  EXPECT_EQ(MovementName(0x45, false), "Jump Right");
  EXPECT_EQ(MovementName(0x7E, false), "Walk on the Spot (Lef)");
  EXPECT_EQ(MovementName(0x8A, false), "Slide Left on Left Foot ");
  EXPECT_EQ(MovementName(0xA0, false), "movA0");
  EXPECT_EQ(MovementName(0x05, true), "Face Up (Faster)");
  EXPECT_EQ(MovementName(0xFE, true), "End of Movements");
}

TEST(DataItems, MovementLists) {
  struct Case {
    std::vector<std::uint8_t> steps;
    std::string body;
  };
  std::string long_list;
  for (int i = 0; i < 512; ++i) long_list += "#raw 0x10 'Step Down (Normal)\r\n";
  // Drops the last CRLF, because a document ends without a line break.
  long_list.resize(long_list.size() - 2);
  // 0xFE ends a list and gets a line of its own, while 0xFF ends it unwritten, so a lone 0xFF
  // leaves an empty body. The 520 steps have no terminator and are cut at 512 lines.
  const std::vector<Case> cases = {
      {{0x10, 0x10, 0xFE},
       "#raw 0x10 'Step Down (Normal)\r\n#raw 0x10 'Step Down (Normal)\r\n"
       "#raw 0xFE 'End of Movements"},
      {{0x10, 0xFF}, "#raw 0x10 'Step Down (Normal)"},
      {{0xFF}, ""},
      {std::vector<std::uint8_t>(520, 0x10), long_list},
  };
  DecompileFixture fixture;
  for (const Case& c : cases) {
    RomBuilder rom(0x1000);
    rom.Game("BPR").Bytes(0x200, {0x4F, 0x01, 0x00}).Pointer(0x203, 0x400).Bytes(0x207, {0x02});
    rom.Bytes(0x400, std::span<const std::uint8_t>(c.steps));
    const std::string text = fixture.Text(rom.Build(), 0x200);
    EXPECT_NE(text.find("'-----------\r\n' Movements\r\n'-----------\r\n"), std::string::npos);
    EXPECT_EQ(ItemBody(text, "#org 0x400"), c.body) << c.steps.size() << text;
  }
}

TEST(DataItems, Marts) {
  DecompileFixture fixture;
  fixture.WriteNumberedHeader("stditems.ivh", "ITEM_", 377);
  auto mart = [&](std::initializer_list<std::uint16_t> words, DecompileMode mode) {
    RomBuilder rom(0x1000);
    rom.Game("BPR").Bytes(0x200, {0x86}).Pointer(0x201, 0x400).Bytes(0x205, {0x02});
    std::uint32_t at = 0x400;
    // Writes at the old offset and then moves on, so the words land at 0x400, 0x402 and so on.
    for (const std::uint16_t word : words) rom.Word((at += 2) - 2, word);
    return fixture.Text(rom.Build(), 0x200, Options(mode));
  };
  EXPECT_EQ(ItemBody(mart({0x0D, 0x0E, 0x00, 0x0F}, DecompileMode::kNormal), "#org 0x400"),
            "#raw word 0xD\r\n#raw word 0xE\r\n#raw word 0x0");
  // 0x1FF, like 0x8000 below, ends the list without being written, whereas the zero word above
  // gets its line.
  EXPECT_EQ(ItemBody(mart({0x0D, 0x1FF, 0x00}, DecompileMode::kNormal), "#org 0x400"),
            "#raw word 0xD");
  EXPECT_EQ(ItemBody(mart({0x0D, 0x8000}, DecompileMode::kNormal), "#org 0x400"), "#raw word 0xD");
  const std::string enhanced = mart({0x0D, 0x178, 0x00}, DecompileMode::kEnhanced);
  EXPECT_TRUE(enhanced.starts_with("#include stditems.ivh\r\n\r\n'---")) << enhanced;
  EXPECT_NE(enhanced.find("'-----------\r\n' MartItems\r\n'-----------\r\n"), std::string::npos);
  EXPECT_EQ(ItemBody(enhanced, "#org 0x400"),
            "#raw word ITEM_13\r\n#raw word ITEM_376\r\n#raw word ITEM_0");
}

TEST(DataItems, BrailleHeaderFollowsAHidebox) {
  DecompileFixture fixture;
  // braille at 0x400: six header bytes, then "AB", 0xFF.
  RomBuilder rom(0x1000);
  // With no hidebox before it, the braille command reads the six header bytes as letters too,
  // giving four AB pairs.
  rom.Game("BPR").Bytes(0x200, {0x78}).Pointer(0x201, 0x400).Bytes(0x205, {0x02});
  rom.Bytes(0x400, {0x01, 0x05, 0x01, 0x05, 0x01, 0x05, 0x01, 0x05, 0xFF});
  const std::string plain = fixture.Text(rom.Build(), 0x200);
  EXPECT_NE(plain.find("braille 0x8000400 '\"ABABABAB\"\r\n"), std::string::npos) << plain;
  EXPECT_EQ(ItemBody(plain, "#org 0x400"), "#braille ABABABAB");
  EXPECT_NE(plain.find("'---------\r\n' Braille\r\n'---------\r\n"), std::string::npos);

  // The four bytes after 0x73 are its parameters, so 0x78 sits at 0x1F5 and its pointer at 0x1F6.
  // The braille bytes at 0x400 stay from the first build.
  rom.Bytes(0x1F0, {0x73, 0x01, 0x02, 0x03, 0x04, 0x78}).Pointer(0x1F6, 0x400);
  rom.Bytes(0x1FA, {0x02});
  const std::string boxed = fixture.Text(rom.Build(), 0x1F0);
  EXPECT_NE(boxed.find("braille 0x8000400 '\"AB\"\r\n"), std::string::npos) << boxed;
  EXPECT_EQ(ItemBody(boxed, "#org 0x400"), "#raw 0x1 0x5 0x1 0x5 0x1 0x5\r\n#braille AB");
}

TEST(DataItems, StringsDecodeWithTheRomsTables) {
  DecompileFixture fixture;
  RomBuilder rom(0x1000);
  rom.Game("AXV", 'J').Bytes(0x200, {0x67}).Pointer(0x201, 0x300).Bytes(0x205, {0x02});
  rom.Bytes(0x300, {0x1B, 0x10, 0xFC, 0x01, 0x02, 0xFF});
  EXPECT_EQ(ItemBody(fixture.Text(rom.Build(), 0x200), "#org 0x300"), "= hita\\c\\h01i");
  // Only the game code changes. The English table takes 0xFC 0x01 0x02 together as one colour
  // code, where the Japanese one read 0x02 as the letter i.
  rom.Game("AXV", 'E');
  EXPECT_EQ(ItemBody(fixture.Text(rom.Build(), 0x200), "#org 0x300"), "= éŒ[red_rs]");
}

}  // namespace
}  // namespace korvex::testing
