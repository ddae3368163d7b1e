#include "core/windows1252.h"

#include <gtest/gtest.h>

namespace korvex {
namespace {

TEST(Windows1252, EveryByteMapsToACodePointAndBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const char32_t code_point = Cp1252ToCodePoint(byte);
    EXPECT_EQ(CodePointToCp1252(code_point), byte) << "byte " << b;
    all.push_back(static_cast<char>(byte));
  }
  EXPECT_EQ(EncodeWindows1252(DecodeWindows1252(all)), all);
}

TEST(Windows1252, KnownMappings) {
  const std::pair<std::uint8_t, char32_t> cases[] = {
      {0x41, U'A'}, {0x80, U'€'}, {0x81, 0x81}, {0x8C, U'Œ'}, {0x8D, 0x8D},
      {0x8F, 0x8F}, {0x90, 0x90}, {0x92, U'’'}, {0x9C, U'œ'}, {0x9D, 0x9D},
      {0x9F, U'Ÿ'}, {0xA0, 0xA0}, {0xE9, U'é'}, {0xFF, U'ÿ'},
  };
  for (const auto& [byte, code_point] : cases) {
    EXPECT_EQ(Cp1252ToCodePoint(byte), code_point) << "byte " << int{byte};
  }
  // The game text tables number Œ and œ 0x152 and 0x153, which is what the code page gives.
  EXPECT_EQ(Cp1252ToCodePoint(0x8C), 0x152u);
  EXPECT_EQ(Cp1252ToCodePoint(0x9C), 0x153u);
}

TEST(Windows1252, UnrepresentableCharacterIsReportedNotDropped) {
  EXPECT_FALSE(CodePointToCp1252(0x80));  // the C1 control 0x80 is not a byte: 0x80 is €
  EXPECT_FALSE(CodePointToCp1252(0x100));
  EXPECT_FALSE(CodePointToCp1252(0x1F600));
  std::size_t bad = 99;
  EXPECT_FALSE(EncodeWindows1252(U"ab\u0101c", &bad));
  EXPECT_EQ(bad, 2u);
}

TEST(Utf8, RoundTripsAllPlanes) {
  const std::u32string text = U"A é € \u0081 𝄞 \U0010FFFF";
  EXPECT_TRUE(IsValidUtf8(ToUtf8(text)));
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
  EXPECT_EQ(ToUtf8(U"é€"), "\xC3\xA9\xE2\x82\xAC");
}

TEST(Utf8, MalformedInputBecomesReplacementCharacters) {
  struct Case {
    std::string bytes;
    std::u32string text;
  };
  const Case cases[] = {
      {"a\xC0\xAF"
       "b",
       U"a\uFFFDb"},                    // overlong
      {"\xED\xA0\x80", U"\uFFFD"},      // surrogate
      {"\xE2\x82", U"\uFFFD"},          // cut short at the end
      {"\xE2\x82z", U"\uFFFDz"},        // cut short before a character
      {"\xFF\xFE", U"\uFFFD\uFFFD"},    // never valid
      {"\xF4\x90\x80\x80", U"\uFFFD"},  // above U+10FFFF
      {"\x80", U"\uFFFD"},              // stray continuation
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(IsValidUtf8(c.bytes));
    EXPECT_EQ(FromUtf8(c.bytes), c.text);
  }
  EXPECT_EQ(ToUtf8(std::u32string(1, char32_t{0xD800})), "\xEF\xBF\xBD");
  EXPECT_EQ(ToUtf8(std::u32string(1, char32_t{0x110000})), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace korvex
