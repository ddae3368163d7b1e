#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The games' one-byte character set and the Ivrel text form (escapes, bracket codes,
// bracket names, colour names). Texts are Unicode code points; "Œ" and "œ" are 0x152
// and 0x153. Tables are built once, on first use.
namespace korvex {

// Decodes bytes up to the first 0xFF (all of them if there is none). game_code is the
// game read last from a ROM ("" before any): it picks the colour names.
std::u32string DecodeText(std::span<const std::uint8_t> bytes, bool japanese,
                          std::string_view game_code);

// Bytes that encoding the text produces before its end marker.
std::size_t CountText(std::u32string_view text);

struct EncodeResult {
  bool ok = true;
  std::size_t written = 0;       // bytes written, the 0xFF included
  std::size_t bad_position = 0;  // index in the text of a character above 0x153
  char32_t bad_character = 0;
  bool buffer_full = false;  // the buffer was too small; nothing was written past it
};
// The caller appends "\x" to the text and passes a zero-filled buffer of
// CountText(text without the marker) + 1 bytes. Fails on a character above 0x153.
EncodeResult EncodeText(std::u32string_view text, std::span<std::uint8_t> buffer);

// Stretches "[...]" of a text that encoding writes as plain characters because
// no bracket code, bracket name or colour name matches them ("[plyer]"): start
// index and length, brackets included.
struct TextSpan {
  std::size_t start = 0;
  std::size_t length = 0;
};
std::vector<TextSpan> UnknownBracketCodes(std::u32string_view text);

// Braille: decoding stops at the first 0xFF; counting and encoding take upper-cased
// text, encoding with "\X" appended. Characters above 0xFF cannot be encoded.
std::u32string DecodeBraille(std::span<const std::uint8_t> bytes);
std::size_t CountBraille(std::u32string_view text);
EncodeResult EncodeBraille(std::u32string_view text, std::span<std::uint8_t> buffer);
// Upper-cases the letters of Windows-1252 (a-z, à-þ, œ, š, ž, ÿ), as the compiler
// does to a braille text before counting and encoding it.
std::u32string UpperCaseText(std::u32string_view text);

// Hexadecimal helpers shared by the offset boxes, the Hex Viewer and the decompiler.
bool IsHexNumber(std::string_view text);  // 1..8 hex digits
bool IsHexPair(char32_t a, char32_t b);
std::string HexPad(std::uint32_t value, int digits);  // digits <= 7, upper case
std::string HexOffset(std::uint32_t value);           // "0x1A2B": upper case, unpadded
// "1A2B" or "0x1A2B" (any case) as a number, or nothing.
std::optional<std::uint32_t> ParseHexOffset(std::string_view text);

}  // namespace korvex
