// korvex-cli decompile: a script from a ROM as the editor would show or save it.
#include <filesystem>
#include <fstream>
#include <ostream>

#include "cli/subcommand_handlers.h"
#include "core/data_folder.h"
#include "core/text_codec.h"
#include "core/windows1252.h"
#include "decompiler/decompiler.h"
#include "decompiler/pret_export.h"

namespace korvex::cli {

namespace {

constexpr std::string_view kUsage =
    "Usage: korvex-cli decompile [--mode strict|normal|enhanced] [--comments none|'|;|//]\n"
    "                            [--refactor] [--dynamic HEX] [--level-script]\n"
    "                            [--data-dir DIR] [--output FILE] ROM OFFSET\n"
    "       korvex-cli decompile --format pret [--game CODE] [--output FILE] ROM OFFSET\n";

constexpr OptionSpec kOptions[] = {{"mode", true},    {"comments", true},      {"refactor", false},
                                   {"dynamic", true}, {"level-script", false}, {"data-dir", true},
                                   {"output", true},  {"format", true},        {"game", true}};

// Writes beside the target and renames, so a failed write never leaves half a file.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* error) {
  const std::filesystem::path target(path);
  std::filesystem::path temporary = target;
  // Appends to the file name instead of adding a path component: out.ivc becomes
  // out.ivc.korvex-tmp in the same folder. Staying in that folder keeps the rename within one file
  // system, where it can replace the target in one step.
  temporary += ".korvex-tmp";
  {
    // The inner block closes the stream before the rename, which Windows would refuse on a file
    // still open. Binary mode keeps the line breaks as the caller built them.
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Without the flush, bytes could still sit in the stream's buffer and a full disk would show
    // only at close, after the test. The same test also catches a file that could not be opened.
    file.flush();
    if (!file) {
      *error = "cannot write " + temporary.string();
      // The overload taking an error code does not throw, and its result is dropped so that the
      // write error stays the one reported.
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code rename_error;
  std::filesystem::rename(temporary, target, rename_error);
  if (rename_error) {
    *error = "cannot replace " + path + ": " + rename_error.message();
    // Reuses rename_error for the cleanup, which overwrites it; the message above has to be built
    // first.
    std::filesystem::remove(temporary, rename_error);
    return false;
  }
  return true;
}

// OFFSET of the command line, or nothing after a usage error.
std::optional<std::uint32_t> OffsetArgument(const std::string& text, Io& io) {
  // This is a view into the caller's text, which must outlive it. Digits are checked before the
  // conversion because stoul throws when it finds none and silently stops at the first bad
  // character.
  const std::string_view offset_text = WithoutHexPrefix(text);
  if (!IsHexNumber(offset_text)) {
    UsageError(io, "decompile", "OFFSET must be a hexadecimal number", kUsage);
    return std::nullopt;
  }
  const auto offset = static_cast<std::uint32_t>(std::stoul(std::string(offset_text), nullptr, 16));
  // The status UsageError returns is not used here; the empty result tells the caller to return 2.
  if (offset == 0) {
    UsageError(io, "decompile", "OFFSET 0 holds no script to decompile", kUsage);
    return std::nullopt;
  }
  return offset;
}

// The export to the decompilation projects' assembly, which has options of its own.
int RunPretExport(const ParsedArgs& parsed, Io& io) {
  // The option's name is put into the message, so the user sees which one to drop. The first match
  // in this order is reported, even if several were given.
  for (const char* ivrel_only : {"mode", "comments", "refactor", "dynamic", "level-script"}) {
    if (parsed.Has(ivrel_only)) {
      return UsageError(io, "decompile",
                        "--" + std::string(ivrel_only) + " does not go with --format pret", kUsage);
    }
  }
  const std::optional<std::uint32_t> offset = OffsetArgument(parsed.positional[1], io);
  if (!offset) return 2;
  // Stays empty without --game, which leaves the choice of game to the export.
  std::optional<pret::Game> game;
  if (parsed.Has("game")) {
    const auto code = GameArgument(parsed.options.at("game"), "decompile", kUsage, io);
    if (!code) return 2;
    game = pret::GameOfCode(*code);
  }
  const PretExportResult result = ExportPretFile(parsed.positional[0], *offset, game);
  if (!result.ok) {
    io.err << result.message << '\n';
    return 1;
  }
  if (!parsed.Has("output")) {
    // Printed exactly as exported, without the extra line break that the ivrel output gets.
    io.out << result.text;
    return 0;
  }
  std::string error;
  // The exported text is written byte for byte; unlike script text it is not converted to
  // Windows-1252.
  if (!WriteFileAtomically(parsed.options.at("output"), result.text, &error)) {
    io.err << "korvex-cli: decompile: " << error << '\n';
    return 1;
  }
  return 0;
}

}  // namespace

const std::string_view kDecompileHelp =
    "Usage: korvex-cli decompile [--mode strict|normal|enhanced] [--comments none|'|;|//]\n"
    "                            [--refactor] [--dynamic HEX] [--level-script]\n"
    "                            [--data-dir DIR] [--output FILE] ROM OFFSET\n"
    "       korvex-cli decompile --format pret [--game CODE] [--output FILE] ROM OFFSET\n"
    "\n"
    "Decompiles the script at OFFSET of ROM, with the scripts, texts, braille,\n"
    "movement lists and marts it reaches, into script text that compiles again.\n"
    "OFFSET is hexadecimal, with or without \"0x\".\n"
    "\n"
    "Options (the defaults are those of a fresh settings file):\n"
    "  --mode MODE        strict: every value as a number; normal (default): the\n"
    "                     names of std.ivh; enhanced: item, species, attack and\n"
    "                     decoration names of the header files as well.\n"
    "  --comments CHARS   the characters that start comments: ' (default), ; or //;\n"
    "                     none writes no comments.\n"
    "  --refactor         labels in place of offsets and pointers.\n"
    "  --dynamic HEX      with --refactor, a \"#dynamic 0xHEX\" line at the top.\n"
    "  --level-script     read the first script as a level-script header.\n"
    "  --data-dir DIR     the folder holding std.ivh, stditems.ivh, stdpoke.ivh and\n"
    "                     stdattacks.ivh; default: the folder of korvex-cli, or\n"
    "                     ../share/korvex beside it when std.ivh is only there.\n"
    "  --output FILE      write the text to FILE as a script file (Windows-1252)\n"
    "                     instead of printing it.\n"
    "  --format FORMAT    ivrel (default): this program's script text; pret: the\n"
    "                     decompilation projects' event script assembly, with\n"
    "                     their macros, labels and charmap (UTF-8, LF line\n"
    "                     breaks), which their tools build into the same bytes.\n"
    "                     What their macros cannot write is written as raw bytes\n"
    "                     with a comment. --mode, --comments, --refactor,\n"
    "                     --dynamic and --level-script do not go with it.\n"
    "  --game CODE        with --format pret, the game whose macros to write\n"
    "                     (AXV, AXP, BPR, BPG or BPE); default: the ROM's own.\n"
    "\n"
    "The text is printed as UTF-8 with CR LF line breaks, its last line ended by\n"
    "a line break as well. An OFFSET at or past the end of ROM is error 63.\n"
    "Exit status: 0 success, 1 the decompile or the output failed, 2 a usage error.\n";

int RunDecompile(const std::vector<std::string>& args, Io& io) {
  const auto parsed = ParseArgs(args, kOptions, "decompile", io);
  if (!parsed) {
    io.err << kUsage;
    return 2;
  }
  if (parsed->positional.size() != 2) {
    return UsageError(io, "decompile",
                      parsed->positional.size() < 2 ? "ROM and OFFSET are needed"
                                                    : "takes one ROM and one OFFSET",
                      kUsage);
  }
  const std::string format = parsed->Has("format") ? parsed->options.at("format") : "ivrel";
  // Leaves before any ivrel option is looked at; RunPretExport does its own checks and returns the
  // final status.
  if (format == "pret") return RunPretExport(*parsed, io);
  if (format != "ivrel") return UsageError(io, "decompile", "--format takes ivrel or pret", kUsage);
  if (parsed->Has("game")) {
    return UsageError(io, "decompile", "--game goes with --format pret only", kUsage);
  }
  DecompileRequest request;
  const std::optional<std::uint32_t> offset = OffsetArgument(parsed->positional[1], io);
  if (!offset) return 2;
  request.offset = *offset;

  // A reference, so the settings below land in the request itself. An option that is not given
  // leaves the default already in place, except refactoring, which is always set from its switch.
  DecompileOptions& options = request.options;
  if (parsed->Has("mode")) {
    const std::string& mode = parsed->options.at("mode");
    if (mode == "strict") {
      options.mode = DecompileMode::kStrict;
    } else if (mode == "normal") {
      options.mode = DecompileMode::kNormal;
    } else if (mode == "enhanced") {
      options.mode = DecompileMode::kEnhanced;
    } else {
      return UsageError(io, "decompile", "--mode takes strict, normal or enhanced", kUsage);
    }
  }
  if (parsed->Has("comments")) {
    const std::string& comments = parsed->options.at("comments");
    if (comments == "none") {
      // "none" turns comments off and leaves comment_chars as it was; the other accepted values
      // change only the characters.
      options.comments = false;
    } else if (comments == "'" || comments == ";" || comments == "//") {
      options.comment_chars = comments;
    } else {
      return UsageError(io, "decompile", "--comments takes none, ', ; or //", kUsage);
    }
  }
  options.refactoring = parsed->Has("refactor");
  if (parsed->Has("dynamic")) {
    const std::string_view dynamic = WithoutHexPrefix(parsed->options.at("dynamic"));
    // The limit applies after the prefix is removed, so 0x0800000 passes with seven digits and
    // 0x08000000 fails with eight.
    if (!IsHexNumber(dynamic) || dynamic.size() > 7) {
      return UsageError(io, "decompile", "--dynamic takes up to 7 hexadecimal digits", kUsage);
    }
    // Kept as text, not as a number, so leading zeros and letter case survive. The copy is needed
    // because the view only points into the parsed options.
    options.dynamic_offset = std::string(dynamic);
  }
  request.level_script = parsed->Has("level-script");
  request.program_folder =
      parsed->Has("data-dir") ? parsed->options.at("data-dir") : DataFolder(RunningProgramFolder());

  // Comes after the last usage check and before the ROM is read, so a mistyped option returns
  // before this call.
  FinishInterruptedSave(parsed->positional[0], io);
  DecompilerState state;
  const DecompileResult result = DecompileFile(parsed->positional[0], request, state);
  if (!result.ok()) {
    io.err << result.message << '\n';
    return 1;
  }
  if (!parsed->Has("output")) {
    // A terminal prompt must not start on the text's last line; the file
    // written with --output keeps the text exactly as the editor would.
    io.out << result.text << "\r\n";
    return 0;
  }
  // Decoded game text holds only characters Windows-1252 has, but say so if not.
  std::size_t bad_index = 0;
  // The whole text is converted before the output file is touched, so one character that does not
  // fit leaves an existing file as it was. A replacement character would instead change the script
  // without notice.
  const std::optional<std::string> bytes = EncodeWindows1252(FromUtf8(result.text), &bad_index);
  if (!bytes) {
    io.err << "korvex-cli: decompile: the text holds a character Windows-1252 cannot hold"
           << " (at character " << bad_index + 1 << "); nothing was written\n";
    return 1;
  }
  std::string error;
  // Writes the converted bytes with no line break added, and reports a failure with the reason the
  // helper left in error.
  if (!WriteFileAtomically(parsed->options.at("output"), *bytes, &error)) {
    io.err << "korvex-cli: decompile: " << error << '\n';
    return 1;
  }
  return 0;
}

}  // namespace korvex::cli
