/*
 * Checks the braille text codec in both directions, along with the upper-casing that has to come
 * before encoding. The local `Encode` follows the order upper-case, count, encode, and also checks
 * that `CountBraille` and `EncodeBraille` agree on the length. The round trip feeds
 * `DecodeBraille` output back through it, so decoded text must be valid input again.
 */
#include <gtest/gtest.h>

#include "core/text_codec.h"
#include "core/windows1252.h"

namespace korvex {
namespace {

using ByteList = std::vector<std::uint8_t>;

// As the compiler does it: upper-case, count, encode with "\X" appended.
ByteList Encode(std::u32string_view text) {
  const std::u32string upper = UpperCaseText(text);
  // The count leaves out the end marker; the extra byte is for the 0xFF that "\X" produces.
  ByteList buffer(CountBraille(upper) + 1, 0);
  const EncodeResult result = EncodeBraille(upper + U"\\X", buffer);
  EXPECT_TRUE(result.ok) << ToUtf8(text);
  EXPECT_EQ(result.written, buffer.size()) << ToUtf8(text);
  return buffer;
}

TEST(Braille, EncodesLettersPunctuationAndEscapes) {
  struct Case {
    std::u32string text;
    ByteList bytes;
  };
  // Characters without a braille cell, such as digits, become 0x00. A broken escape is taken
  // letter by letter: "\hzz" gives 00 for the backslash, then H, Z, Z. Encoding stops at the first
  // "\X", so the `b` in the last row is dropped.
  const Case cases[] = {
      {U"HELLO.", {0x0D, 0x09, 0x15, 0x15, 0x19, 0x2C, 0xFF}},
      {U"hello.", {0x0D, 0x09, 0x15, 0x15, 0x19, 0x2C, 0xFF}},
      {U"ABCDEFGHIJKLM",
       {0x01, 0x05, 0x03, 0x0B, 0x09, 0x07, 0x0F, 0x0D, 0x06, 0x0E, 0x11, 0x15, 0x13, 0xFF}},
      {U"NOPQRSTUVWXYZ",
       {0x1B, 0x19, 0x17, 0x1F, 0x1D, 0x16, 0x1E, 0x31, 0x35, 0x2E, 0x33, 0x3B, 0x39, 0xFF}},
      {U"a, b", {0x01, 0x04, 0x00, 0x05, 0xFF}},
      {U"1!?é", {0x00, 0x00, 0x00, 0x00, 0xFF}},
      {U"a\\nb\\h3f", {0x01, 0xFE, 0x05, 0x3F, 0xFF}},
      {U"\\hzz", {0x00, 0x0D, 0x39, 0x39, 0xFF}},
      {U"a\\", {0x01, 0x00, 0xFF}},
      {U"a\\xb", {0x01, 0xFF}},
  };
  for (const Case& c : cases) EXPECT_EQ(Encode(c.text), c.bytes) << ToUtf8(c.text);
}

TEST(Braille, EscapesAreReadUpperCaseOnly) {
  // Without the compiler's upper-casing, "\n" is a backslash and an unknown "n".
  EXPECT_EQ(CountBraille(U"\\n"), 2u);
  // Read as an escape, the two characters make one byte.
  EXPECT_EQ(CountBraille(U"\\N"), 1u);
}

TEST(Braille, DecodesUpToTheEndMarker) {
  // 0x3F is no known cell and comes out as a hex escape, 0xFE as a line break, and the 0x03 behind
  // the end marker is not read.
  EXPECT_EQ(ToUtf8(DecodeBraille(ByteList{0x01, 0x3F, 0xFE, 0x05, 0xFF, 0x03})), "A\\h3F\\nB");
  // Without a marker, decoding runs to the end of the list.
  EXPECT_EQ(ToUtf8(DecodeBraille(ByteList{0x00, 0x04, 0x2C, 0x39})), " ,.Z");
  EXPECT_EQ(ToUtf8(DecodeBraille(ByteList{0xFF})), "");
  EXPECT_EQ(ToUtf8(DecodeBraille(ByteList{})), "");
}

TEST(Braille, EveryByteDecodesToTextThatEncodesBack) {
  // 0xFF is left out because it is the end marker and decodes to nothing.
  for (int b = 0; b < 0xFF; ++b) {
    const ByteList bytes{static_cast<std::uint8_t>(b)};
    EXPECT_EQ(Encode(DecodeBraille(bytes)), (ByteList{static_cast<std::uint8_t>(b), 0xFF}))
        << "byte " << b;
  }
}

TEST(Braille, CharacterAbove0xFFFailsButCountsAsOneByte) {
  const std::u32string text = UpperCaseText(U"aœb");  // Œ is 0x152 after upper-casing
  EXPECT_EQ(text[1], U'Œ');
  EXPECT_EQ(CountBraille(text), 3u);
  // Three counted characters and the end marker make four bytes. The codec is called directly
  // here, since `Encode` expects success.
  ByteList buffer(4, 0);
  const EncodeResult result = EncodeBraille(text + U"\\X", buffer);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.bad_position, 1u);
  EXPECT_EQ(result.bad_character, U'Œ');
}

TEST(UpperCaseText, UpperCasesTheLettersOfTheCodePage) {
  // ÷ is not a letter, and ß and µ have no single capital in the code page, so they stay as they
  // are.
  EXPECT_EQ(UpperCaseText(U"az\\n\\h3f àéþ÷ß œšžÿ µ"), U"AZ\\N\\H3F ÀÉÞ÷ß ŒŠŽŸ µ");
}

}  // namespace
}  // namespace korvex
