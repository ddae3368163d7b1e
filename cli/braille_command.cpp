// korvex-cli braille: braille text to bytes and back.
#include <ostream>

#include "cli/subcommand_handlers.h"
#include "core/text_codec.h"
#include "core/windows1252.h"

namespace korvex::cli {

namespace {

constexpr std::string_view kUsage =
    "Usage: korvex-cli braille encode TEXT\n"
    "       korvex-cli braille decode BYTES...\n";

// The result is the exit status. TextArgument is handed kUsage and io, so when it yields nothing
// this function returns 2 without a message of its own.
int Encode(const std::vector<std::string>& words, Io& io) {
  const auto text = TextArgument(words, "braille encode", kUsage, io);
  if (!text) return 2;
  // The compiler upper-cases a #braille text before it counts and encodes it.
  const std::u32string upper = UpperCaseText(*text);
  // The count is taken before \X is appended, so the one extra byte is room for the end marker.
  // For "ab" the upper-cased text has two cells, the buffer gets three bytes, and the third holds
  // the marker's FF.
  std::vector<std::uint8_t> buffer(CountBraille(upper) + 1, 0);
  // The marker goes after the text, so it cannot shift the position reported for a bad character.
  // That position refers to the upper-cased text.
  const EncodeResult result = EncodeBraille(upper + U"\\X", buffer);
  if (!result.ok) {
    return CharacterError(io, "braille encode", result.bad_character, result.bad_position,
                          "braille holds codes up to U+00FF");
  }
  // Only the bytes the encoder reports as written are printed; zeros left over at the end of the
  // buffer would otherwise look like empty cells.
  io.out << FormatHexBytes(std::span(buffer).first(result.written)) << '\n';
  return 0;
}

int Decode(const std::vector<std::string>& words, Io& io) {
  const auto bytes = BytesArgument(words, "braille decode", kUsage, io);
  if (!bytes) return 2;
  io.out << ToUtf8(DecodeBraille(*bytes)) << '\n';
  return 0;
}

}  // namespace

const std::string_view kBrailleHelp =
    "Usage: korvex-cli braille encode TEXT\n"
    "       korvex-cli braille decode BYTES...\n"
    "\n"
    "Converts between braille text and its bytes (one six-dot cell a byte).\n"
    "\n"
    "  encode   upper-cases TEXT, as the compiler does with #braille, and prints its\n"
    "           bytes with the end marker \\X appended, in upper-case hexadecimal\n"
    "           separated by spaces (so they end in FF). Letters, the space, \",\"\n"
    "           and \".\" have cells; \\N is a line break and \\HXX the byte XX;\n"
    "           any other character is the empty cell 00.\n"
    "  decode   prints the text of BYTES up to the first FF, then a line break.\n"
    "           BYTES may be written \"0D 09 FF\" or \"0D09FF\", in one argument or more.\n"
    "\n"
    "Texts are read and written as UTF-8.\n"
    "Exit status: 0 success, 1 TEXT holds a character above U+00FF (after\n"
    "upper-casing), 2 a usage error.\n";

// The first positional word picks the action and the rest are passed on as its words. ParseArgs is
// not given the usage text, so it is printed here when parsing fails.
int RunBraille(const std::vector<std::string>& args, Io& io) {
  const auto parsed = ParseArgs(args, {}, "braille", io);
  if (!parsed) {
    io.err << kUsage;
    return 2;
  }
  const auto& positional = parsed->positional;
  const std::string action = positional.empty() ? "" : positional[0];
  // With no positional words the range starts at begin() + 0, because begin() + 1 would lie past
  // the end. The action is then empty, matches neither name and ends in ActionError.
  const std::vector<std::string> words(positional.begin() + (positional.empty() ? 0 : 1),
                                       positional.end());
  if (action == "encode") return Encode(words, io);
  if (action == "decode") return Decode(words, io);
  return ActionError(io, "braille", action, "encode or decode", kUsage);
}

}  // namespace korvex::cli
