/*
 * Converts text between Windows-1252 bytes, UTF-32 code points and UTF-8, with UTF-32 as the
 * middle form: script bytes reach UTF-8 through DecodeWindows1252 and then ToUtf8. One table
 * serves both directions of the code page, by index when decoding and by search when encoding.
 * FromUtf8 and IsValidUtf8 share DecodeSequence, so what one replaces is what the other rejects.
 * Encoding to Windows-1252 stops at the first code point without a byte, while the UTF-8
 * conversions put U+FFFD in its place and go on.
 */
#include "core/windows1252.h"

#include <array>

namespace korvex {

namespace {

// 0x80 to 0x9F; the five bytes the code page leaves open keep their C1 code point.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 when the bytes
// there do not start a well-formed sequence (overlong forms and surrogates included).
std::size_t DecodeSequence(std::string_view text, std::size_t i, char32_t* code_point) {
  // Needs i < text.size(), since the lead byte is read before any length check; the loops of both
  // callers ensure it.
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length;
  char32_t value;
  // The smallest value that needs this length. C0 80 decodes to 0, below 0x80, and is refused as
  // overlong.
  char32_t minimum;
  if (lead < 0x80) {
    *code_point = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  // i is below size(), so the subtraction cannot wrap; a sequence cut off by the end of the text
  // is malformed.
  if (text.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto byte = static_cast<unsigned char>(text[i + k]);
    if (!IsContinuation(byte)) return 0;
    // Each byte adds six bits: E2 82 AC goes 0x02, 0x82, 0x20AC.
    value = value << 6 | (byte & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *code_point = value;
  return length;
}

}  // namespace

char32_t Cp1252ToCodePoint(std::uint8_t byte) {
  if (byte >= 0x80 && byte < 0xA0) return kHighControls[byte - 0x80];
  return byte;
}

std::optional<std::uint8_t> CodePointToCp1252(char32_t code_point) {
  if (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF)) {
    return static_cast<std::uint8_t>(code_point);
  }
  // U+20AC is found at index 0 and gives 0x80. The code point 0x80 itself is not in the table, so
  // it has no byte.
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == code_point) return static_cast<std::uint8_t>(0x80 + i);
  }
  return std::nullopt;
}

std::u32string DecodeWindows1252(std::string_view bytes) {
  std::u32string text;
  text.reserve(bytes.size());
  for (char byte : bytes) text.push_back(Cp1252ToCodePoint(static_cast<std::uint8_t>(byte)));
  return text;
}

std::optional<std::string> EncodeWindows1252(std::u32string_view text, std::size_t* bad_index) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = CodePointToCp1252(text[i]);
    if (!byte) {
      // Written only on failure; after a success the caller's value is unchanged.
      if (bad_index) *bad_index = i;
      return std::nullopt;
    }
    bytes.push_back(static_cast<char>(*byte));
  }
  return bytes;
}

std::string ToUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      // The shift binds tighter than the or: U+00E9 becomes C3 A9.
      out.push_back(static_cast<char>(0xC0 | c >> 6));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | c >> 12));
      out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | c >> 18));
      out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::u32string FromUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t c;
    const std::size_t length = DecodeSequence(text, i, &c);
    if (length == 0) {
      // One replacement for the bad lead byte and the continuation bytes after it.
      out.push_back(kReplacement);
      // The first byte is skipped whatever it is, so the loop moves on even from a stray
      // continuation byte. E2 82 41 gives one U+FFFD and then "A".
      ++i;
      while (i < text.size() && IsContinuation(static_cast<unsigned char>(text[i]))) ++i;
      continue;
    }
    out.push_back(c);
    i += length;
  }
  return out;
}

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t c;
    const std::size_t length = DecodeSequence(text, i, &c);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace korvex
