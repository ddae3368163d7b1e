#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/rom_image.h"

// korvex-cli's subcommands. Each lives in a file of its own; the table in
// subcommand_table.cpp names them all with their synopses, help and handlers.
namespace korvex::cli {

struct Io {
  std::ostream& out;
  std::ostream& err;
  std::istream* in = nullptr;  // standard input, for subcommands that read it
};

// Exit codes: 0 success, 1 failure of the work itself, 2 usage error.
using SubcommandHandler = int (*)(const std::vector<std::string>& args, Io& io);

struct Subcommand {
  std::string_view name;      // "text"
  std::string_view synopsis;  // one line for --help
  std::string_view help;      // the full text of "help NAME"
  SubcommandHandler run = nullptr;
};

std::span<const Subcommand> SubcommandTable();

// The subcommand of that name, or nullptr.
const Subcommand* FindSubcommand(std::string_view name);

// Runs korvex-cli with its arguments (argv without the program name); returns the
// exit code.
int RunCli(const std::vector<std::string>& args, Io& io);

// Helpers the subcommands share.

// An option a subcommand accepts: "--name" alone, or "--name VALUE" / "--name=VALUE".
struct OptionSpec {
  std::string_view name;  // without the dashes
  bool takes_value = false;
};

struct ParsedArgs {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;  // flags map to ""
  bool Has(const std::string& name) const { return options.contains(name); }
};

// Splits arguments into options and positional ones; "--" ends the options, and a
// lone "-" or "-5" is positional. An unknown option or a missing value is written to
// io.err as "korvex-cli: CONTEXT: ..." and gives nullopt.
std::optional<ParsedArgs> ParseArgs(const std::vector<std::string>& args,
                                    std::span<const OptionSpec> specs, std::string_view context,
                                    Io& io);

// ParseArgs for a subcommand that also takes "--header FILE" (or "--header=FILE")
// any number of times: those go to headers, made absolute. A usage error is
// written with the usage lines and gives nullopt.
std::optional<ParsedArgs> ParseArgsWithHeaders(const std::vector<std::string>& args,
                                               std::span<const OptionSpec> specs,
                                               std::string_view context, std::string_view usage,
                                               Io& io, std::vector<std::string>& headers);

// Reads bytes written in hexadecimal: each argument holds whitespace-separated groups
// of two-digit pairs ("FD 01 FF", "FD01FF"). On malformed input *error says why.
std::optional<std::vector<std::uint8_t>> ParseHexBytes(const std::vector<std::string>& words,
                                                       std::string* error);
// "FD 01 FF": upper-case pairs separated by single spaces.
std::string FormatHexBytes(std::span<const std::uint8_t> bytes);

// The one TEXT argument of an encode action as code points, or nullopt after a
// usage error (missing, several, not UTF-8) was written to io.err.
std::optional<std::u32string> TextArgument(const std::vector<std::string>& words,
                                           std::string_view context, std::string_view usage,
                                           Io& io);
// The BYTES arguments of a decode action, or nullopt after a usage error.
std::optional<std::vector<std::uint8_t>> BytesArgument(const std::vector<std::string>& words,
                                                       std::string_view context,
                                                       std::string_view usage, Io& io);
// The value of --game upper-cased (the games' own codes are), or nullopt after a
// usage error naming the codes there are.
std::optional<std::string> GameArgument(std::string value, std::string_view context,
                                        std::string_view usage, Io& io);
// The usage error of a missing or unknown action ("encode or decode"); returns 2.
int ActionError(Io& io, std::string_view context, const std::string& action,
                std::string_view actions, std::string_view usage);

// Reports a character the codec cannot encode, naming it, its code point and its
// position (from 1) in TEXT; returns 1. limit_note says what the codec holds.
int CharacterError(Io& io, std::string_view context, char32_t character, std::size_t index,
                   std::string_view limit_note);

// An offset argument without its "0x" or "0X", if it has one.
std::string_view WithoutHexPrefix(std::string_view text);

// Opens the ROM argument; when it cannot be, says why on io.err and gives nullopt.
std::optional<RomImage> OpenRomArgument(const std::string& path, bool writable,
                                        std::string_view context, Io& io);

// Finishes a save of the ROM at path that a crash interrupted, before the ROM is
// read, and tells io.err what was done ("korvex-cli: ..."), if anything.
void FinishInterruptedSave(const std::string& rom_path, Io& io);

// Writes "korvex-cli: CONTEXT: MESSAGE" and the usage lines to io.err; returns 2.
int UsageError(Io& io, std::string_view context, std::string_view message, std::string_view usage);

}  // namespace korvex::cli
