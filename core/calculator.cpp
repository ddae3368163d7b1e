/*
 * Implements a calculator driven by key presses, working on signed 32-bit values in decimal or
 * hexadecimal. The display text is also the input: ReadDisplay parses it in the current mode and
 * Format writes results back. Press filters and distributes the keys; Operator stores the left
 * operand and the pending operation, and Equals takes the right operand and computes. An addition
 * or subtraction can be held back while a multiplication or division is worked out. Failures end
 * in Fail, which shows an error text and drops the calculation.
 */
#include "core/calculator.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "core/codec_support.h"
#include "core/error_numbers.h"
#include "core/rom_image.h"

namespace korvex {

namespace {

// The limits are 64 bits wide, so a result can be computed in full and compared before it is
// narrowed.
constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::size_t kDecDigits = 9;
constexpr std::size_t kHexDigits = 8;
// "ptr" takes offsets of at most 7 digits; "ofs" needs more than 6.
constexpr std::size_t kPointerDigits = 7;
constexpr std::size_t kOffsetMinDigits = 7;

// The keys that take two operands, kAdd to kShiftRight.
bool IsOperator(CalcKey key) {
  return key >= CalcKey::kAdd && key <= CalcKey::kShiftRight;
}

bool InRange(std::int64_t value) {
  return value >= kMin && value <= kMax;
}

int HexValue(char c) {
  return codec_support::HexDigitValue(static_cast<unsigned char>(c));
}

bool IsHexText(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (HexValue(c) < 0) return false;
  }
  return true;
}

// The last 8 digits of a hexadecimal text as a 32-bit pattern.
std::uint32_t LastEightHexDigits(std::string_view text) {
  if (text.size() > kHexDigits) text.remove_prefix(text.size() - kHexDigits);
  std::uint32_t value = 0;
  for (char c : text) value = (value << 4) | static_cast<std::uint32_t>(HexValue(c));
  return value;
}

// 0x08123456 becomes 0x56341208 and the other way round.
std::uint32_t ReverseBytes(std::uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

std::string_view Trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kSpace);
  return text.substr(first, last - first + 1);
}

// A decimal number as the user may copy it: sign, digits, fraction, exponent.
std::optional<double> ParseNumber(std::string_view text) {
  // std::from_chars does not accept a leading plus, so it is removed here; "++5" and "+-5" are
  // refused rather than read as 5 and -5.
  const bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  if (text.empty() || text.front() == '+' || (plus && text.front() == '-')) return std::nullopt;
  for (char c : text) {
    const bool allowed = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E';
    if (!allowed) return std::nullopt;  // no "inf", "nan" or hexadecimal floats
  }
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be one number: "12-3" passes the character test above but parsing stops
  // after 12.
  if (end != text.data() + text.size()) return std::nullopt;
  // Beyond a double's range: a tiny number is 0, a huge one is out of range below.
  if (error == std::errc::result_out_of_range) {
    // value is left unset on a range error, so the exponent's sign decides: "1e-400" gives 0 and
    // "1e400" infinity.
    const auto e = text.find_first_of("eE");
    if (e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-') return 0.0;
    return text.front() == '-' ? -std::numeric_limits<double>::infinity()
                               : std::numeric_limits<double>::infinity();
  }
  if (error != std::errc()) return std::nullopt;
  return value;
}

// value / 2^k rounded to the nearest integer, halves to even; k >= 1.
std::int64_t ScaleDownRounded(std::int64_t value, int k) {
  if (k > 32) return 0;  // |value| <= 2^31, so the quotient is below one half
  const std::int64_t divisor = std::int64_t{1} << k;
  const std::int64_t floor = value >> k;  // arithmetic shift: rounds down
  // Twice the remainder is compared with the divisor to avoid fractions. With k = 1, 5 has floor 2
  // and is an exact half, so it stays at the even 2, while 7 has floor 3 and goes up to 4. The
  // remainder is never negative, as floor rounds down: -3 gives -2.
  const std::int64_t twice_rest = 2 * (value - floor * divisor);
  if (twice_rest > divisor || (twice_rest == divisor && (floor & 1) != 0)) return floor + 1;
  return floor;
}

}  // namespace

bool Calculator::Enabled(CalcKey key) const {
  const int index = static_cast<int>(key);
  // The digits A to F exist only in hexadecimal mode; 0 to 9 fall through to the default case.
  if (index >= static_cast<int>(CalcKey::kDigit0) + 10 &&
      index <= static_cast<int>(CalcKey::kDigitF))
    return hex_;
  switch (key) {
    case CalcKey::kPointer:
    case CalcKey::kOffset:
      return hex_;
    case CalcKey::kNegate:
      return !hex_;
    case CalcKey::kMemoryRecall:
      return HasMemory();
    default:
      return index >= 0 && index < kCalcKeyCount;
  }
}

