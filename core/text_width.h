#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/game.h"

// How wide the games draw a line of a message: the glyph widths of each game
// family's message font, summed in pixels, against the width of its message box.
// An unknown game is measured as FireRed, the game a check assumes without one.
namespace korvex {

// Text codes that print a name or a buffer have no width of their own; they
// count as this many letters of kNameLetterWidth pixels (no letter of a name is
// wider in any family's font). Chosen so that none of the games' own messages
// is wider than their box.
inline constexpr int kNameLetterWidth = 6;
inline constexpr int kPlayerNameLetters = 7;  // [player], [rival]: the longest name
inline constexpr int kBufferLetters = 3;      // [buffer1] to [buffer3]: a short number

// The width in pixels a line may fill: 208 on FireRed and LeafGreen, 216 on
// Ruby, Sapphire and Emerald.
int MessageBoxWidth(GameFamily family);

// The width in pixels of encoded game text up to its first line break (\n, \l,
// \p) or end marker. Colour and sound codes take no room; [small] and other
// font changes are measured in the message font.
int EncodedLineWidth(std::span<const std::uint8_t> bytes, GameFamily family);

// The same for a line of text as a script writes it ("Hi, [player]!"). Characters
// the games cannot show count as one glyph.
int TextLineWidth(std::u32string_view line, GameFamily family);

}  // namespace korvex
