/*
 * Turns a window of ROM bytes into fixed-width dump rows and maps caret positions in that text
 * back to bytes. ReadWindow supplies the bytes and the ROM length; the length then drives the
 * offset box and the step buttons, which share PullBack to stay on the last full window. Row and
 * ByteOfColumn must agree on the column layout, so a change to one needs the same change in the
 * other.
 */
#include "core/hex_view.h"

#include <algorithm>
#include <fstream>

#include "core/rom_image.h"
#include "core/rom_journal.h"
#include "core/text_codec.h"

namespace korvex::hex_view {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";
// Twelve columns of offset and spaces, six byte pairs of five columns each, and two spaces: 12 +
// 30 + 2 = 44.
constexpr int kCharColumn = 44;

void AppendHex(std::u32string& out, std::uint8_t byte) {
  out += static_cast<char32_t>(kDigits[byte >> 4]);
  out += static_cast<char32_t>(kDigits[byte & 0xF]);
}

std::u32string Row(std::span<const std::uint8_t> bytes, std::uint32_t view_offset, int row,
                   CharFilter filter) {
  std::u32string text = U"0x";
  // HexPad cuts or pads to exactly seven digits, which keeps the byte columns in place.
  for (char c : HexPad(view_offset + static_cast<std::uint32_t>(row * kRowBytes), 7))
    text += static_cast<char32_t>(c);
  text += U"   ";
  std::u32string characters;
  for (int i = 0; i < kRowBytes; ++i) {
    const std::size_t at = static_cast<std::size_t>(row * kRowBytes + i);
    if (at < bytes.size()) {
      AppendHex(text, bytes[at]);
      characters += ColumnCharacter(bytes[at], filter);
    } else {
      // Blanks as wide as a byte keep the character column aligned when the ROM ends inside the
      // row.
      text += U"  ";
      characters += U' ';
    }
    if (i % 2 == 1) text += U' ';
  }
  return text + U"  " + characters;
}

// The byte of the row a column shows: 12-13 byte 0, 14-15 byte 1, a space,
// 17-18 byte 2 ... and 44-55 the characters.
std::optional<int> ByteOfColumn(int column) {
  // Columns 56 and 57, the CR LF, fail this test and the next one, so they show no byte.
  if (column >= kCharColumn && column < kRowChars) return column - kCharColumn;
  if (column < kFirstByteColumn || column > 40) return std::nullopt;
  const int in_pair = (column - kFirstByteColumn) % 5;  // 4 digits and a space
  if (in_pair == 4) return std::nullopt;
  // Column 39 is 27 past the first: pair 5 gives 10, and position 2 within the pair adds 1, so
  // byte 11.
  return (column - kFirstByteColumn) / 5 * 2 + in_pair / 2;
}

}  // namespace

char32_t ColumnCharacter(std::uint8_t byte, CharFilter filter) {
  if (filter == CharFilter::kAscii) return byte >= 0x20 && byte <= 0x7E ? byte : U'.';
  const std::uint8_t one[] = {byte};
  const std::u32string decoded = DecodeText(one, false, "");
  // A byte that decodes to nothing or to several characters becomes a dot, since each cell must be
  // one character wide.
  return decoded.size() == 1 ? decoded[0] : U'.';
}

std::vector<std::u32string> DumpRows(std::span<const std::uint8_t> bytes, std::uint32_t view_offset,
                                     CharFilter filter) {
  bytes = bytes.first(std::min<std::size_t>(bytes.size(), kWindowBytes));
  std::vector<std::u32string> rows;
  // Eight rows come out even for an empty span, so the dump's size is constant.
  for (int row = 0; row < kRows; ++row) rows.push_back(Row(bytes, view_offset, row, filter));
  return rows;
}

std::u32string DumpText(std::span<const std::uint8_t> bytes, std::uint32_t view_offset,
                        CharFilter filter) {
  std::u32string text;
  for (const std::u32string& row : DumpRows(bytes, view_offset, filter)) {
    if (!text.empty()) text += U"\r\n";
    text += row;
  }
  return text;
}

std::optional<int> ByteAtCaret(std::u32string_view dump, int position) {
  if (position < 0 || static_cast<std::size_t>(position) >= dump.size()) return std::nullopt;
  // Cells past the ROM's end are spaces, so this also keeps bytes that were not read from being
  // reported.
  if (dump[static_cast<std::size_t>(position)] == U' ') return std::nullopt;
  const std::optional<int> byte = ByteOfColumn(position % kLineChars);
  if (!byte) return std::nullopt;
  // Position 70 is column 12 of row 1, hence byte 12.
  return position / kLineChars * kRowBytes + *byte;
}

std::string StatusText(std::uint32_t offset, std::uint8_t value, std::string_view offset_word,
                       std::string_view value_word) {
  std::string text(offset_word);
  text += ": 0x" + HexPad(offset, 7) + " (" + std::to_string(offset) + ") | ";
  text += value_word;
  text += ": 0x" + HexPad(value, 2) + " (" + std::to_string(value) + ")";
  return text;
}

