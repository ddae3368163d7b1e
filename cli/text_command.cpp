// korvex-cli text: game text to bytes and back.
#include <ostream>

#include "cli/subcommand.h"
#include "core/text_codec.h"
#include "core/windows1252.h"

namespace korvex::cli {

namespace {

constexpr std::string_view kUsage =
    "Usage: korvex-cli text encode [--game CODE] TEXT\n"
    "       korvex-cli text decode [--game CODE] [--japanese] BYTES...\n";

constexpr std::string_view kHelp =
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

constexpr OptionSpec kOptions[] = {{"game", true}, {"japanese", false}};

int Encode(const ParsedArgs& parsed, Io& io) {
  const auto& words = parsed.positional;
  if (parsed.Has("japanese")) {
    return UsageError(io, "text encode", "--japanese applies to decoding only", kUsage);
  }
  if (words.size() != 2) {
    return UsageError(io, "text encode",
                      words.size() < 2 ? "TEXT is missing" : "takes one TEXT (quote it)", kUsage);
  }
  if (!IsValidUtf8(words[1])) return UsageError(io, "text encode", "TEXT is not UTF-8", kUsage);
  const std::u32string text = FromUtf8(words[1]);
  std::vector<std::uint8_t> buffer(CountText(text) + 1, 0);
  const EncodeResult result = EncodeText(text + U"\\x", buffer);
  if (!result.ok) {
    return CharacterError(io, "text encode", result.bad_character, result.bad_position,
                          "game text holds codes up to U+0153");
  }
  io.out << FormatHexBytes(std::span(buffer).first(result.written)) << '\n';
  return 0;
}

int Decode(const ParsedArgs& parsed, Io& io, const std::string& game) {
  const std::vector<std::string> words(parsed.positional.begin() + 1, parsed.positional.end());
  if (words.empty()) return UsageError(io, "text decode", "BYTES are missing", kUsage);
  std::string error;
  const auto bytes = ParseHexBytes(words, &error);
  if (!bytes) return UsageError(io, "text decode", error, kUsage);
  io.out << ToUtf8(DecodeText(*bytes, parsed.Has("japanese"), game)) << '\n';
  return 0;
}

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
  const std::string action = parsed->positional.empty() ? "" : parsed->positional[0];
  if (action == "encode") return Encode(*parsed, io);
  if (action == "decode") return Decode(*parsed, io, game);
  return UsageError(io, "text",
                    action.empty() ? "encode or decode is missing"
                                   : "unknown action '" + action + "' (encode or decode)",
                    kUsage);
}

const SubcommandRegistrar kRegistrar({
    "text",
    "encode game text into bytes, or decode bytes into game text",
    std::string(kHelp),
    RunText,
});

}  // namespace

}  // namespace korvex::cli
