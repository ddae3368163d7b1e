// korvex-cli text: game text to bytes and back.
#include <istream>
#include <iterator>
#include <ostream>

#include "cli/subcommand_handlers.h"
#include "core/text_adjuster.h"
#include "core/text_codec.h"
#include "core/windows1252.h"

namespace korvex::cli {

namespace {

// Printed after a usage error. The same three lines open kTextHelp, so a change to the syntax has
// to be made in both.
constexpr std::string_view kUsage =
    "Usage: korvex-cli text encode [--game CODE] TEXT\n"
    "       korvex-cli text decode [--game CODE] [--japanese] BYTES...\n"
    "       korvex-cli text wrap [--limit N] [TEXT]\n";

// One list serves all three actions, as the options are parsed before the action is known. Each
// action therefore refuses the options that mean nothing to it.
constexpr OptionSpec kOptions[] = {{"game", true}, {"japanese", false}, {"limit", true}};

// Returns 2 for a bad option, limit or text and 0 once the wrapped line is printed; no wrapping
// starts before all the checks have passed.
int Wrap(const ParsedArgs& parsed, const std::vector<std::string>& words, Io& io) {
  if (parsed.Has("game") || parsed.Has("japanese")) {
    return UsageError(io, "text wrap", "--game and --japanese do not apply to wrapping", kUsage);
  }
  int limit = kDefaultTextLimit;
  if (auto it = parsed.options.find("limit"); it != parsed.options.end()) {
    const std::string& value = it->second;
    // Allowing one or two digits only keeps std::stoi from throwing on text or on a huge number.
    // Anything else becomes 0, which the range check below refuses: "34" gives 34 and passes, "5"
    // is too small, and "-5", "034" and an empty value all count as 0.
    const bool digits = !value.empty() && value.size() <= 2 &&
                        value.find_first_not_of("0123456789") == std::string::npos;
    limit = digits ? std::stoi(value) : 0;
    if (limit < kMinTextLimit || limit > kMaxTextLimit) {
      return UsageError(io, "text wrap",
                        "--limit takes a number from 10 to 40, not \"" + value + "\"", kUsage);
    }
  }
  std::string typed;
  // Checked before standard input is touched, so a forgotten pair of quotes gives an error instead
  // of a wait for input.
  if (words.size() > 1) return UsageError(io, "text wrap", "takes one TEXT (quote it)", kUsage);
  if (words.size() == 1) {
    // An empty argument still counts as the text, so standard input is read only when no TEXT was
    // given at all.
    typed = words[0];
  } else if (io.in) {
    // Reads up to the end of the input. Without a TEXT and without an input stream, typed stays
    // empty and the empty text is wrapped.
    typed.assign(std::istreambuf_iterator<char>(*io.in), std::istreambuf_iterator<char>());
    // The line end that closes the input is no empty line of the text.
    if (typed.ends_with("\r\n")) {
      // The two-character ending is tested first because it also ends in \n; the other order would
      // leave a stray \r behind. Just one line end goes, so "a\n\n" becomes "a\n".
      typed.resize(typed.size() - 2);
    } else if (typed.ends_with('\n')) {
      typed.pop_back();
    }
  }
  // Covers both sources, and has to come before FromUtf8 decodes the text.
  if (!IsValidUtf8(typed)) return UsageError(io, "text wrap", "TEXT is not UTF-8", kUsage);
  io.out << ToUtf8(WrapAndConvert(FromUtf8(typed), limit)) << '\n';
  return 0;
}

// Gives 2 for wrong usage but 1 for a character the codec cannot hold, since the command itself
// was then well formed.
int Encode(const ParsedArgs& parsed, const std::vector<std::string>& words, Io& io) {
  if (parsed.Has("limit"))
    return UsageError(io, "text encode", "--limit applies to wrap only", kUsage);
  if (parsed.Has("japanese")) {
    return UsageError(io, "text encode", "--japanese applies to decoding only", kUsage);
  }
  const auto text = TextArgument(words, "text encode", kUsage, io);
  if (!text) return 2;
  // The extra byte is for the end marker, which the \x appended on the next line adds to what
  // CountText measured.
  std::vector<std::uint8_t> buffer(CountText(*text) + 1, 0);
  const EncodeResult result = EncodeText(*text + U"\\x", buffer);
  if (!result.ok) {
    return CharacterError(io, "text encode", result.bad_character, result.bad_position,
                          "game text holds codes up to U+0153");
  }
  // Prints just the bytes EncodeText reports as written, not whatever is left of the buffer.
  io.out << FormatHexBytes(std::span(buffer).first(result.written)) << '\n';
  return 0;
}

// An empty game means that no --game was given; colours then stay as codes instead of names.
int Decode(const ParsedArgs& parsed, const std::vector<std::string>& words, const std::string& game,
           Io& io) {
  if (parsed.Has("limit"))
    return UsageError(io, "text decode", "--limit applies to wrap only", kUsage);
  const auto bytes = BytesArgument(words, "text decode", kUsage, io);
  if (!bytes) return 2;
  io.out << ToUtf8(DecodeText(*bytes, parsed.Has("japanese"), game)) << '\n';
  return 0;
}

}  // namespace

// The limits 10, 40 and 34 are typed out here, while Wrap tests against constants, so both have to
// change together.
const std::string_view kTextHelp =
    "Usage: korvex-cli text encode [--game CODE] TEXT\n"
    "       korvex-cli text decode [--game CODE] [--japanese] BYTES...\n"
    "       korvex-cli text wrap [--limit N] [TEXT]\n"
    "\n"
    "Converts between the games' text and its bytes, and wraps dialogue.\n"
    "\n"
    "  encode   prints the bytes of TEXT with the end marker \\x appended, in\n"
    "           upper-case hexadecimal separated by spaces (so they end in FF).\n"
    "           TEXT may hold escapes (\\n \\l \\p \\c \\v \\hXX \\x), bracket codes\n"
    "           ([Lv], [PK] ...) and bracket names ([player], [small], [red_fr] ...).\n"
    "           The colour names of one game are read, picked by the first of\n"
    "           \"_rs\", \"_fr\" or \"_em\" that TEXT contains.\n"
    "  decode   prints the text of BYTES up to the first FF, then a line break.\n"
    "           BYTES may be written \"FD 01 FF\" or \"FD01FF\", in one argument or more.\n"
    "  wrap     wraps TEXT (or standard input) to the message box as the Text\n"
    "           Adjuster does and prints it as one string line (\"= ...\") with \\n\n"
    "           after a box's first line, \\l after each further line and \\p\n"
    "           between boxes. Write line breaks as typed and an empty line\n"
    "           between two boxes; a long line breaks at its last space within\n"
    "           the limit, a word longer than the limit is cut.\n"
    "\n"
    "Options:\n"
    "  --game CODE   the game code of the ROM read last: AXV, AXP (Ruby, Sapphire),\n"
    "                BPR, BPG (FireRed, LeafGreen) or BPE (Emerald). Decoding writes\n"
    "                that game's colour names; without it, no ROM has been read and\n"
    "                colours stay as \\c\\h01 and the colour byte.\n"
    "  --japanese    decode with the Japanese table (a ROM whose language byte is J).\n"
    "  --limit N     the characters of a line when wrapping, 10 to 40 (34 when not\n"
    "                given).\n"
    "\n"
    "Texts are read and written as UTF-8.\n"
    "Exit status: 0 success, 1 TEXT holds a character game text cannot hold,\n"
    "2 a usage error.\n";

int RunText(const std::vector<std::string>& args, Io& io) {
  const auto parsed = ParseArgs(args, kOptions, "text", io);
  if (!parsed) {
    // ParseArgs has already written what was wrong, but without the usage lines.
    io.err << kUsage;
    return 2;
  }
  std::string game;
  if (auto it = parsed->options.find("game"); it != parsed->options.end()) {
    game = it->second;
    // Only the length is checked, whatever the action, so "--game=" is refused here too.
    if (game.size() != 3) {
      return UsageError(io, "text", "--game takes a three-character game code such as BPR", kUsage);
    }
    // Game codes in ROM headers are upper case; accept them typed either way.
    for (char& c : game) {
      // Plain ASCII arithmetic that does not depend on the locale: "bpr" becomes "BPR", and digits
      // stay as they are.
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  const auto& positional = parsed->positional;
  const std::string action = positional.empty() ? "" : positional[0];
  // Drops the action from the words: "decode FD 01" leaves FD and 01. With no positional arguments
  // the offset is 0, as begin() + 1 would run past the end.
  const std::vector<std::string> words(positional.begin() + (positional.empty() ? 0 : 1),
                                       positional.end());
  if (action == "encode") return Encode(*parsed, words, io);
  if (action == "decode") return Decode(*parsed, words, game, io);
  if (action == "wrap") return Wrap(*parsed, words, io);
  // A missing action arrives here as an empty string and ends with exit code 2, like an unknown
  // one.
  return ActionError(io, "text", action, "encode, decode or wrap", kUsage);
}

}  // namespace korvex::cli
