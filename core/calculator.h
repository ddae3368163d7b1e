#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The sidebar's programmer's calculator: 32-bit signed arithmetic in decimal or
// hexadecimal, bitwise operations and shifts, one memory and the conversions
// between a ROM offset and its pointer in ROM byte order. The whole state
// machine lives here; the widget only forwards keys and shows the state.
namespace korvex {

enum class CalcKey {
  // The digit keys 0-F are kDigit0 + value.
  kDigit0,
  kDigitF = kDigit0 + 15,
  kAdd,  // the two-operand keys run from kAdd to kShiftRight
  kSubtract,
  kMultiply,
  kDivide,
  kAnd,
  kOr,
  kXor,
  kShiftLeft,   // "lsh"
  kShiftRight,  // "rsh"
  kNot,
  kNegate,  // "+/-"
  kEquals,
  kPointer,       // "ptr": ROM offset -> reversed pointer
  kOffset,        // "ofs": reversed pointer -> ROM offset
  kClear,         // "C"
  kClearEntry,    // "CE"
  kMemoryStore,   // "MS", or "MC" while the memory holds a value
  kMemoryRecall,  // "MR"
};

inline constexpr CalcKey DigitKey(int value) {
  return static_cast<CalcKey>(static_cast<int>(CalcKey::kDigit0) + value);
}
inline constexpr int kCalcKeyCount = static_cast<int>(CalcKey::kMemoryRecall) + 1;

// The longest number the display shows ("-2147483648"); anything longer is an
// error text.
inline constexpr std::size_t kCalcDisplayWidth = 11;
// An error text is "Error: " and a description, cut to this length.
inline constexpr std::size_t kCalcErrorWidth = 40;

class Calculator {
 public:
  const std::string& Display() const { return display_; }
  bool HexMode() const { return hex_; }
  bool HasMemory() const { return !memory_.empty(); }
  bool ShowsError() const { return display_.size() > kCalcDisplayWidth; }
  // Dec mode disables A-F, "ptr" and "ofs"; Hex mode disables "+/-"; "MR"
  // needs a stored value. Press ignores a disabled key.
  bool Enabled(CalcKey key) const;

  void Press(CalcKey key);
  // The Hex and Dec options; choosing the current mode does nothing.
  void SetHexMode(bool hex);
  // Clipboard text: a number in Dec mode (rounded to an integer), hexadecimal
  // digits in Hex mode (the last 8 count); anything else is ignored.
  void Paste(std::string_view text);

 private:
  // A failure of an operation: the error number whose description shows.
  struct Failure {
    int number;
  };

  void Digit(int value);
  void Operator(CalcKey op);
  void Equals();
  void Not();
  void Negate();
  void MemoryStore();
  void Pointer();
  void Offset();
  void ClearAll();

  // The display's value in the current base, or the failure to read it.
  std::optional<std::int32_t> ReadDisplay(Failure& failure) const;
  std::string Format(std::int32_t value) const;
  // Shows "Error: " and the description and resets the calculation.
  void Fail(Failure failure);

  std::string display_ = "0";
  bool hex_ = false;
  std::int32_t accumulator_ = 0;
  std::int32_t operand_ = 0;
  std::int32_t held_ = 0;
  // The operation "=" carries out and the addition or subtraction that waits
  // behind a multiplication or division: operator keys, or none.
  std::optional<CalcKey> pending_;
  std::optional<CalcKey> held_op_;
  bool new_entry_ = false;
  bool operand_taken_ = false;
  std::string memory_;
};

// The key that a typed character presses: 0-9, the letters A-F in either case
// in Hex mode only, and + - * /. Enter, Backspace and Delete are keys, not
// characters; the widget maps those.
std::optional<CalcKey> CalcKeyForCharacter(char32_t c, bool hex);

}  // namespace korvex
