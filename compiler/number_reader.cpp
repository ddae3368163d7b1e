/*
 * Turns parameter text into the bit pattern to store, or fails with a numbered error that carries
 * the text. ReadNumberText does the parsing; the functions here add the range of the type, the
 * label lookup and the forming of ROM pointers. ReadOffset stands apart for directives, with its
 * own errors and no markers.
 */
#include "compiler/number_reader.h"

#include <algorithm>
#include <optional>

#include "compiler/lexer.h"
#include "core/error_numbers.h"

namespace korvex::compiler {
namespace {

bool ContainsHexPrefix(std::string_view text) {
  return text.find("0x") != std::string_view::npos || text.find("&H") != std::string_view::npos;
}

// The marker tells the likely cause: a word without a hex prefix is taken for a missing define, or
// for a missing label if it begins with "@" where a pointer was wanted. Text with a prefix was
// meant as a number and gets no marker.
[[noreturn]] void NotANumber(std::string_view text, bool pointer) {
  Marker marker = Marker::kNone;
  if (!ContainsHexPrefix(text)) {
    marker = pointer && IsLabel(text) ? Marker::kMissingLabel : Marker::kMissingDefine;
  }
  FailNumbered(kErrTypeMismatch, marker, text);
}

// Decimal and hexadecimal have separate upper limits because decimals are signed and hexadecimals
// are bit patterns. As a word, 0x9C40 passes but 40000, the same value, overflows. Hexadecimal
// needs no lower limit, being unsigned.
std::uint32_t Checked(std::string_view text, const NumberText& parsed, std::int64_t low,
                      std::int64_t high_decimal, std::int64_t high_hex) {
  if (parsed.too_big) FailNumbered(kErrOverflow, Marker::kNone, text);
  if (parsed.hex) {
    if (parsed.value > high_hex) FailNumbered(kErrOverflow, Marker::kNone, text);
  } else if (parsed.value < low || parsed.value > high_decimal) {
    FailNumbered(kErrOverflow, Marker::kNone, text);
  }
  return static_cast<std::uint32_t>(parsed.value);
}

}  // namespace

std::uint32_t ReadValue(std::string_view text, ParamType type) {
  const std::optional<NumberText> parsed = ReadNumberText(text);
  if (!parsed) NotANumber(text, false);
  switch (type) {
    case ParamType::kByte:
      return Checked(text, *parsed, 0, 0xFF, 0xFF);
    case ParamType::kWord:
      // The mask trims a negative decimal to its word: -1 becomes 0xFFFFFFFF in Checked and 0xFFFF
      // here.
      return Checked(text, *parsed, -32768, 32767, 0xFFFF) & 0xFFFFu;
    default:
      return Checked(text, *parsed, -2147483648LL, 2147483647LL, 0xFFFFFFFFLL);
  }
}

std::uint32_t ReadPointer(const CompileContext& context, std::string_view text) {
  if (IsLabel(text)) {
    const auto& table = context.label_table;
    auto it =
        std::lower_bound(table.begin(), table.end(), text,
                         [](const auto& entry, std::string_view key) { return entry.first < key; });
    if (it == table.end() || it->first != text) NotANumber(text, true);
    PointerResult formed = FormPointer(it->second, context.autobank);
    if (formed.error != 0) FailNumbered(formed.error, Marker::kNone, text);
    return formed.value;
  }
  const std::optional<NumberText> parsed = ReadNumberText(text);
  if (!parsed) NotANumber(text, true);
  std::uint32_t pattern = Checked(text, *parsed, -2147483648LL, 2147483647LL, 0xFFFFFFFFLL);
  // FormPointer takes a signed value, so patterns from 0x80000000 up go in as negative numbers.
  PointerResult formed = FormPointer(static_cast<std::int32_t>(pattern), context.autobank);
  if (formed.error != 0) FailNumbered(formed.error, Marker::kNone, text);
  return formed.value;
}

std::uint32_t ReadTyped(const CompileContext& context, std::string_view text, ParamType type) {
  if (type == ParamType::kPointer) return ReadPointer(context, text);
  return ReadValue(text, type);
}

std::uint32_t ReadOffset(std::string_view text) {
  const std::optional<NumberText> parsed = ReadNumberText(text);
  if (!parsed) FailNumbered(kErrTypeMismatch, Marker::kNone, text);
  if (parsed->too_big) FailNumbered(kErrOverflow, Marker::kNone, text);
  if (parsed->hex) return static_cast<std::uint32_t>(parsed->value);
  // Only decimals reach this limit: 0x80000000 was returned above, while 2147483648 overflows.
  if (parsed->value > 2147483647LL) FailNumbered(kErrOverflow, Marker::kNone, text);
  if (parsed->value < 0) FailNumbered(kErrOutsideRom, Marker::kNone, text);
  return static_cast<std::uint32_t>(parsed->value);
}

// The comparison is exact, so the directive must already be in lower case. A failed read means no
// offset rather than an error, which covers operands out of range as well as labels and defines.
std::optional<std::uint32_t> PlacedOffset(std::string_view directive, std::string_view operand) {
  if (directive != "#org" && directive != "#seek") return std::nullopt;
  try {
    const std::uint32_t value = ReadOffset(operand);
    return IsRomPointer(value) ? PointerToOffset(value) : value;
  } catch (const CompileFailure&) {
    return std::nullopt;
  }
}

}  // namespace korvex::compiler
