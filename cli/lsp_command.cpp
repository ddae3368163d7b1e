// korvex-cli lsp: the language server, speaking over standard input and output.
#include <filesystem>
#include <iostream>

#include "cli/lsp/language_server.h"
#include "cli/subcommand_handlers.h"
#include "core/data_folder.h"

namespace korvex::cli {

namespace {

constexpr std::string_view kUsage =
    "Usage: korvex-cli lsp [--data-dir DIR] [--game CODE] [--rom ROM] [--header FILE]...\n";

// --header is absent because ParseArgsWithHeaders takes it out before these options are matched.
// "stdio" has to be listed so that ParseArgs does not refuse it as unknown, though RunLsp never
// looks at it.
constexpr OptionSpec kOptions[] = {
    {"data-dir", true}, {"game", true}, {"rom", true}, {"stdio", false}};

// Resolves path against the current directory of this process. The file need not exist, since
// std::filesystem::absolute does not look for it. When the path cannot be resolved, the text is
// returned as given, so the server still gets a path to report on.
std::string Absolute(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.string();
}

}  // namespace

const std::string_view kLspHelp =
    "Usage: korvex-cli lsp [--data-dir DIR] [--game CODE] [--rom ROM] [--header FILE]...\n"
    "\n"
    "Runs a Language Server Protocol server on standard input and output, for\n"
    "editors such as VS Code, Neovim and Kate. It checks each open script as it\n"
    "changes and reports its problems, completes commands, directives, labels\n"
    "and defines, shows a command's reference on hover, goes to the definition\n"
    "of labels and defines (also in header files), and lists the #org blocks and\n"
    "labels of a script. Documents are UTF-8 on the wire and Windows-1252 to the\n"
    "compiler; a character Windows-1252 lacks is reported where it stands.\n"
    "\n"
    "Options (the client's initializationOptions \"dataDir\", \"game\", \"rom\" and\n"
    "\"headers\" override them; relative paths there are from the workspace root):\n"
    "  --data-dir DIR     the folder holding std.ivh and the other standard\n"
    "                     headers; default as for compile.\n"
    "  --game CODE        the game scripts are checked for without a ROM: AXV, AXP,\n"
    "                     BPR, BPG or BPE; default BPR.\n"
    "  --rom ROM          a ROM the scripts are checked against; only read.\n"
    "  --header FILE      a header every check reads right after std.ivh; may be\n"
    "                     given more than once.\n"
    "  --stdio            accepted and ignored: standard input and output is the\n"
    "                     only transport.\n"
    "\n"
    "Messages about broken input go to standard error.\n"
    "Exit status: 0 after the client's shutdown and exit, 1 when the input ends,\n"
    "cannot be read in step any more, or the exit comes without a shutdown, 2 a\n"
    "usage error.\n";

// Turns the command line into lsp::ServerOptions and then gives control to the server, whose
// result becomes the exit status. Problems found before that are usage errors with status 2.
int RunLsp(const std::vector<std::string>& arguments, Io& io) {
  std::vector<std::string> headers;
  // The headers come back absolute and in the order given. On failure the message and the usage
  // are already printed, so only the status is left to return.
  const auto parsed = ParseArgsWithHeaders(arguments, kOptions, "lsp", kUsage, io, headers);
  if (!parsed) return 2;
  if (!parsed->positional.empty())
    return UsageError(io, "lsp", "unexpected argument '" + parsed->positional[0] + "'", kUsage);
  // io.in is a pointer and may be null; it is dereferenced below, so this check has to stay ahead
  // of that call.
  if (io.in == nullptr) return UsageError(io, "lsp", "no standard input", kUsage);

  lsp::ServerOptions options;
  options.program_folder = parsed->Has("data-dir") ? Absolute(parsed->options.at("data-dir"))
                                                   : DataFolder(RunningProgramFolder());
  if (parsed->Has("game")) {
    const auto game = GameArgument(parsed->options.at("game"), "lsp", kUsage, io);
    // GameArgument has already printed the error. Without --game, options.game keeps the value
    // ServerOptions starts with.
    if (!game) return 2;
    options.game = *game;
  }
  if (parsed->Has("rom")) options.rom_path = Absolute(parsed->options.at("rom"));
  options.headers = std::move(headers);
  return lsp::RunLanguageServer(*io.in, io.out, io.err, std::move(options));
}

}  // namespace korvex::cli
