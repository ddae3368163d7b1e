#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The Hex Viewer's arithmetic and text, without a window: a dump of 96 ROM bytes
// as 8 rows of 12, the caret-to-byte mapping of that dump, the offset box's
// rules, the step buttons and the watch sum. korvex-cli hexdump prints the same
// rows.
namespace korvex::hex_view {

inline constexpr int kRowBytes = 12;
inline constexpr int kRows = 8;
inline constexpr int kWindowBytes = kRowBytes * kRows;  // 96
inline constexpr int kRowChars = 56;
inline constexpr int kLineChars = kRowChars + 2;  // a row and its CR LF
inline constexpr int kFirstByteColumn = 12;
// "<" and ">" move one row, "<<" and ">>" seven.
inline constexpr int kSmallStep = kRowBytes;
inline constexpr int kLargeStep = 7 * kRowBytes;
// ROMs up to 16 MB are addressed with 6 digits, larger ones with 7.
inline constexpr std::uint64_t kSixDigitRom = 0x1000000;

enum class CharFilter { kAscii = 0, kGame = 1 };

// The dump of `bytes` (the window read at view_offset; fewer than 96 when the ROM
// ends sooner, and the missing cells stay blank): 8 rows of 56 characters joined
// by CR LF, none after the last.
std::u32string DumpText(std::span<const std::uint8_t> bytes, std::uint32_t view_offset,
                        CharFilter filter);
// The same rows, one string each (korvex-cli prints them a line each).
std::vector<std::u32string> DumpRows(std::span<const std::uint8_t> bytes, std::uint32_t view_offset,
                                     CharFilter filter);
// The character shown for one byte in the character column.
char32_t ColumnCharacter(std::uint8_t byte, CharFilter filter);

// The byte (0..95) the caret at `position` of `dump` stands on, or nullopt on a
// column that shows no byte or when the character right of the caret is a space
// (the status line then keeps its text).
std::optional<int> ByteAtCaret(std::u32string_view dump, int position);

// "Offset: 0x0000ABC (2748) | Value: 0x1F (31)"; the two words come from the
// string table.
std::string StatusText(std::uint32_t offset, std::uint8_t value, std::string_view offset_word,
                       std::string_view value_word);

// 6 for a ROM of at most 16 MB, 7 above.
int DigitLimit(std::uint64_t rom_length);
// The start of the last full window: any offset past length - 96 comes back to
// it (0 for a ROM shorter than 96 bytes). An empty ROM changes nothing.
std::uint32_t PullBack(std::uint32_t offset, std::uint64_t rom_length);

// What a change of the offset box leaves: the box's text (upper case, cut to
// the digit limit, pulled back to the last full window when it points past it)
// and whether Go may run. Go needs more than 5 valid hexadecimal digits.
struct OffsetBox {
  std::string text;
  bool go_enabled = false;
  std::optional<std::uint32_t> offset;  // set when go_enabled
};
OffsetBox CheckOffsetBox(std::string_view typed, std::uint64_t rom_length);
// An offset as the box writes it: as many digits as the limit.
std::string OffsetBoxText(std::uint32_t offset, std::uint64_t rom_length);
// Whether the offset box takes this key character (0-9, A-F, a-f).
bool AcceptsOffsetCharacter(char32_t c);

struct StepStates {
  bool back_one = false;    // "<"
  bool back_seven = false;  // "<<"
  bool on_one = false;      // ">"
  bool on_seven = false;    // ">>"
  bool operator==(const StepStates&) const = default;
};
StepStates ComputeStepStates(std::uint32_t view_offset, std::uint64_t rom_length);
// The offset a step of `delta` bytes leads to: never below 0, never past the last
// full window.
std::uint32_t Step(std::uint32_t view_offset, int delta, std::uint64_t rom_length);

// The plain 32-bit sum of the window's bytes, the watch's sign of a change.
std::uint32_t WindowSum(std::span<const std::uint8_t> bytes);

// Ctrl+Shift+H: a selection of 6 or 7 hexadecimal digits as the offset to show;
// a ROM pointer (top byte 0x08 or 0x09) loses its 0x08000000.
std::optional<std::uint32_t> OffsetFromSelection(std::string_view selection);

// The ROM file as the viewer reads it: its length and up to 96 bytes at offset.
struct Window {
  bool ok = false;  // false when the file cannot be read
  std::uint64_t rom_length = 0;
  std::vector<std::uint8_t> bytes;
  // What finishing a save a crash interrupted did, to be told once; "" mostly.
  std::string recovery_notice;
};
Window ReadWindow(const std::string& path, std::uint32_t offset);

}  // namespace korvex::hex_view
