/*
 * Drives the calculator through key sequences written as text and compares what its display shows.
 * `Run` turns each token into key presses, mode changes or pastes, and `Display` does so on a
 * fresh calculator, so no table row depends on another. The tables feed one parameterized test,
 * grouped by topic. The remaining tests call the class directly for what a token cannot express,
 * such as a paste with spaces, and for random input.
 */
#include "core/calculator.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

namespace korvex {
namespace {

// Presses a sequence of space-separated tokens: a run of digits 0-F types
// them one by one; "clr" is C, "ce" CE, "neg" +/-, "ms"/"mr" the memory keys,
// "hex"/"dec" the options and "paste:TEXT" pastes TEXT.
void Run(Calculator& calc, const std::string& keys) {
  // Key names are in small letters and hex digits in capitals, so "ce" is a key while "CE" types
  // two digits.
  static const std::pair<const char*, CalcKey> kNamed[] = {
      {"+", CalcKey::kAdd},         {"-", CalcKey::kSubtract},     {"*", CalcKey::kMultiply},
      {"/", CalcKey::kDivide},      {"and", CalcKey::kAnd},        {"or", CalcKey::kOr},
      {"xor", CalcKey::kXor},       {"lsh", CalcKey::kShiftLeft},  {"rsh", CalcKey::kShiftRight},
      {"not", CalcKey::kNot},       {"neg", CalcKey::kNegate},     {"=", CalcKey::kEquals},
      {"ptr", CalcKey::kPointer},   {"ofs", CalcKey::kOffset},     {"clr", CalcKey::kClear},
      {"ce", CalcKey::kClearEntry}, {"ms", CalcKey::kMemoryStore}, {"mr", CalcKey::kMemoryRecall},
  };
  std::istringstream in(keys);
  std::string token;
  while (in >> token) {
    if (token == "hex" || token == "dec") {
      calc.SetHexMode(token == "hex");
      continue;
    }
    if (token.rfind("paste:", 0) == 0) {
      calc.Paste(token.substr(6));
      continue;
    }
    bool named = false;
    for (const auto& [name, key] : kNamed) {
      if (token == name) {
        calc.Press(key);
        named = true;
      }
    }
    if (named) continue;
    for (char c : token) {
      // A character that is neither a digit nor A to F falls outside 0 to 15 and is caught below:
      // `G` gives 16.
      const int value = c <= '9' ? c - '0' : c - 'A' + 10;
      ASSERT_TRUE(value >= 0 && value < 16) << "bad token " << token;
      calc.Press(DigitKey(value));
    }
  }
}

std::string Display(const std::string& keys) {
  Calculator calc;
  Run(calc, keys);
  return calc.Display();
}

struct Case {
  const char* keys;
  const char* display;
};

class CalculatorTable : public ::testing::TestWithParam<Case> {};

// Each table is instantiated under its own prefix, which shows in the test name; the key sequence
// is printed on failure.
TEST_P(CalculatorTable, ShowsTheExpectedDisplay) {
  EXPECT_EQ(Display(GetParam().keys), GetParam().display) << GetParam().keys;
}

// An entry holds at most nine digits in Dec mode and eight in Hex mode, and further digits are
// ignored. The sign belongs to the entry, so digits typed after it are appended: "5 neg 6" gives
// -56.
const Case kEntry[] = {
    {"999999999 9", "999999999"},
    {"hex FFFFFFFF F", "FFFFFFFF"},
    {"0 0 7", "7"},
    {"12 ce", "0"},
    {"5 neg", "-5"},
    {"5 neg neg", "5"},
    {"0 neg", "0"},
    {"5 neg 6", "-56"},
    {"hex A", "A"},
    {"A 1", "1"},        // A-F are disabled in Dec mode
    {"hex 5 neg", "5"},  // and +/- in Hex mode
};
INSTANTIATE_TEST_SUITE_P(Entry, CalculatorTable, ::testing::ValuesIn(kEntry));

// A product binds tighter than a sum, so "2 + 3 * 4" holds the addition back until 12 is known. A
// second "=" repeats the last operation on the result: 2 + 3 = 5, then 5 + 3 = 8; with the
// product, 14 + 12 = 26. Division cuts towards zero, and hex values are signed 32-bit numbers, so
// FFFFFFFF * 2 is -1 * 2 = -2, shown as FFFFFFFE.
const Case kArithmetic[] = {
    {"2 + 3 + 4 =", "7"},
    {"8 / 2 / 2 =", "1"},
    {"2 + 3 * 4 =", "14"},
    {"2 + 3 =", "5"},
    {"2 + 3 = =", "8"},
    {"2 + 3 * 4 = =", "26"},  // the repeat adds the product again
    {"2 + 3 * 4 + 1 =", "15"},
    {"10 - 2 * 3 =", "4"},
    {"2 + 8 / 2 =", "6"},
    {"7 / 2 =", "3"},
    {"7 neg / 2 =", "-3"},
    {"3 + 5 not =", "-3"},
    {"1 + 2 * clr 3 * 4 =", "12"},
    {"2 + 5 ce 3 =", "5"},
    {"12 and 10 =", "8"},
    {"12 or 3 =", "15"},
    {"12 xor 10 =", "6"},
    {"5 =", "5"},
    // After "=" the next operator starts from the result shown.
    {"2 * 3 = + 4 =", "10"},
    {"2 + 3 = * 4 =", "20"},
    {"8 / 2 = * 3 =", "12"},
    {"hex FFFFFFFF * 2 =", "FFFFFFFE"},
    {"hex 80000000 not", "7FFFFFFF"},
    {"hex FF and F0 =", "F0"},
};
INSTANTIATE_TEST_SUITE_P(Arithmetic, CalculatorTable, ::testing::ValuesIn(kArithmetic));

// A left shift multiplies by a power of two, so a negative count divides and rounds, while a
// result beyond 32 bits is an error. A right shift is a division that cuts towards zero: -5 by 1
// gives -2, where an arithmetic bit shift would give -3. "1 rsh 31" fails because the divisor 2^31
// does not fit a signed 32-bit number.
const Case kShifts[] = {
    {"1 lsh 30 =", "1073741824"},
    {"1 lsh 31 =", "Error: Overflow"},
    {"1 neg lsh 31 =", "-2147483648"},
    {"0 lsh 100 =", "0"},
    {"1 lsh 40000 =", "Error: Overflow"},  // the count must fit 16 bits
    {"5 lsh 1 neg =", "2"},                // 2.5, half to even
    {"7 lsh 1 neg =", "4"},                // 3.5
    {"3 lsh 2 neg =", "1"},                // 0.75
    {"2 lsh 2 neg =", "0"},                // 0.5
    {"6 lsh 2 neg =", "2"},                // 1.5
    {"5 lsh 32000 neg =", "0"},
    {"5 neg rsh 1 =", "-2"},
    {"100 rsh 2 =", "25"},
    {"1 rsh 30 =", "0"},
    {"1 rsh 31 =", "Error: Overflow"},
    {"8 rsh 1 neg =", "Error: Division by zero"},
    {"8 rsh 99999 =", "Error: Overflow"},
};
INSTANTIATE_TEST_SUITE_P(Shifts, CalculatorTable, ::testing::ValuesIn(kShifts));

// Overflow is checked at each step. In "999999999 + 999999999 * 2" the product 1999999998 still
// fits, but adding the held number gives 2999999997, above 2147483647. The memory keeps text and
// not a number: "-5" recalled in Hex mode fails once an operator has to read it, whereas +/- only
// edits the text and so turns "FF" into "-FF".
const Case kErrors[] = {
    {"999999999 * 3 =", "Error: Overflow"},
    {"hex 7FFFFFFF + 1 =", "Error: Overflow"},
    {"hex 80000000 - 1 =", "Error: Overflow"},
    {"5 / 0 =", "Error: Division by zero"},
    {"hex 80000000 dec / 1 neg =", "Error: Overflow"},  // INT_MIN / -1
    {"hex 80000000 dec * 1 neg =", "Error: Overflow"},
    {"2 + 3 * 999999999 =", "Error: Overflow"},
    {"999999999 + 999999999 * 2 =", "Error: Overflow"},  // the held addition overflows
    // +/- of INT_MIN leaves the range; reading it fails.
    {"hex 80000000 dec neg +", "Error: Overflow"},
    // The error resets: the pending operation is gone, "=" does nothing.
    {"999999999 * 3 = 4 =", "4"},
    {"5 / 0 = 7", "7"},
    {"5 / 0 = + 3 =", "3"},
    {"5 / 0 = ms", "0"},
    {"5 / 0 = ce", "0"},
    {"5 / 0 = hex", "0"},
    {"hex 5 / 0 = dec", "0"},
    // A memory text that the current base cannot read.
    {"5 neg ms hex mr not", "Error: Type mismatch"},
    {"5 neg ms hex mr +", "Error: Type mismatch"},
    {"hex FF ms dec mr +", "Error: Type mismatch"},
    {"hex FF ms dec mr neg", "-FF"},
};
INSTANTIATE_TEST_SUITE_P(Errors, CalculatorTable, ::testing::ValuesIn(kErrors));

// "ptr" adds 0x08000000 and writes the four bytes in reverse: 123456 becomes 08123456 and then
// 56341208. Leading zeros are dropped from the display, so 123400 shows as 341208, and "ofs",
// which needs eight digits, leaves that alone. For 1234560F the reversed value is 0F563412, and
// taking off 0x08000000 leaves 7563412.
const Case kConversions[] = {
    {"hex 123456 ptr", "56341208"},
    {"hex 56341208 ofs", "123456"},
    {"hex 123400 ptr", "341208"},
    {"hex 123400 ptr ofs", "341208"},  // 6 digits: ofs does nothing
    {"hex 12345678 ofs", "12345678"},  // 78 is no bank
    {"hex 1234560F ofs", "7563412"},
    {"hex 12345678 ptr", "12345678"},  // 8 digits: no offset
    {"hex FFFFFFF ptr", "FFFFFF17"},
    {"hex 0 ptr", "8"},
    {"hex 123456 ptr ofs", "123456"},
    {"1 neg hex", "FFFFFFFF"},
    {"1 neg hex dec", "-1"},
    {"255 hex", "FF"},
    {"hex FFFFFFFE dec", "-2"},
    {"hex 80000000 dec", "-2147483648"},
    {"hex 80000000 dec hex", "80000000"},
    {"hex 80000000 dec neg hex", "0"},  // out of range: cleared as by C
    {"hex 12 ms dec mr", "12"},         // recalled unchanged
    {"12 ms clr mr", "12"},
    {"ms mr", "0"},            // "MS" on 0 stores nothing, so "MR" stays disabled
    {"12 ms ms clr mr", "0"},  // MC empties the memory
    {"12 ms 3 mr 4", "124"},   // MR leaves the new-entry flag alone
};
INSTANTIATE_TEST_SUITE_P(Conversions, CalculatorTable, ::testing::ValuesIn(kConversions));

// In Dec mode the text is read as a decimal fraction and rounded half to even, so 2.5 gives 2 and
// 3.5 gives 4. In Hex mode only hex digits count, leading zeros go, and the last eight digits are
// kept. Text that does not parse leaves the display as it was, while a number out of range is an
// error.
const Case kPaste[] = {
    {"paste:42", "42"},
    {"paste:+42", "42"},
    {"paste:-17", "-17"},
    {"paste:3.5", "4"},
    {"paste:2.5", "2"},
    {"paste:-2.5", "-2"},
    {"paste:1e3", "1000"},
    {"paste:1e-999", "0"},
    {"paste:-2147483648", "-2147483648"},
    {"paste:2147483648", "Error: Overflow"},
    {"paste:1e999", "Error: Overflow"},
    {"7 paste:abc", "7"},
    {"7 paste:inf", "7"},
    {"7 paste:nan", "7"},
    {"7 paste:0x10", "7"},
    {"7 paste:+-5", "7"},
    {"7 paste:1,5", "7"},
    {"hex paste:ff", "FF"},
    {"hex paste:00001", "1"},
    {"hex paste:123456789", "23456789"},
    {"hex 7 paste:12G", "7"},
    {"hex 7 paste:-1", "7"},
    {"paste:12 + paste:30 =", "42"},
};
INSTANTIATE_TEST_SUITE_P(Paste, CalculatorTable, ::testing::ValuesIn(kPaste));

TEST(Calculator, PasteTrimsLineBreaksAndSpaces) {
  Calculator calc;
  calc.Paste(" 42\r\n");
  EXPECT_EQ(calc.Display(), "42");
  // Nothing is left after trimming, and an empty paste must not clear the display.
  calc.Paste("   ");
  EXPECT_EQ(calc.Display(), "42");
}

TEST(Calculator, EnabledKeysFollowModeAndMemory) {
  Calculator calc;
  EXPECT_FALSE(calc.Enabled(DigitKey(10)));
  EXPECT_FALSE(calc.Enabled(CalcKey::kPointer));
  EXPECT_FALSE(calc.Enabled(CalcKey::kOffset));
  EXPECT_TRUE(calc.Enabled(CalcKey::kNegate));
  EXPECT_FALSE(calc.Enabled(CalcKey::kMemoryRecall));
  calc.SetHexMode(true);
  EXPECT_TRUE(calc.Enabled(DigitKey(15)));
  EXPECT_TRUE(calc.Enabled(CalcKey::kPointer));
  EXPECT_FALSE(calc.Enabled(CalcKey::kNegate));
  // A digit other than 0 has to be entered first, since storing 0 leaves the memory empty.
  calc.Press(DigitKey(7));
  calc.Press(CalcKey::kMemoryStore);
  EXPECT_TRUE(calc.HasMemory());
  EXPECT_TRUE(calc.Enabled(CalcKey::kMemoryRecall));
}

TEST(Calculator, TypedCharactersPressTheirKeys) {
  EXPECT_EQ(CalcKeyForCharacter(U'7', false), DigitKey(7));
  EXPECT_EQ(CalcKeyForCharacter(U'C', true), DigitKey(12));
  // The second argument is the Hex mode. Outside it the letter C has no key at all; it does not
  // act as the clear key.
  EXPECT_EQ(CalcKeyForCharacter(U'C', false), std::nullopt);
  EXPECT_EQ(CalcKeyForCharacter(U'c', true), DigitKey(12));
  EXPECT_EQ(CalcKeyForCharacter(U'f', true), DigitKey(15));
  EXPECT_EQ(CalcKeyForCharacter(U'a', false), std::nullopt);
  EXPECT_EQ(CalcKeyForCharacter(U'g', true), std::nullopt);
  EXPECT_EQ(CalcKeyForCharacter(U'+', false), CalcKey::kAdd);
  EXPECT_EQ(CalcKeyForCharacter(U'-', false), CalcKey::kSubtract);
  EXPECT_EQ(CalcKeyForCharacter(U'*', false), CalcKey::kMultiply);
  EXPECT_EQ(CalcKeyForCharacter(U'/', false), CalcKey::kDivide);
  EXPECT_EQ(CalcKeyForCharacter(U'x', false), std::nullopt);
}

// Random keys, modes and pastes: never a crash, and the display holds either a
// number of at most 11 characters or an error text of at most 40.
TEST(Calculator, RandomKeysKeepTheDisplayInBounds) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 random(20261216);
  const char* pastes[] = {"-2147483648", "99999999999", "FFFFFFFFFF", "1.5", "x", "-0", "1e9"};
  for (int round = 0; round < 2000; ++round) {
    Calculator calc;
    for (int i = 0; i < 40; ++i) {
      // The three numbers past the last key stand for one mode change and two chances of a paste.
      const int pick = static_cast<int>(random() % (kCalcKeyCount + 3));
      if (pick < kCalcKeyCount) {
        // Keys are pressed whether enabled or not, so the calculator itself has to ignore the
        // disabled ones.
        calc.Press(static_cast<CalcKey>(pick));
      } else if (pick == kCalcKeyCount) {
        calc.SetHexMode(!calc.HexMode());
      } else {
        calc.Paste(pastes[random() % std::size(pastes)]);
      }
      const std::string& display = calc.Display();
      ASSERT_FALSE(display.empty());
      // The longest number is -2147483648 with 11 characters, so anything wider has to be an error
      // text.
      if (display.size() > kCalcDisplayWidth) {
        ASSERT_EQ(display.rfind("Error: ", 0), 0u) << display;
        ASSERT_LE(display.size(), kCalcErrorWidth);
      }
    }
  }
}

}  // namespace
}  // namespace korvex
