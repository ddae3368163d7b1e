/*
 * Converts a script between file bytes and editor text, one character per byte except that a CR LF
 * pair becomes one separator. Decoding picks a single line break for the whole file, and encoding
 * needs that same value back to rebuild the bytes. Both directions share lookup tables built on
 * first use.
 */
#include "ui_common/script_codec.h"

#include <array>

#include "core/windows1252.h"

namespace korvex {

namespace {

// Windows-1252 reaches no code point above U+2122 (the trade mark sign).
constexpr int kReverseSize = 0x2123;

struct Tables {
  std::array<char16_t, 256> to_char{};
  std::array<std::int16_t, kReverseSize> to_byte{};
  Tables() {
    // Minus one marks a code point without a byte, because 0 is itself a valid byte value.
    to_byte.fill(-1);
    for (int b = 0; b < 256; ++b) {
      const char32_t cp = Cp1252ToCodePoint(static_cast<std::uint8_t>(b));
      to_char[b] = static_cast<char16_t>(cp);
      if (cp < kReverseSize) to_byte[cp] = static_cast<std::int16_t>(b);
    }
  }
};

const Tables& GetTables() {
  static const Tables tables;
  return tables;
}

// One CR LF anywhere decides for the whole file, then LF comes before CR. "a\nb\r\nc" counts as CR
// LF, so its first LF is decoded as a lone one. Bytes without a break get CR LF.
LineBreak DetectLineBreak(const QByteArray& bytes) {
  if (bytes.contains("\r\n")) return LineBreak::kCrLf;
  if (bytes.contains('\n')) return LineBreak::kLf;
  if (bytes.contains('\r')) return LineBreak::kCr;
  return LineBreak::kCrLf;
}

}  // namespace

DecodedScript DecodeScript(const QByteArray& bytes) {
  const Tables& t = GetTables();
  DecodedScript out;
  out.line_break = DetectLineBreak(bytes);
  // The text cannot outgrow the bytes, so this size is enough; CR LF pairs leave a surplus that
  // truncate removes.
  out.text.resize(bytes.size());
  char16_t* dst = reinterpret_cast<char16_t*>(out.text.data());
  qsizetype n = 0;
  const qsizetype size = bytes.size();
  const auto* src = reinterpret_cast<const unsigned char*>(bytes.constData());
  for (qsizetype i = 0; i < size; ++i) {
    const unsigned char b = src[i];
    if (b == '\r') {
      if (out.line_break == LineBreak::kCrLf && i + 1 < size && src[i + 1] == '\n') {
        dst[n++] = kBlockSeparator;
        ++i;
      } else {
        dst[n++] = out.line_break == LineBreak::kCr ? kBlockSeparator : kLoneCarriageReturn;
      }
    } else if (b == '\n') {
      dst[n++] = out.line_break == LineBreak::kLf ? kBlockSeparator : kLoneLineFeed;
    } else {
      dst[n++] = t.to_char[b];
    }
  }
  out.text.truncate(n);
  return out;
}

bool EncodeScript(const QString& text, LineBreak line_break, QByteArray* out,
                  qsizetype* bad_index) {
  const Tables& t = GetTables();
  out->clear();
  out->reserve(text.size() + text.size() / 16);
  const char16_t* src = reinterpret_cast<const char16_t*>(text.constData());
  const qsizetype size = text.size();
  for (qsizetype i = 0; i < size; ++i) {
    const char16_t c = src[i];
    if (c == kBlockSeparator || c == u'\n' || c == u'\u2028') {
      switch (line_break) {
        case LineBreak::kCrLf:
          out->append("\r\n", 2);
          break;
        case LineBreak::kLf:
          out->append('\n');
          break;
        case LineBreak::kCr:
          out->append('\r');
          break;
      }
    } else if (c == kLoneCarriageReturn) {
      out->append('\r');
    } else if (c == kLoneLineFeed) {
      out->append('\n');
    } else if (c < kReverseSize && t.to_byte[c] >= 0) {
      out->append(static_cast<char>(t.to_byte[c]));
    } else {
      // The index counts UTF-16 units, so a character outside the basic plane is named by its
      // first surrogate. The output is emptied so that no partial script is left in it.
      if (bad_index) *bad_index = i;
      out->clear();
      return false;
    }
  }
  return true;
}

}  // namespace korvex
