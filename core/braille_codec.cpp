#include <algorithm>
#include <array>

#include "core/codec_support.h"
#include "core/text_codec.h"

namespace korvex {

namespace {

struct BrailleTables {
  std::array<std::u32string, 256> decode;
  std::array<std::uint8_t, 256> encode{};  // by character code; 0x00 where none
};

// Standard English braille cells: bit 0 dot 1, bit 1 dot 4, bit 2 dot 2, bit 3 dot 5,
// bit 4 dot 3, bit 5 dot 6.
constexpr std::uint8_t kLetters[26] = {
    0x01, 0x05, 0x03, 0x0B, 0x09, 0x07, 0x0F, 0x0D, 0x06, 0x0E, 0x11, 0x15, 0x13,
    0x1B, 0x19, 0x17, 0x1F, 0x1D, 0x16, 0x1E, 0x31, 0x35, 0x2E, 0x33, 0x3B, 0x39,
};

BrailleTables Build() {
  BrailleTables t;
  constexpr char32_t kDigits[] = U"0123456789ABCDEF";
  for (int b = 0; b < 256; ++b) t.decode[b] = {U'\\', U'h', kDigits[b >> 4], kDigits[b & 0x0F]};
  auto set = [&t](char32_t c, std::uint8_t byte) {
    t.decode[byte] = std::u32string(1, c);
    t.encode[c] = byte;
  };
  set(U' ', 0x00);
  for (int i = 0; i < 26; ++i) set(static_cast<char32_t>(U'A' + i), kLetters[i]);
  set(U',', 0x04);
  set(U'.', 0x2C);
  t.decode[0xFE] = U"\\n";
  return t;
}

const BrailleTables& Tables() {
  static const BrailleTables tables = Build();
  return tables;
}

// Counting and encoding share one walk; with encoding off it only counts.
EncodeResult WalkBraille(std::u32string_view text, std::span<std::uint8_t> buffer, bool encoding) {
  const auto& tables = Tables();
  codec_support::ByteSink sink(buffer, encoding);
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n && sink.Ok()) {
    const char32_t c = text[i];
    if (c == U'\\' && i + 1 < n) {
      const char32_t next = text[i + 1];
      if (next == U'N') {
        sink.Put(0xFE), i += 2;
        continue;
      }
      if (next == U'X') {
        sink.PutEnd();
        break;
      }
      if (next == U'H' && i + 3 < n) {
        const int high = codec_support::HexDigitValue(text[i + 2]);
        const int low = codec_support::HexDigitValue(text[i + 3]);
        if (high >= 0 && low >= 0) {
          sink.Put(static_cast<std::uint8_t>(high << 4 | low)), i += 4;
          continue;
        }
      }
    }
    // A backslash without a known escape is the space cell; so is any character
    // the table lacks.
    if (c > 0xFF) {
      sink.PutUnencodable(i, c);
    } else {
      sink.Put(tables.encode[c]);
    }
    i += 1;
  }
  return sink.Result();
}

}  // namespace

std::u32string DecodeBraille(std::span<const std::uint8_t> bytes) {
  const auto& tables = Tables();
  std::u32string out;
  out.reserve(bytes.size());
  for (std::uint8_t byte : bytes) {
    if (byte == 0xFF) break;
    out += tables.decode[byte];
  }
  return out;
}

std::size_t CountBraille(std::u32string_view text) {
  return WalkBraille(text, {}, false).written;
}

EncodeResult EncodeBraille(std::u32string_view text, std::span<std::uint8_t> buffer) {
  return WalkBraille(text, buffer, true);
}

}  // namespace korvex