void Calculator::Press(CalcKey key) {
  if (!Enabled(key)) return;
  // Keys that act on the display start from "0" when it shows an error text.
  const bool resets_error = IsOperator(key) || key == CalcKey::kNot || key == CalcKey::kNegate ||
                            key == CalcKey::kMemoryStore || key == CalcKey::kPointer ||
                            key == CalcKey::kOffset;
  // Digits need no such reset, since Digit replaces an error text itself.
  if (resets_error && ShowsError()) display_ = "0";
  if (IsOperator(key)) return Operator(key);
  switch (key) {
    case CalcKey::kNot:
      return Not();
    case CalcKey::kNegate:
      return Negate();
    case CalcKey::kEquals:
      return Equals();
    case CalcKey::kPointer:
      return Pointer();
    case CalcKey::kOffset:
      return Offset();
    case CalcKey::kClear:
      return ClearAll();
    case CalcKey::kClearEntry:
      display_ = "0";
      return;
    case CalcKey::kMemoryStore:
      return MemoryStore();
    case CalcKey::kMemoryRecall:
      display_ = memory_;
      return;
    default:
      // The distance from kDigit0 is the digit's value, so the digit keys must stay consecutive
      // and in order.
      return Digit(static_cast<int>(key) - static_cast<int>(CalcKey::kDigit0));
  }
}

// The first digit of an entry replaces the display and later ones are appended. Digits beyond the
// limit are ignored; nine decimal digits always fit in 32 bits, and eight hexadecimal ones fill
// them exactly.
void Calculator::Digit(int value) {
  const char digit = "0123456789ABCDEF"[value];
  if (new_entry_ || display_ == "0" || ShowsError()) {
    display_.assign(1, digit);
    new_entry_ = false;
  } else if (display_.size() < (hex_ ? kHexDigits : kDecDigits)) {
    display_ += digit;
  }
}

// Stores the display as left operand. For 2 + 3 * 4 the "*" moves 2 and "+" into held_ and
// held_op_, and 3 becomes the accumulator; Equals then forms 12 and adds the held 2.
void Calculator::Operator(CalcKey op) {
  // After "=" the display already shows the pending operation's result: a new
  // chain starts from it rather than carrying that operation out a second time.
  if (!operand_taken_) {
    const bool additive = op == CalcKey::kAdd || op == CalcKey::kSubtract;
    const bool pending_additive = pending_ == CalcKey::kAdd || pending_ == CalcKey::kSubtract;
    bool evaluate = false;
    if (additive) {
      // A pending product or quotient is finished before an addition or subtraction follows it,
      // which also settles a held addition.
      evaluate = pending_ == CalcKey::kMultiply || pending_ == CalcKey::kDivide;
    } else if (op == CalcKey::kMultiply || op == CalcKey::kDivide) {
      if (pending_additive) {
        // Multiplication and division bind tighter: the addition waits.
        held_ = accumulator_;
        held_op_ = pending_;
      } else {
        evaluate = pending_ == (op == CalcKey::kMultiply ? CalcKey::kDivide : CalcKey::kMultiply);
      }
    }
    if (evaluate) {
      Equals();
      // The error text must stay visible; reading it as an operand would replace it with a type
      // mismatch.
      if (ShowsError()) return;
    }
  }
  Failure failure{};
  const auto value = ReadDisplay(failure);
  if (!value) return Fail(failure);
  accumulator_ = *value;
  pending_ = op;
  new_entry_ = true;
  operand_taken_ = false;
}

