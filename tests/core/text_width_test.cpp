#include "core/text_width.h"

#include <gtest/gtest.h>

#include <string>

#include "core/windows1252.h"

namespace korvex {
namespace {

std::u32string Repeat(std::u32string_view piece, int times) {
  std::u32string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// The box's edge per family: a line exactly as wide as the box, and the same
// line with one glyph more. FireRed's box is 26 tiles, Ruby's and Emerald's 27;
// FireRed's space is twice as wide as theirs.
TEST(TextLineWidth, ALineAsWideAsTheBoxFitsAndOneGlyphMoreDoesNot) {
  struct Case {
    GameFamily family;
    std::u32string fits;
    std::u32string extra;  // one glyph
  };
  const Case cases[] = {
      {GameFamily::kFireRedLeafGreen, Repeat(U"A", 32) + U"ŒŒ", U"A"},
      {GameFamily::kFireRedLeafGreen, U"[player] " + Repeat(U"A", 26) + U"i", U"."},
      {GameFamily::kRubySapphire, Repeat(U"A", 36), U"A"},
      {GameFamily::kRubySapphire, U"[rival] " + Repeat(U"AAAAAAAAA ", 3), U"l"},
      {GameFamily::kEmerald, U"[player]" + Repeat(U"A", 29), U"."},
      {GameFamily::kEmerald, Repeat(U"A ", 24), U" "},
  };
  for (const Case& c : cases) {
    const int box = MessageBoxWidth(c.family);
    EXPECT_EQ(TextLineWidth(c.fits, c.family), box) << ToUtf8(c.fits);
    EXPECT_GT(TextLineWidth(c.fits + c.extra, c.family), box) << ToUtf8(c.fits + c.extra);
  }
  EXPECT_EQ(MessageBoxWidth(GameFamily::kFireRedLeafGreen), 208);
  EXPECT_EQ(MessageBoxWidth(GameFamily::kRubySapphire), 216);
  EXPECT_EQ(MessageBoxWidth(GameFamily::kEmerald), 216);
}

// Text codes count as what they print: names and buffers as letters, icons and
// extra symbols as their glyphs, colours and sounds as nothing; the pen moves
// where a code puts it.
TEST(TextLineWidth, TextCodesCountAsWhatTheyPrint) {
  struct Case {
    GameFamily family;
    std::u32string_view line;
    int width;
  };
  constexpr auto kFireRed = GameFamily::kFireRedLeafGreen;
  constexpr auto kEmerald = GameFamily::kEmerald;
  const Case cases[] = {
      {kFireRed, U"[red_fr]AB[black_fr]", 12},
      {kFireRed, U"[player]", kPlayerNameLetters * kNameLetterWidth},
      {kFireRed, U"[RIVAL]", kPlayerNameLetters * kNameLetterWidth},
      {kEmerald, U"[buffer1][buffer2][buffer3]", 3 * kBufferLetters * kNameLetterWidth},
      {kEmerald, U"[team][teamleader][legend]", (5 + 6 + 7) * kNameLetterWidth},
      {kFireRed, U"\\hFD\\h05", 0},               // an honorific the Western games leave empty
      {kFireRed, U"\\hF8\\h04", 24},              // the START button icon
      {kEmerald, U"\\hF9\\h04", 8},               // an extra symbol
      {kFireRed, U"\\hFC\\h0D\\hC8A", 206},       // the pen put at 200
      {kFireRed, U"AB\\hFC\\h13\\h64A", 106},     // cleared to 100
      {kFireRed, U"AB\\hFC\\h13\\h04A", 18},      // already past 4
      {kFireRed, U"A\\hFC\\h11\\h05A", 17},       // 5 pixels of room
      {kFireRed, U"\\hFC\\h0C\\hBB", 6},          // an escaped glyph prints
      {kFireRed, U"[small]AB", 12},               // measured in the message font
      {kFireRed, U"\\hFC\\h0B\\h1B\\h01AB", 12},  // a song, its two bytes no glyphs
      {kFireRed, U"[Lv]", 10},
      {GameFamily::kRubySapphire, U"[Lv]", 8},
      {kFireRed, U"A A", 18},
      {kEmerald, U"A A", 15},
      {kFireRed, U"A\\nAAAA", 6},  // up to the line break
      {kFireRed, U"A€", 12},       // no game character: one glyph
      {GameFamily::kUnknown, U"A A", 18},
  };
  for (const Case& c : cases) EXPECT_EQ(TextLineWidth(c.line, c.family), c.width) << ToUtf8(c.line);
  EXPECT_EQ(MessageBoxWidth(GameFamily::kUnknown), 208);
}

TEST(EncodedLineWidth, StopsAtTheEndAndAtCutCodes) {
  const std::uint8_t bytes[] = {0xBB, 0xFF, 0xBB};
  EXPECT_EQ(EncodedLineWidth(bytes, GameFamily::kEmerald), 6);
  // A code cut off at the end of the bytes reads no further.
  const std::uint8_t cut[] = {0xBB, 0xFC, 0x04, 0x01};
  EXPECT_EQ(EncodedLineWidth(cut, GameFamily::kEmerald), 6);
  const std::uint8_t lone[] = {0xBB, 0xFD};
  EXPECT_EQ(EncodedLineWidth(lone, GameFamily::kEmerald), 6 + kBufferLetters * kNameLetterWidth);
}

}  // namespace
}  // namespace korvex
