// korvex-cli text: game text to bytes and back.
#include <ostream>

#include "cli/subcommand_handlers.h"
#include "core/text_codec.h"
#include "core/windows1252.h"

namespace korvex::cli {

namespace {

constexpr std::string_view kUsage =
    "Usage: korvex-cli text encode [--game CODE] TEXT\n"
    "       korvex-cli text decode [--game CODE] [--japanese] BYTES...\n";

constexpr OptionSpec kOptions[] = {{"game", true}, {"japanese", false}};

int Encode(const ParsedArgs& parsed, const std::vector<std::string>& words, Io& io) {
  if (parsed.Has("japanese")) {
    return UsageError(io, "text encode", "--japanese applies to decoding only", kUsage);
  }
  const auto text = TextArgument(words, "text encode", kUsage, io);
  if (!text) return 2;
  std::vector<std::uint8_t> buffer(CountText(*text) + 1, 0);
  const EncodeResult result = EncodeText(*text + U"\\x", buffer);
  if (!result.ok) {
    return CharacterError(io, "text encode", result.bad_character, result.bad_position,
                          "game text holds codes up to U+0153");
  }
  io.out << FormatHexBytes(std::span(buffer).first(result.written)) << '\n';
  return 0;
}

int Decode(const ParsedArgs& parsed, const std::vector<std::string>& words, const std::string& game,
           Io& io) {
  const auto bytes = BytesArgument(words, "text decode", kUsage, io);
  if (!bytes) return 2;
  io.out << ToUtf8(DecodeText(*bytes, parsed.Has("japanese"), game)) << '\n';
  return 0;
}

}  // namespace

const std::string_view kTextHelp =
    "Usage: korvex-cli text encode [--game CODE] TEXT\n"
    "       korvex-cli text decode [--game CODE] [--japanese] BYTES...\n"
    "\n"
    "Converts between the games' text and its bytes.\n"
    "\n"
    "  encode   prints the bytes of TEXT with the end marker \\x appended, in\n"
    "           upper-case hexadecimal separated by spaces (so they end in FF).\n"
    "           TEXT may hold escapes (\\n \\l \\p \\c \\v \\hXX \\x), bracket codes\n"
    "           ([Lv], [PK] ...) and bracket names ([player], [small], [red_fr] ...).\n"
    "           The colour names of one game are read, picked by the first of\n"
    "           \"_rs\", \"_fr\" or \"_em\" that TEXT contains.\n"
    "  decode   prints the text of BYTES up to the first FF, then a line break.\n"
    "           BYTES may be written \"FD 01 FF\" or \"FD01FF\", in one argument or more.\n"
    "\n"
    "Options:\n"
    "  --game CODE   the game code of the ROM read last: AXV, AXP (Ruby, Sapphire),\n"
    "                BPR, BPG (FireRed, LeafGreen) or BPE (Emerald). Decoding writes\n"
    "                that game's colour names; without it, no ROM has been read and\n"
    "                colours stay as \\c\\h01 and the colour byte.\n"
    "  --japanese    decode with the Japanese table (a ROM whose language byte is J).\n"
    "\n"
    "Texts are read and written as UTF-8.\n"
    "Exit status: 0 success, 1 TEXT holds a character game text cannot hold,\n"
    "2 a usage error.\n";

int RunText(const std::vector<std::string>& args, Io& io) {
  const auto parsed = ParseArgs(args, kOptions, "text", io);
  if (!parsed) {
    io.err << kUsage;
    return 2;
  }
  std::string game;
  if (auto it = parsed->options.find("game"); it != parsed->options.end()) {
    game = it->second;
    if (game.size() != 3) {
      return UsageError(io, "text", "--game takes a three-character game code such as BPR", kUsage);
    }
    // Game codes in ROM headers are upper case; accept them typed either way.
    for (char& c : game) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  const auto& positional = parsed->positional;
  const std::string action = positional.empty() ? "" : positional[0];
  const std::vector<std::string> words(positional.begin() + (positional.empty() ? 0 : 1),
                                       positional.end());
  if (action == "encode") return Encode(*parsed, words, io);
  if (action == "decode") return Decode(*parsed, words, game, io);
  return ActionError(io, "text", action, "encode or decode", kUsage);
}

}  // namespace korvex::cli
