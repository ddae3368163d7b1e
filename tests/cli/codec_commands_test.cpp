// korvex-cli text and braille, run as a real process.
#include <gtest/gtest.h>

#include "support/run_program.h"

namespace korvex {
namespace {

using testing::RunProgram;

// The arguments after the program's name, and the complete stdout with its final newline.
struct Case {
  std::vector<std::string> args;
  std::string out;
};

// For calls that must succeed with nothing on stderr. EXPECT lets the loop go on after a failure,
// and the printed arguments tell which row it was.
void ExpectOutputs(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const auto result = RunProgram(KORVEX_CLI, c.args);
    const std::string call = ::testing::PrintToString(c.args);
    EXPECT_EQ(result.exit_code, 0) << call << '\n' << result.err;
    EXPECT_EQ(result.out, c.out) << call;
    EXPECT_EQ(result.err, "") << call;
  }
}

// Without a game, [red_rs] is a code but [red_fr] is spelled out letter by letter, its brackets
// and underscore becoming 00. After "--" an argument like "--x" is text; "-5" needs no such
// marker.
TEST(CliText, EncodePrintsTheBytesWithTheEndMarker) {
  ExpectOutputs({
      {{"text", "encode", "Hello[player]!"}, "C2 D9 E0 E0 E3 FD 01 AB FF\n"},
      {{"text", "encode", ""}, "FF\n"},
      {{"text", "encode", "é\\nŒ"}, "1B FE 10 FF\n"},
      {{"text", "encode", "[red_rs][red_fr]"}, "FC 01 02 00 E6 D9 D8 00 DA E6 00 FF\n"},
      {{"text", "encode", "--game", "BPE", "[limegreen2_em]"}, "FC 01 0D FF\n"},
      {{"text", "encode", "ab\\xcd"}, "D5 D6 FF\n"},
      {{"text", "encode", "--", "--x"}, "AE AE EC FF\n"},
      {{"text", "encode", "-5"}, "AE A6 FF\n"},
  });
}

// Positions count characters from 1, so the opening quote after "Hi " is at 4.
TEST(CliText, EncodeNamesACharacterItCannotHold) {
  const auto result = RunProgram(KORVEX_CLI, {"text", "encode", "Hi “you”"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("\"“\" (U+201C) at position 4"), std::string::npos) << result.err;
}

// Digits may be joined, spaced or spread over arguments, and the FF may be absent. The colour code
// FC 01 0A stays raw until a game is named, and its name then depends on that game.
TEST(CliText, DecodePrintsTheTextAndALineBreak) {
  ExpectOutputs({
      {{"text", "decode", "C2 D9 E0 E0 E3 FF"}, "Hello\n"},
      {{"text", "decode", "C2D9E0E0E3FF"}, "Hello\n"},
      {{"text", "decode", "C2D9", "E0 E0", " E3 "}, "Hello\n"},
      {{"text", "decode", "fd01ff"}, "[player]\n"},
      {{"text", "decode", ""}, "\n"},
      {{"text", "decode", "FC 01 0A"}, "\\c\\h01\\h0A\n"},
      {{"text", "decode", "--game", "AXV", "FC 01 0A"}, "[black2_rs]\n"},
      {{"text", "decode", "--game=bpr", "FC 01 0A"}, "[white3_fr]\n"},
      {{"text", "decode", "--japanese", "06 56 1B A1 BB"}, "kaKAhi0A\n"},
      {{"text", "decode", "0A 34 B1"}, "\\h0A[Lv][\"]\n"},
  });
}

// Characters without a braille cell, here '!' and '?', become 00. In decoding, the unknown 3F is
// kept as \h3F, and the 03 after FF is ignored.
TEST(CliBraille, EncodeUpperCasesAndDecodeStopsAtTheEnd) {
  ExpectOutputs({
      {{"braille", "encode", "hello."}, "0D 09 15 15 19 2C FF\n"},
      {{"braille", "encode", "a\\nb"}, "01 FE 05 FF\n"},
      {{"braille", "encode", "1!?"}, "00 00 00 FF\n"},
      {{"braille", "decode", "01 3F FE 05 FF 03"}, "A\\h3F\\nB\n"},
      {{"braille", "decode", "0D0915"}, "HEL\n"},
  });
  // The input holds œ, U+0153, but the error names U+0152, because upper-casing comes before the
  // lookup.
  const auto result = RunProgram(KORVEX_CLI, {"braille", "encode", "aœ"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("(U+0152) at position 2"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace korvex