// The right operand is read once and kept, so pressing the key again repeats the operation: 5 + 3
// gives 8, then 11.
void Calculator::Equals() {
  // Without a pending operation there is nothing to take the operand for.
  if (!pending_) return;
  Failure failure{};
  if (!operand_taken_) {
    const auto value = ReadDisplay(failure);
    if (!value) return Fail(failure);
    operand_ = *value;
    operand_taken_ = true;
  }
  // In 64 bits no sum, difference or product of two 32-bit values can overflow; the range is
  // checked afterwards.
  const std::int64_t a = accumulator_;
  const std::int64_t b = operand_;
  std::int64_t result = 0;
  switch (*pending_) {
    case CalcKey::kAdd:
      result = a + b;
      break;
    case CalcKey::kSubtract:
      result = a - b;
      break;
    case CalcKey::kMultiply:
      result = a * b;
      break;
    case CalcKey::kDivide:
      if (b == 0) return Fail({kErrDivisionByZero});
      result = a / b;  // truncates toward zero; INT_MIN / -1 leaves the range below
      break;
    case CalcKey::kAnd:
      result = a & b;
      break;
    case CalcKey::kOr:
      result = a | b;
      break;
    case CalcKey::kXor:
      result = a ^ b;
      break;
    case CalcKey::kShiftLeft:
    case CalcKey::kShiftRight: {
      // Shift counts must fit in 16 bits. This comes before the narrowing to int and holds for
      // both directions.
      if (b < std::numeric_limits<std::int16_t>::min() ||
          b > std::numeric_limits<std::int16_t>::max()) {
        return Fail({kErrOverflow});
      }
      const int count = static_cast<int>(b);
      if (pending_ == CalcKey::kShiftLeft) {
        // a * 2^count, rounded half to even when count is negative.
        if (count < 0) {
          result = ScaleDownRounded(a, -count);
        } else if (a == 0) {
          result = 0;
        } else if (count > 31) {
          return Fail({kErrOverflow});
        } else {
          // With count at most 31 the product stays within 64 bits, and the range check below
          // decides whether it fits.
          result = a * (std::int64_t{1} << count);
        }
      } else {
        // Division by the integer 2^count: 2^31 and more leave the range, a
        // negative count makes it round to 0.
        if (count < 0) return Fail({kErrDivisionByZero});
        if (count > 30) return Fail({kErrOverflow});
        // Division truncates toward zero: -5 shifted right by 1 gives -2, where an arithmetic
        // shift would give -3.
        result = a / (std::int64_t{1} << count);
      }
      break;
    }
    default:
      return;
  }
  if (!InRange(result)) return Fail({kErrOverflow});

  if ((pending_ == CalcKey::kMultiply || pending_ == CalcKey::kDivide) && held_op_) {
    // The product becomes the operand of the held operation, which is then the pending one. After
    // 2 + 3 * 4 = 14, another "=" therefore adds 12 and gives 26.
    operand_ = static_cast<std::int32_t>(result);
    result = held_op_ == CalcKey::kAdd ? held_ + result : held_ - result;
    if (!InRange(result)) return Fail({kErrOverflow});
    pending_ = held_op_;
    held_op_ = std::nullopt;
  }
  accumulator_ = static_cast<std::int32_t>(result);
  display_ = Format(accumulator_);
  new_entry_ = true;
}

void Calculator::Not() {
  Failure failure{};
  const auto value = ReadDisplay(failure);
  if (!value) return Fail(failure);
  // Flips all 32 bits, so decimal 5 becomes -6. A pending operation is left as it is.
  display_ = Format(~*value);
  new_entry_ = true;
}

// Edits the sign in the text without parsing it. Zero gets no sign, and a display already at full
// width is left alone.
void Calculator::Negate() {
  if (display_ == "0") return;
  if (display_.front() == '-') {
    display_.erase(0, 1);
  } else if (display_.size() < kCalcDisplayWidth) {
    display_.insert(0, 1, '-');
  }
}

// Works as a switch: with something stored it clears the memory, otherwise it stores the display.
// It keeps the text as shown, not a value, and a plain "0" is not stored.
void Calculator::MemoryStore() {
  if (HasMemory()) {
    memory_.clear();
  } else if (display_ != "0") {
    memory_ = display_;
  }
}

void Calculator::Pointer() {
  if (display_.size() > kPointerDigits) return;
  Failure failure{};
  const auto value = ReadDisplay(failure);
  if (!value) return Fail(failure);
  // Adds the ROM base and shows the bytes in reverse, as the little-endian pointer lies in memory.
  // With a base of 0x08000000, offset 123456 gives 56341208.
  const std::uint32_t pointer = static_cast<std::uint32_t>(*value) + kRomBase;
  display_ = Format(static_cast<std::int32_t>(ReverseBytes(pointer)));
  new_entry_ = true;
}

void Calculator::Offset() {
  const std::size_t n = display_.size();
  // Seven digits are enough because Format drops leading zeros: a pointer stored as 05341208 is
  // shown as 5341208. The test also keeps the two index accesses below in bounds.
  if (n < kOffsetMinDigits) return;
  // The stored pointer's last byte is its bank, 08 to 0F.
  if (display_[n - 2] != '0' || HexValue(display_[n - 1]) < 8) return;
  Failure failure{};
  const auto value = ReadDisplay(failure);
  if (!value) return Fail(failure);
  const std::uint32_t pointer = ReverseBytes(static_cast<std::uint32_t>(*value));
  display_ = Format(static_cast<std::int32_t>(pointer - kRomBase));
  new_entry_ = true;
}

// Leaves the memory and the number mode alone. The display "0" is enough to make the next digit
// start a new entry.
void Calculator::ClearAll() {
  accumulator_ = operand_ = held_ = 0;
  pending_ = held_op_ = std::nullopt;
  operand_taken_ = false;
  display_ = "0";
}

