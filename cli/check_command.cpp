// korvex-cli check: every problem of a script, without writing anything.
#include <ostream>

#include "cli/subcommand_handlers.h"
#include "compiler/check.h"
#include "core/data_folder.h"
#include "core/windows1252.h"

namespace korvex::cli {

namespace {

constexpr std::string_view kUsage =
    "Usage: korvex-cli check [--game CODE | --rom ROM] [--header FILE]... [--data-dir DIR]\n"
    "                        [--format text|json] SCRIPT...\n";

// True marks an option whose value is read later through options.at. --header is left out because
// ParseArgsWithHeaders collects its files into a list of their own.
constexpr OptionSpec kOptions[] = {
    {"game", true}, {"rom", true}, {"data-dir", true}, {"format", true}};

// A JSON string: quotes, backslashes and control characters escaped; the text is
// UTF-8 already.
std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // Plain char may be signed, in which case a UTF-8 byte such as 0xC3 would be negative and pass
    // the "< 0x20" test below. As an unsigned value it is 195 and is copied through unchanged.
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (u < 0x20) {
          static constexpr char kDigits[] = "0123456789abcdef";
          out += "\\u00";
          out += kDigits[u >> 4];
          out += kDigits[u & 0xF];
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// Paths are bytes; shown as UTF-8 when they are, else read as Windows-1252.
std::string ShownPath(const std::string& path) {
  return IsValidUtf8(path) ? path : ToUtf8(DecodeWindows1252(path));
}

// Anything other than kError is shown as a warning, so a new severity needs its own case here to
// be told apart.
std::string_view SeverityName(Severity severity) {
  return severity == Severity::kError ? "error" : "warning";
}

// Gives one line such as "a.ivc:3:5: error: MESSAGE [E6]". Only the file name goes through
// ShownPath; the message is written as it stands.
void PrintText(const Problem& p, std::ostream& out) {
  out << ShownPath(p.file) << ':' << p.line << ':' << p.column << ": " << SeverityName(p.severity)
      << ": " << p.message << " [" << p.code << "]\n";
}

// The separator is written before the object, not after it, so no comma trails the last one. The
// caller passes first as true just for the first object of the whole array. The severity is one of
// two fixed words and is quoted by hand; the file, code and message go through JsonString.
void PrintJson(const Problem& p, bool first, std::ostream& out) {
  out << (first ? "\n  " : ",\n  ") << "{\"file\": " << JsonString(ShownPath(p.file))
      << ", \"line\": " << p.line << ", \"column\": " << p.column << ", \"length\": " << p.length
      << ", \"severity\": \"" << SeverityName(p.severity) << "\", \"code\": " << JsonString(p.code)
      << ", \"message\": " << JsonString(p.message) << '}';
}

}  // namespace

const std::string_view kCheckHelp =
    "Usage: korvex-cli check [--game CODE | --rom ROM] [--header FILE]... [--data-dir DIR]\n"
    "                        [--format text|json] SCRIPT...\n"
    "\n"
    "Checks each SCRIPT as a compile would read it, with its headers, and prints\n"
    "every problem it finds, not only the first: the errors a compile would stop\n"
    "at, and warnings about what a compile lets pass (blocks nothing points to,\n"
    "lines nothing reaches, text too wide for the message box, unknown text codes,\n"
    "a label of the wrong kind, commands the games read differently). Nothing is\n"
    "written anywhere.\n"
    "\n"
    "Options:\n"
    "  --game CODE        the game to check for when no ROM is given: AXV, AXP\n"
    "                     (Ruby, Sapphire), BPR, BPG (FireRed, LeafGreen) or BPE\n"
    "                     (Emerald); default BPR. Checked on an empty image of the\n"
    "                     game's size.\n"
    "  --rom ROM          check against this ROM (only read): its game, its size and\n"
    "                     its free space.\n"
    "  --header FILE      a header read right after std.ivh; may be given more than\n"
    "                     once.\n"
    "  --data-dir DIR     the folder holding std.ivh and the other standard headers;\n"
    "                     default as for compile.\n"
    "  --format FORMAT    text (default): one line per problem,\n"
    "                       FILE:LINE:COLUMN: error|warning: MESSAGE [CODE]\n"
    "                     json: one array of objects with file, line, column,\n"
    "                     length, severity, code and message.\n"
    "\n"
    "Errors carry the compiler's number (E6, E13, ...) or a name; warnings a short\n"
    "name (unused-block, unreachable, text-too-wide, text-too-many-lines,\n"
    "unknown-text-code, label-kind, disputed-layout, game-effect, game-nop).\n"
    "Columns count characters from 1. Scripts and headers are read as\n"
    "Windows-1252; output is UTF-8.\n"
    "Exit status: 0 no errors (warnings allowed), 1 any error or a script that\n"
    "cannot be read, 2 a usage error.\n";

// All arguments are checked before the output begins, so a usage error returns 2 with no
// half-written JSON array. The scripts are then checked one by one and their problems printed as
// they come, with the exit status gathered along the way.
int RunCheck(const std::vector<std::string>& arguments, Io& io) {
  CheckRequest request;
  const auto parsed =
      ParseArgsWithHeaders(arguments, kOptions, "check", kUsage, io, request.extra_headers);
  if (!parsed) return 2;
  if (parsed->positional.empty()) return UsageError(io, "check", "SCRIPT is needed", kUsage);
  // The lookup with at() is made only after Has(), since at() on a missing key throws.
  const std::string format = parsed->Has("format") ? parsed->options.at("format") : "text";
  if (format != "text" && format != "json")
    return UsageError(io, "check", "--format takes text or json", kUsage);

  if (parsed->Has("game")) {
    if (parsed->Has("rom"))
      return UsageError(io, "check", "--game and --rom do not go together: the ROM names its game",
                        kUsage);
    const auto game = GameArgument(parsed->options.at("game"), "check", kUsage, io);
    if (!game) return 2;
    // Without --game the request keeps the game it was constructed with.
    request.game = *game;
  }
  if (parsed->Has("rom")) {
    request.rom_path = parsed->options.at("rom");
    // An empty value is refused here, before the path reaches FinishInterruptedSave or a check.
    if (request.rom_path.empty()) return UsageError(io, "check", "--rom needs a ROM", kUsage);
    // Runs once, ahead of the loop, so it is done before the first Check is given this ROM.
    FinishInterruptedSave(request.rom_path, io);
  }
  request.program_folder =
      parsed->Has("data-dir") ? parsed->options.at("data-dir") : DataFolder(RunningProgramFolder());

  const bool json = format == "json";
  bool any_error = false;
  // Lives outside the loop because the problems of all scripts share one JSON array; resetting it
  // for each script would drop the comma between two scripts' objects.
  bool first = true;
  if (json) io.out << '[';
  for (const std::string& script : parsed->positional) {
    // The same request serves each script and only its path changes, so the game, ROM, headers and
    // data folder stay equal for the whole run.
    request.script_path = script;
    const CheckResult result = Check(request);
    // A failure goes to standard error, which keeps the JSON on standard output well formed. It
    // counts as an error for the exit status, but the remaining scripts are still checked.
    if (!result.failure.empty()) {
      io.err << "korvex-cli: check: " << result.failure << '\n';
      any_error = true;
      continue;
    }
    for (const Problem& problem : result.problems) {
      // Once set, this stays set: a warning, or a later script without errors, cannot bring the
      // exit status back to 0.
      any_error = any_error || problem.severity == Severity::kError;
      if (json) {
        PrintJson(problem, first, io.out);
      } else {
        PrintText(problem, io.out);
      }
      // Cleared only when a problem has been printed, so scripts without problems at the start of
      // the list do not cause a leading comma.
      first = false;
    }
  }
  // With nothing printed the output is "[]" on one line. Otherwise the last object has no line
  // break after it yet, so one is written before the bracket.
  if (json) io.out << (first ? "]\n" : "\n]\n");
  return any_error ? 1 : 0;
}

}  // namespace korvex::cli
