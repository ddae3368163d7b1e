// korvex-cli compile: scripts into a ROM, as the editor and the batch compiler do.
#include <ostream>

#include "cli/subcommand_handlers.h"
#include "compiler/compiler.h"
#include "core/data_folder.h"
#include "core/windows1252.h"

namespace korvex::cli {

namespace {

constexpr std::string_view kUsage =
    "Usage: korvex-cli compile [--no-log] [--data-dir DIR] [--header FILE]... ROM SCRIPT...\n"
    "       korvex-cli compile --debug [--no-log] [--data-dir DIR] [--header FILE]... SCRIPT...\n";

// False marks a plain switch, read only through Has; --data-dir takes a value. --header is
// gathered separately by ParseArgsWithHeaders.
constexpr OptionSpec kOptions[] = {{"no-log", false}, {"debug", false}, {"data-dir", true}};

// The compiler's messages and logs are treated as Windows-1252 bytes, so they are decoded and
// written again as UTF-8 before printing.
std::string ToTerminal(const std::string& bytes) {
  return ToUtf8(DecodeWindows1252(bytes));
}

}  // namespace

const std::string_view kCompileHelp =
    "Usage: korvex-cli compile [--no-log] [--data-dir DIR] [--header FILE]... ROM SCRIPT...\n"
    "       korvex-cli compile --debug [--no-log] [--data-dir DIR] [--header FILE]... SCRIPT...\n"
    "\n"
    "Compiles each SCRIPT into ROM, in order. With more than one script a failing\n"
    "script is reported and the next one still compiles, and the blocks placed by\n"
    "one script are what a #clean in the next erases. The ROM file changes only\n"
    "for scripts that compile.\n"
    "\n"
    "Options:\n"
    "  --debug            a trial compile into an empty 16 MiB image in memory;\n"
    "                     nothing is written anywhere. Takes no ROM.\n"
    "  --no-log           print, for each compile, only the offset of its first\n"
    "                     dynamic block (the one the editor copies), if any.\n"
    "  --data-dir DIR     the folder holding std.ivh, stditems.ivh, stdpoke.ivh and\n"
    "                     stdattacks.ivh; default: the folder of korvex-cli, or\n"
    "                     ../share/korvex beside it when std.ivh is only there.\n"
    "  --header FILE      a header read by every compile right after std.ivh;\n"
    "                     may be given more than once.\n"
    "\n"
    "Each successful compile prints its log (UTF-8, CR LF inside, a line break\n"
    "after it); each failure prints its message to standard error. Scripts and\n"
    "headers are read as Windows-1252.\n"
    "Exit status: 0 every script compiled, 1 any failed, 2 a usage error.\n";

// Builds one request from the options, then compiles the scripts in the order given, changing only
// the script path between them. A failing script does not stop the loop; it only makes the final
// status 1.
int RunCompile(const std::vector<std::string>& arguments, Io& io) {
  std::vector<std::string> headers;
  const auto parsed = ParseArgsWithHeaders(arguments, kOptions, "compile", kUsage, io, headers);
  if (!parsed) return 2;
  const bool debug = parsed->Has("debug");
  const std::vector<std::string>& positional = parsed->positional;
  // Index of the first script among the positional words: with --debug there is no ROM, so scripts
  // start at 0, otherwise at 1. The test below therefore also catches a ROM given alone, as 1 <=
  // 1.
  const std::size_t first_script = debug ? 0 : 1;
  if (positional.size() <= first_script) {
    return UsageError(io, "compile", debug ? "SCRIPT is needed" : "ROM and SCRIPT are needed",
                      kUsage);
  }

  CompileRequest request;
  request.debug = debug;
  // A trial compile leaves rom_path unset and skips FinishInterruptedSave, as its first positional
  // word is a script.
  if (!debug) {
    request.rom_path = positional[0];
    FinishInterruptedSave(request.rom_path, io);
  }
  request.log_enabled = !parsed->Has("no-log");
  request.program_folder =
      parsed->Has("data-dir") ? parsed->options.at("data-dir") : DataFolder(RunningProgramFolder());
  request.extra_headers = headers;
  // True for two scripts or more: ROM, a and b give 3 - 1 = 2. The unsigned subtraction cannot
  // wrap, because the count was checked above to exceed first_script.
  request.batch = positional.size() - first_script > 1;

  // One state is shared by all compiles of the run. It carries what one script placed over to the
  // next, which a #clean there relies on; a fresh state inside the loop would lose it.
  CompilerState state;
  bool all_compiled = true;
  for (std::size_t i = first_script; i < positional.size(); ++i) {
    request.script_path = positional[i];
    const CompileResult result = Compile(request, state);
    if (!result.success) {
      all_compiled = false;
      const std::string message = ToTerminal(result.message);
      io.err << message;
      // Adds a line break only where the message lacks one, so messages neither run together nor
      // get blank lines between them. Testing for empty first matters, as back() on an empty
      // string is undefined.
      if (message.empty() || message.back() != '\n') io.err << '\n';
      continue;
    }
    if (request.log_enabled) {
      io.out << ToTerminal(result.log) << '\n';
    } else if (!result.clipboard_text.empty()) {
      io.out << result.clipboard_text << '\n';
    }
  }
  return all_compiled ? 0 : 1;
}

}  // namespace korvex::cli
