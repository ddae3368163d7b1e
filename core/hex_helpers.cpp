/*
 * Converts between 32-bit values and hexadecimal text. HexOffset counts digits and lets HexPad
 * write them; ParseHexOffset relies on IsHexNumber to vet the text before converting it.
 */
#include <algorithm>

#include "core/codec_support.h"
#include "core/text_codec.h"

namespace korvex {

namespace {

bool IsHexDigit(char32_t c) {
  return codec_support::HexDigitValue(c) >= 0;
}

}  // namespace

// The limit of eight digits makes any accepted text fit 32 bits.
bool IsHexNumber(std::string_view text) {
  return !text.empty() && text.size() <= 8 && std::all_of(text.begin(), text.end(), [](char c) {
    return IsHexDigit(static_cast<unsigned char>(c));
  });
}

bool IsHexPair(char32_t a, char32_t b) {
  return IsHexDigit(a) && IsHexDigit(b);
}

std::string HexPad(std::uint32_t value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Seven zeros and the value's digits, of which the last `digits` are kept;
  // built in place, as listings call this for every line.
  char padded[7 + 8] = {'0', '0', '0', '0', '0', '0', '0'};
  int length = 7;
  int shift = 28;
  while (shift > 0 && value >> shift == 0) shift -= 4;
  for (; shift >= 0; shift -= 4) padded[length++] = kDigits[(value >> shift) & 0x0F];
  // HexPad(0x1F, 4) has nine characters built and keeps the last four, "001F"; a small `digits`
  // drops high digits, so HexPad(0x123, 2) is "23".
  const int keep = std::clamp(digits, 0, length);
  return std::string(padded + length - keep, static_cast<std::size_t>(keep));
}

std::string HexOffset(std::uint32_t value) {
  // 0xABC stops at three digits. The bound of 8 also prevents a shift by 32, which is undefined
  // for this type.
  int digits = 1;
  while (digits < 8 && value >> (4 * digits) != 0) ++digits;
  std::string text = "0x";
  text += HexPad(value, digits);
  return text;
}

std::optional<std::uint32_t> ParseHexOffset(std::string_view text) {
  // A bare "0x" keeps its prefix and is then refused because of the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    text.remove_prefix(2);
  if (!IsHexNumber(text)) return std::nullopt;
  return static_cast<std::uint32_t>(std::stoul(std::string(text), nullptr, 16));
}

}  // namespace korvex