// Carries the 32-bit pattern over to the other mode, so -1 becomes FFFFFFFF and back. The display
// has to be read before hex_ changes and formatted after it, since both steps depend on the mode.
// An unreadable display, such as an error text, becomes 0 and drops the calculation.
void Calculator::SetHexMode(bool hex) {
  if (hex == hex_) return;
  std::int32_t value = 0;
  if (hex) {
    Failure failure{};
    const auto read = ReadDisplay(failure);
    if (read) {
      value = *read;
    } else {
      ClearAll();
    }
  } else if (IsHexText(display_)) {
    value = static_cast<std::int32_t>(LastEightHexDigits(display_));
  } else {
    ClearAll();
  }
  hex_ = hex;
  display_ = Format(value);
  new_entry_ = true;
}

// Text that is no number in the current mode is ignored and the display stays. Hexadecimal text
// longer than 8 digits keeps its last 8; a decimal number out of range shows an error instead.
void Calculator::Paste(std::string_view text) {
  text = Trim(text);
  if (hex_) {
    if (!IsHexText(text)) return;
    display_ = Format(static_cast<std::int32_t>(LastEightHexDigits(text)));
    return;
  }
  const auto number = ParseNumber(text);
  if (!number) return;
  // The default rounding mode rounds halves to even.
  const double rounded = std::nearbyint(*number);
  // The infinity that ParseNumber returns for a huge number is caught here, before the cast, which
  // would be undefined for it.
  if (!(rounded >= static_cast<double>(kMin) && rounded <= static_cast<double>(kMax))) {
    return Fail({kErrOverflow});
  }
  display_ = Format(static_cast<std::int32_t>(rounded));
}

std::optional<std::int32_t> Calculator::ReadDisplay(Failure& failure) const {
  std::string_view text = display_;
  if (hex_) {
    if (!IsHexText(text)) {
      failure = {kErrTypeMismatch};
      return std::nullopt;
    }
    while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
    if (text.size() > kHexDigits) {
      failure = {kErrOverflow};
      return std::nullopt;
    }
    // Values from 80000000 up are read as negative: FFFFFFFF is -1.
    return static_cast<std::int32_t>(LastEightHexDigits(text));
  }
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty() || text.size() > kCalcDisplayWidth ||
      text.find_first_not_of("0123456789") != std::string_view::npos) {
    failure = {kErrTypeMismatch};
    return std::nullopt;
  }
  // Collected in 64 bits because the digits of -2147483648 exceed the 32-bit maximum until the
  // sign is applied.
  std::int64_t value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  if (negative) value = -value;
  if (!InRange(value)) {
    failure = {kErrOverflow};
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

std::string Calculator::Format(std::int32_t value) const {
  if (!hex_) return std::to_string(value);
  // Unsigned, so a negative value is shown as its bit pattern and the shifts bring in zeros that
  // end the loop. The loop body runs at least once, which gives "0" for zero.
  std::uint32_t bits = static_cast<std::uint32_t>(value);
  std::string text;
  do {
    text.insert(text.begin(), "0123456789ABCDEF"[bits & 0xF]);
    bits >>= 4;
  } while (bits != 0);
  return text;
}

// Resets the whole calculation but not the memory, and lets the next digit replace the error text.
// The text is cut to the width the display allows.
void Calculator::Fail(Failure failure) {
  display_ = "Error: ";
  display_ += ErrorDescription(failure.number);
  if (display_.size() > kCalcErrorWidth) display_.resize(kCalcErrorWidth);
  accumulator_ = operand_ = held_ = 0;
  pending_ = held_op_ = std::nullopt;
  new_entry_ = true;
  operand_taken_ = false;
}

std::optional<CalcKey> CalcKeyForCharacter(char32_t c, bool hex) {
  if (c >= U'0' && c <= U'9') return DigitKey(static_cast<int>(c - U'0'));
  if ((c >= U'A' && c <= U'F') || (c >= U'a' && c <= U'f')) {
    if (!hex) return std::nullopt;
    // Setting bit 0x20 turns a capital into its small letter, so "C" and "c" both give 12.
    return DigitKey(static_cast<int>((c | 0x20) - U'a') + 10);
  }
  switch (c) {
    case U'+':
      return CalcKey::kAdd;
    case U'-':
    case U'\u2212':  // minus sign
      return CalcKey::kSubtract;
    case U'*':
    case U'\u00D7':  // multiplication sign
      return CalcKey::kMultiply;
    case U'/':
    case U'\u00F7':  // division sign
      return CalcKey::kDivide;
    default:
      return std::nullopt;
  }
}

}  // namespace korvex
