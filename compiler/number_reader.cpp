#include "compiler/number_reader.h"

#include <algorithm>
#include <optional>

#include "core/error_numbers.h"

namespace korvex::compiler {
namespace {

struct Parsed {
  bool number = false;  // the text is a number at all
  bool hex = false;
  bool too_big = false;    // more digits than any type takes
  std::int64_t value = 0;  // decimal: signed value; hex: unsigned value
};

bool IsHexPrefix(std::string_view text) {
  return text.size() >= 2 && ((text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) ||
                              (text[0] == '&' && (text[1] == 'h' || text[1] == 'H')));
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Parsed Parse(std::string_view text) {
  Parsed parsed;
  if (IsHexPrefix(text)) {
    std::string_view digits = text.substr(2);
    if (digits.empty()) return parsed;
    parsed.hex = true;
    for (char c : digits) {
      int d = HexDigit(c);
      if (d < 0) return parsed;
      parsed.value = parsed.value * 16 + d;
      if (parsed.value > 0xFFFFFFFFLL) {
        parsed.too_big = true;
        parsed.value = 0x100000000LL;
      }
    }
    parsed.number = true;
    return parsed;
  }
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return parsed;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return parsed;
    parsed.value = parsed.value * 10 + (c - '0');
    if (parsed.value > 0xFFFFFFFFLL) {
      parsed.too_big = true;
      parsed.value = 0x100000000LL;
    }
  }
  if (negative) parsed.value = -parsed.value;
  parsed.number = true;
  return parsed;
}

bool ContainsHexPrefix(std::string_view text) {
  return text.find("0x") != std::string_view::npos || text.find("&H") != std::string_view::npos;
}

[[noreturn]] void NotANumber(std::string_view text, bool pointer) {
  Marker marker = Marker::kNone;
  if (!ContainsHexPrefix(text)) {
    marker = (pointer && !text.empty() && text.front() == '@') ? Marker::kMissingLabel
                                                               : Marker::kMissingDefine;
  }
  FailNumbered(kErrTypeMismatch, marker, text);
}

std::uint32_t Checked(std::string_view text, const Parsed& parsed, std::int64_t low,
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
  Parsed parsed = Parse(text);
  if (!parsed.number) NotANumber(text, false);
  switch (type) {
    case ParamType::kByte:
      return Checked(text, parsed, 0, 0xFF, 0xFF);
    case ParamType::kWord:
      return Checked(text, parsed, -32768, 32767, 0xFFFF) & 0xFFFFu;
    default:
      return Checked(text, parsed, -2147483648LL, 2147483647LL, 0xFFFFFFFFLL);
  }
}

std::uint32_t ReadPointer(const CompileContext& context, std::string_view text) {
  if (!text.empty() && text.front() == '@') {
    const auto& table = context.label_table;
    auto it =
        std::lower_bound(table.begin(), table.end(), text,
                         [](const auto& entry, std::string_view key) { return entry.first < key; });
    if (it == table.end() || it->first != text) NotANumber(text, true);
    PointerResult formed = FormPointer(it->second, context.autobank);
    if (formed.error != 0) FailNumbered(formed.error, Marker::kNone, text);
    return formed.value;
  }
  Parsed parsed = Parse(text);
  if (!parsed.number) NotANumber(text, true);
  std::uint32_t pattern = Checked(text, parsed, -2147483648LL, 2147483647LL, 0xFFFFFFFFLL);
  PointerResult formed = FormPointer(static_cast<std::int32_t>(pattern), context.autobank);
  if (formed.error != 0) FailNumbered(formed.error, Marker::kNone, text);
  return formed.value;
}

std::uint32_t ReadTyped(const CompileContext& context, std::string_view text, ParamType type) {
  if (type == ParamType::kPointer) return ReadPointer(context, text);
  return ReadValue(text, type);
}

std::uint32_t ReadOffset(std::string_view text) {
  Parsed parsed = Parse(text);
  if (!parsed.number) FailNumbered(kErrTypeMismatch, Marker::kNone, text);
  if (parsed.too_big) FailNumbered(kErrOverflow, Marker::kNone, text);
  if (parsed.hex) return static_cast<std::uint32_t>(parsed.value);
  if (parsed.value > 2147483647LL) FailNumbered(kErrOverflow, Marker::kNone, text);
  if (parsed.value < 0) FailNumbered(kErrOutsideRom, Marker::kNone, text);
  return static_cast<std::uint32_t>(parsed.value);
}

}  // namespace korvex::compiler
