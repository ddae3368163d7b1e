// Calculator: any sequence of keys, mode changes and pastes never crashes or
// overflows, and the display holds either a number of at most 11 characters
// or an error text of at most 40.
//
// The input is read as key characters, so seeds stay readable: 0-9 and A-F,
// + - * /, "=" equals, & | ^ and/or/xor, < > lsh/rsh, ~ not, n +/-, p ptr,
// o ofs, c C, e CE, s MS, r MR, h Hex, d Dec, and "text" pastes text. Any
// other byte presses the key with its value modulo the number of keys.
#include <cstdint>
#include <string_view>

#include "core/calculator.h"
#include "fuzz/fuzz_support.h"

using korvex::CalcKey;
using korvex::fuzz::Check;

namespace {

bool PressNamed(korvex::Calculator& calc, char c) {
  static constexpr std::pair<char, CalcKey> kNamed[] = {
      {'=', CalcKey::kEquals},      {'&', CalcKey::kAnd},          {'|', CalcKey::kOr},
      {'^', CalcKey::kXor},         {'<', CalcKey::kShiftLeft},    {'>', CalcKey::kShiftRight},
      {'~', CalcKey::kNot},         {'n', CalcKey::kNegate},       {'p', CalcKey::kPointer},
      {'o', CalcKey::kOffset},      {'c', CalcKey::kClear},        {'e', CalcKey::kClearEntry},
      {'s', CalcKey::kMemoryStore}, {'r', CalcKey::kMemoryRecall},
  };
  for (const auto& [name, key] : kNamed) {
    if (c == name) {
      calc.Press(key);
      return true;
    }
  }
  if (const auto key = korvex::CalcKeyForCharacter(static_cast<unsigned char>(c), true)) {
    calc.Press(*key);  // a letter A-F in Dec mode is disabled, so ignored
    return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  korvex::Calculator calc;
  for (std::size_t i = 0; i < input.size(); ++i) {
    const char c = input[i];
    if (c == '"') {
      const std::size_t end = input.find('"', i + 1);
      const std::size_t stop = end == std::string_view::npos ? input.size() : end;
      calc.Paste(input.substr(i + 1, stop - i - 1));
      i = stop;
    } else if (c == 'h' || c == 'd') {
      calc.SetHexMode(c == 'h');
    } else if (!PressNamed(calc, c)) {
      calc.Press(static_cast<CalcKey>(static_cast<unsigned char>(c) % korvex::kCalcKeyCount));
    }
    const std::string& display = calc.Display();
    Check(!display.empty());
    if (display.size() > korvex::kCalcDisplayWidth) {
      Check(display.rfind("Error: ", 0) == 0);
      Check(display.size() <= korvex::kCalcErrorWidth);
    }
  }
  return 0;
}