// A ROM of exactly 0x1000000 bytes ends at offset FFFFFF, which still fits six digits.
int DigitLimit(std::uint64_t rom_length) {
  return rom_length > kSixDigitRom ? 7 : 6;
}

std::uint32_t PullBack(std::uint32_t offset, std::uint64_t rom_length) {
  if (rom_length == 0) return offset;
  // A 256-byte ROM gives 160, so offset 200 comes back to 160.
  const std::uint64_t last = rom_length > kWindowBytes ? rom_length - kWindowBytes : 0;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(offset, last));
}

std::string OffsetBoxText(std::uint32_t offset, std::uint64_t rom_length) {
  return HexPad(offset, DigitLimit(rom_length));
}

bool AcceptsOffsetCharacter(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'F') || (c >= U'a' && c <= U'f');
}

// The text is upper-cased and cut even when Go stays disabled.
OffsetBox CheckOffsetBox(std::string_view typed, std::uint64_t rom_length) {
  OffsetBox box;
  for (char c : typed) {
    box.text += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  box.text.resize(std::min<std::size_t>(box.text.size(), DigitLimit(rom_length)));
  if (box.text.size() <= 5 || !IsHexNumber(box.text)) return box;
  // At most seven checked digits remain here, so stoul cannot throw and the value fits 32 bits.
  std::uint32_t offset = static_cast<std::uint32_t>(std::stoul(box.text, nullptr, 16));
  const std::uint32_t pulled = PullBack(offset, rom_length);
  // In a 16 MB ROM "FFFFFF" becomes "FFFFA0", 96 bytes before the end; the text is rewritten so
  // that box and offset agree.
  if (pulled != offset) {
    offset = pulled;
    box.text = OffsetBoxText(offset, rom_length);
  }
  box.go_enabled = true;
  box.offset = offset;
  return box;
}

StepStates ComputeStepStates(std::uint32_t view_offset, std::uint64_t rom_length) {
  const std::int64_t a = view_offset;
  // Signed, because a ROM shorter than a window makes this negative.
  const std::int64_t last = static_cast<std::int64_t>(rom_length) - kWindowBytes;
  StepStates s;
  s.back_one = a >= kSmallStep;
  s.back_seven = a >= kLargeStep;
  // A view that already shows the end has nowhere to go, however small the ROM.
  if (a >= last) return s;
  // For a 256-byte ROM `last` is 160: at offset 108 both forward buttons are on, at 120 just the
  // single step, as 120 exceeds 160 - 48.
  s.on_one = true;
  // Below 84 ">>" is on whatever the length; a step past the end is pulled
  // back to the last full window.
  s.on_seven = a < kLargeStep || a <= last - (kWindowBytes / 2);
  return s;
}

std::uint32_t Step(std::uint32_t view_offset, int delta, std::uint64_t rom_length) {
  // The sum is taken in 64 signed bits, so stepping back 84 from offset 12 gives 0 rather than
  // wrapping to a huge offset.
  const std::int64_t moved = std::max<std::int64_t>(0, std::int64_t{view_offset} + delta);
  return PullBack(static_cast<std::uint32_t>(std::min<std::int64_t>(moved, 0xFFFFFFFF)),
                  rom_length);
}

std::uint32_t WindowSum(std::span<const std::uint8_t> bytes) {
  std::uint32_t sum = 0;
  // A full window adds up to at most 96 * 255 = 24480, far from overflowing.
  for (std::uint8_t b : bytes) sum += b;
  return sum;
}

std::optional<std::uint32_t> OffsetFromSelection(std::string_view selection) {
  if ((selection.size() != 6 && selection.size() != 7) || !IsHexNumber(selection))
    return std::nullopt;
  const std::uint32_t value = static_cast<std::uint32_t>(std::stoul(std::string(selection), nullptr, 16));
  // "8000ABC" is a pointer and yields 0xABC; written with its leading zero it has eight digits and
  // is refused above.
  return IsRomPointer(value) ? PointerToOffset(value) : value;
}

Window ReadWindow(const std::string& path, std::uint32_t offset) {
  Window window;
  // Never show half of a save a crash interrupted.
  window.recovery_notice = rom_journal::Recover(path);
  // Opened after Recover has run, so length and bytes come from the file as it left it. Opening at
  // the end lets tellg give the length.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return window;
  const std::streamoff end = file.tellg();
  if (end < 0) return window;
  window.rom_length = static_cast<std::uint64_t>(end);
  window.ok = true;
  // An offset at or past the end still reports ok and the length, with no bytes.
  if (offset >= window.rom_length) return window;
  const auto count =
      static_cast<std::size_t>(std::min<std::uint64_t>(kWindowBytes, window.rom_length - offset));
  window.bytes.resize(count);
  file.seekg(offset);
  file.read(reinterpret_cast<char*>(window.bytes.data()), static_cast<std::streamsize>(count));
  // Shrinks the buffer to what was really read, so a short read leaves no zero bytes posing as ROM
  // data.
  window.bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, file.gcount())));
  return window;
}

}  // namespace korvex::hex_view
