#include "core/text_width.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "core/text_codec.h"
#include "core/text_tables.h"

namespace korvex {

namespace {

// Glyph widths of a message font as runs: each run gives the width of the
// glyphs from `first` up to the next run's first. Glyphs 0x100 and up are the
// extra symbols that F9 xx prints.
struct WidthRun {
  std::uint16_t first;
  std::uint8_t width;
};

// Ruby and Sapphire: the widest glyph of the English releases' two revisions.
constexpr WidthRun kRubySapphireFont[] = {
    {0x000, 3}, {0x001, 6}, {0x00A, 8}, {0x00B, 6}, {0x018, 8}, {0x019, 6}, {0x01E, 4}, {0x01F, 8},
    {0x020, 6}, {0x02C, 8}, {0x02D, 6}, {0x02F, 8}, {0x050, 7}, {0x051, 6}, {0x052, 4}, {0x053, 8},
    {0x056, 7}, {0x057, 8}, {0x059, 4}, {0x05A, 6}, {0x05C, 4}, {0x05E, 8}, {0x068, 6}, {0x069, 7},
    {0x06A, 8}, {0x06B, 7}, {0x06D, 8}, {0x06F, 4}, {0x070, 7}, {0x071, 8}, {0x076, 7}, {0x077, 8},
    {0x078, 7}, {0x07E, 8}, {0x07F, 7}, {0x087, 8}, {0x0A1, 6}, {0x0AB, 3}, {0x0AC, 6}, {0x0AD, 3},
    {0x0AE, 5}, {0x0AF, 3}, {0x0B0, 6}, {0x0B3, 3}, {0x0B5, 6}, {0x0B8, 3}, {0x0B9, 6}, {0x0DD, 4},
    {0x0DE, 5}, {0x0DF, 6}, {0x0E0, 3}, {0x0E1, 6}, {0x0E6, 5}, {0x0E7, 6}, {0x0EF, 7}, {0x0F0, 3},
    {0x0F1, 6}, {0x0F7, 7}, {0x0FC, 1}, {0x0FE, 8},
};

constexpr WidthRun kFireRedLeafGreenFont[] = {
    {0x000, 6},  {0x010, 8},  {0x011, 6}, {0x025, 8}, {0x026, 6},  {0x02C, 9},  {0x02D, 8},
    {0x02F, 6},  {0x034, 10}, {0x035, 8}, {0x036, 5}, {0x037, 6},  {0x053, 8},  {0x059, 4},
    {0x05A, 6},  {0x05B, 8},  {0x05C, 5}, {0x05E, 6}, {0x079, 12}, {0x07D, 6},  {0x084, 8},
    {0x087, 6},  {0x0A0, 8},  {0x0A1, 6}, {0x0AD, 5}, {0x0AE, 6},  {0x0AF, 5},  {0x0B0, 6},
    {0x0B3, 3},  {0x0B5, 6},  {0x0B7, 8}, {0x0B8, 5}, {0x0B9, 9},  {0x0BA, 6},  {0x0DA, 5},
    {0x0DB, 6},  {0x0DD, 4},  {0x0DE, 6}, {0x0DF, 5}, {0x0E1, 6},  {0x0E2, 5},  {0x0E3, 6},
    {0x0E6, 5},  {0x0E9, 6},  {0x0EF, 8}, {0x0F0, 5}, {0x0F1, 6},  {0x100, 12}, {0x104, 8},
    {0x105, 10}, {0x118, 6},  {0x1D0, 8}, {0x1FF, 6},
};

constexpr WidthRun kEmeraldFont[] = {
    {0x000, 3},  {0x001, 6}, {0x00A, 3},  {0x00B, 6}, {0x010, 8}, {0x011, 6},  {0x018, 3},
    {0x019, 6},  {0x01F, 3}, {0x020, 6},  {0x025, 8}, {0x026, 6}, {0x02C, 9},  {0x02D, 7},
    {0x02E, 6},  {0x02F, 3}, {0x034, 10}, {0x035, 8}, {0x036, 3}, {0x050, 6},  {0x052, 4},
    {0x053, 8},  {0x056, 7}, {0x057, 8},  {0x059, 4}, {0x05A, 6}, {0x05C, 4},  {0x05E, 3},
    {0x068, 6},  {0x069, 3}, {0x06F, 6},  {0x070, 3}, {0x077, 6}, {0x078, 3},  {0x079, 7},
    {0x07D, 1},  {0x07E, 2}, {0x07F, 3},  {0x080, 4}, {0x081, 5}, {0x082, 6},  {0x083, 7},
    {0x084, 6},  {0x087, 3}, {0x0A0, 8},  {0x0A1, 6}, {0x0AB, 4}, {0x0AC, 6},  {0x0AD, 3},
    {0x0AE, 6},  {0x0AF, 3}, {0x0B0, 6},  {0x0B3, 3}, {0x0B5, 6}, {0x0B8, 3},  {0x0B9, 7},
    {0x0BA, 6},  {0x0DD, 4}, {0x0DE, 5},  {0x0DF, 6}, {0x0E0, 4}, {0x0E1, 6},  {0x0E6, 5},
    {0x0E7, 6},  {0x0EF, 8}, {0x0F0, 3},  {0x0F1, 6}, {0x0F7, 3}, {0x100, 10}, {0x104, 8},
    {0x105, 10}, {0x107, 8}, {0x108, 10}, {0x118, 3}, {0x1D0, 8}, {0x1FF, 3},
};

struct Family {
  std::span<const WidthRun> font;
  int box_width;  // the message window's tiles times 8
};

Family FamilyFor(GameFamily family) {
  switch (family) {
    case GameFamily::kRubySapphire:
      return {kRubySapphireFont, 216};
    case GameFamily::kEmerald:
      return {kEmeraldFont, 216};
    case GameFamily::kFireRedLeafGreen:
    case GameFamily::kUnknown:
      break;
  }
  return {kFireRedLeafGreenFont, 208};
}

int GlyphWidth(std::span<const WidthRun> font, unsigned glyph) {
  auto after = std::upper_bound(font.begin(), font.end(), glyph,
                                [](unsigned g, const WidthRun& run) { return g < run.first; });
  return after == font.begin() ? 0 : std::prev(after)->width;
}

// FD n: what the placeholder prints, in letters.
int PlaceholderLetters(std::uint8_t id) {
  switch (id) {
    case 0x01:  // player
    case 0x06:  // rival
    case 0x0C:  // legend
    case 0x0D:  // other legend
      return kPlayerNameLetters;
    case 0x05:  // a Japanese honorific, empty in the Western games
      return 0;
    case 0x07:  // game: the longest version name
      return 9;
    case 0x08:  // team
    case 0x09:  // other team
      return 5;
    case 0x0A:  // team leader
    case 0x0B:  // other team leader
      return 6;
    default:  // [buffer1] to [buffer3] and anything else the game fills in
      return kBufferLetters;
  }
}

// F8 n: the button icons, A, B, L, R, START, SELECT, then the pad's.
int KeypadIconWidth(std::uint8_t icon) {
  constexpr std::uint8_t kWidths[] = {8, 8, 16, 16, 24, 24};
  return icon < std::size(kWidths) ? kWidths[icon] : 8;
}

// FC n: how many bytes follow the code.
int ControlArguments(std::uint8_t code) {
  constexpr std::uint8_t kArguments[] = {0, 1, 1, 1, 3, 1, 1, 0, 1, 0, 0, 2, 1,
                                         1, 1, 0, 2, 1, 1, 1, 1, 0, 0, 0, 0};
  return code < std::size(kArguments) ? kArguments[code] : 0;
}

constexpr std::uint8_t kControlEscape = 0x0C;      // prints its argument as a glyph
constexpr std::uint8_t kControlShiftRight = 0x0D;  // puts the pen at its argument
constexpr std::uint8_t kControlClear = 0x11;       // moves the pen right by its argument
constexpr std::uint8_t kControlSkip = 0x12;        // puts the pen at its argument
constexpr std::uint8_t kControlClearTo = 0x13;     // moves the pen to its argument if left of it

}  // namespace

int MessageBoxWidth(GameFamily family) {
  return FamilyFor(family).box_width;
}

int EncodedLineWidth(std::span<const std::uint8_t> bytes, GameFamily family) {
  const std::span<const WidthRun> font = FamilyFor(family).font;
  const auto at = [&bytes](std::size_t i) -> std::uint8_t {
    return i < bytes.size() ? bytes[i] : 0;
  };
  int x = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint8_t byte = bytes[i];
    switch (byte) {
      case 0xFA:  // \l
      case 0xFB:  // \p
      case 0xFE:  // \n
      case 0xFF:
        return x;
      case 0xF7:  // a buffer the game fills
        x += kBufferLetters * kNameLetterWidth;
        ++i;
        break;
      case 0xF8:
        x += KeypadIconWidth(at(i + 1));
        ++i;
        break;
      case 0xF9:
        x += GlyphWidth(font, 0x100u | at(i + 1));
        ++i;
        break;
      case 0xFD:
        x += PlaceholderLetters(at(i + 1)) * kNameLetterWidth;
        ++i;
        break;
      case 0xFC: {
        const std::uint8_t code = at(i + 1);
        const int argument = at(i + 2);
        if (code == kControlEscape) x += GlyphWidth(font, argument);
        if (code == kControlShiftRight || code == kControlSkip) x = argument;
        if (code == kControlClear) x += argument;
        if (code == kControlClearTo) x = std::max(x, argument);
        i += 1 + ControlArguments(code);
        break;
      }
      default:
        x += GlyphWidth(font, byte);
    }
  }
  return x;
}

int TextLineWidth(std::u32string_view line, GameFamily family) {
  std::u32string text(line);
  for (char32_t& c : text) {
    if (c >= text_tables::kEncodableLimit) c = U'?';
  }
  text += U"\\x";
  std::vector<std::uint8_t> bytes(CountText(text) + 1, 0);
  const EncodeResult encoded = EncodeText(text, bytes);
  return EncodedLineWidth(std::span(bytes).first(encoded.written), family);
}

}  // namespace korvex
