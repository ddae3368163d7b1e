#include <algorithm>

#include "core/codec_support.h"
#include "core/text_codec.h"

namespace korvex {

namespace {

bool IsHexDigit(char32_t c) {
  return codec_support::HexDigitValue(c) >= 0;
}

}  // namespace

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
  std::string hex;
  do {
    hex.insert(hex.begin(), kDigits[value & 0x0F]);
    value >>= 4;
  } while (value != 0);
  const std::string padded = "0000000" + hex;
  const std::size_t keep =
      static_cast<std::size_t>(std::clamp(digits, 0, static_cast<int>(padded.size())));
  return padded.substr(padded.size() - keep);
}

std::string HexOffset(std::uint32_t value) {
  int digits = 1;
  while (digits < 8 && value >> (4 * digits) != 0) ++digits;
  return "0x" + HexPad(value, digits);
}

std::optional<std::uint32_t> ParseHexOffset(std::string_view text) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    text.remove_prefix(2);
  if (!IsHexNumber(text)) return std::nullopt;
  return static_cast<std::uint32_t>(std::stoul(std::string(text), nullptr, 16));
}

}  // namespace korvex
