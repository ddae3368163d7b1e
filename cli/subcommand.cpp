/*
 * Picks the subcommand named by the first argument, runs it, and supplies the argument checks that
 * the subcommands share. RunCli answers help and version requests itself and otherwise passes the
 * remaining words to the run function found in SubcommandTable(). The shared parsers print their
 * own message to io.err and return an empty optional, so a caller only has to return a status.
 * Status 2 stands for a wrong command line and 1 for work that failed, which includes an exception
 * that leaves a subcommand.
 */
#include "cli/subcommand.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <iostream>

#include "core/game.h"
#include "core/rom_journal.h"
#include "core/text_codec.h"
#include "core/version.h"
#include "core/windows1252.h"


namespace korvex::cli {

namespace {

constexpr std::string_view kUsage =
    "Usage: korvex-cli COMMAND [ARGUMENTS...]\n"
    "       korvex-cli help COMMAND\n"
    "       korvex-cli --help\n"
    "       korvex-cli --version\n";

// Sorts pointers to the table's entries, so the table keeps its own order and no entry is copied.
void PrintOverview(std::ostream& out) {
  out << kUsage << "\nCommands:\n";
  std::vector<const Subcommand*> commands;
  std::size_t width = 0;
  for (const Subcommand& command : SubcommandTable()) {
    commands.push_back(&command);
    width = std::max(width, command.name.size());
  }
  std::sort(commands.begin(), commands.end(),
            [](const Subcommand* a, const Subcommand* b) { return a->name < b->name; });
  for (const Subcommand* command : commands) {
    // Pads the names so that the synopses line up three blanks after the longest one. With a
    // longest name of 7 characters, "lsp" is followed by 7 - 3 + 3 = 7 blanks.
    out << "  " << command->name << std::string(width - command->name.size() + 3, ' ')
        << command->synopsis << '\n';
  }
  out << "\nRun \"korvex-cli help COMMAND\" for what a command takes and prints.\n"
         "Exit status: 0 success, 1 the work failed, 2 a usage error.\n";
}

void PrintHelp(const Subcommand& command, std::ostream& out) {
  out << command.help;
  if (!command.help.empty() && command.help.back() != '\n') out << '\n';
}

bool IsHelpFlag(std::string_view arg) {
  return arg == "--help" || arg == "-h";
}

int UnknownCommand(Io& io, std::string_view name) {
  io.err << "korvex-cli: unknown command '" << name << "'\n" << kUsage;
  return 2;
}

// Takes every "--header FILE" and "--header=FILE" out of args (they repeat, which
// the parser's map cannot hold). False when one lacks its FILE.
bool TakeHeaders(std::vector<std::string>& args, std::vector<std::string>& headers) {
  // Collects the other words in their order. args is replaced only on success, but headers may
  // already have gained entries when false is returned.
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      // Copies "--" along with what follows it, because ParseArgs must still see where the options
      // end. A "--header" after it is an ordinary word.
      rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
      break;
    }
    if (arg == "--header") {
      if (i + 1 == args.size()) return false;
      // Takes the next word whatever it looks like, even one that starts with dashes.
      headers.push_back(args[++i]);
    } else if (arg.starts_with("--header=")) {
      // 9 is the length of "--header=". Nothing after the equals sign gives an empty name, which
      // ParseArgsWithHeaders refuses.
      headers.push_back(arg.substr(9));
    } else {
      rest.push_back(arg);
    }
  }
  args = std::move(rest);
  return true;
}

}  // namespace

// Returns null for an unknown name. The result points into the table, so the entries of
// SubcommandTable() must outlive its use.
const Subcommand* FindSubcommand(std::string_view name) {
  for (const Subcommand& command : SubcommandTable()) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

int RunCli(const std::vector<std::string>& args, Io& io) {
  if (args.empty()) {
    io.err << "korvex-cli: no command given\n" << kUsage;
    return 2;
  }
  const std::string& first = args[0];
  if (first == "--version" || first == "-V") {
    io.out << "korvex-cli " << kVersion << '\n';
    return 0;
  }
  // "help" alone asks for the overview; with a word after it, the next branch looks that word up
  // as a command.
  if (IsHelpFlag(first) || (first == "help" && args.size() == 1)) {
    PrintOverview(io.out);
    return 0;
  }
  if (first == "help") {
    if (args.size() > 2) {
      return UsageError(io, "help", "takes one command name", "Usage: korvex-cli help COMMAND\n");
    }
    const Subcommand* command = FindSubcommand(args[1]);
    if (!command) return UnknownCommand(io, args[1]);
    PrintHelp(*command, io.out);
    return 0;
  }
  const Subcommand* command = FindSubcommand(first);
  if (!command) return UnknownCommand(io, first);
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  // The help flag is recognized only directly after the command name. Further on, ParseArgs
  // refuses "--help" as an unknown option and treats "-h" as a positional word.
  if (!rest.empty() && IsHelpFlag(rest[0])) {
    PrintHelp(*command, io.out);
    return 0;
  }
  // Subcommands may let exceptions escape: those derived from std::exception end here as a message
  // and status 1 instead of terminating the program.
  try {
    return command->run(rest, io);
  } catch (const std::exception& e) {
    io.err << "korvex-cli: " << command->name << ": " << e.what() << '\n';
    return 1;
  }
}

// Separates options from positional words, which may be mixed freely. A repeated option keeps its
// last value, as the map holds one for each name. The first error stops the parse; it is printed
// without the usage, which is left to the caller.
std::optional<ParsedArgs> ParseArgs(const std::vector<std::string>& args,
                                    std::span<const OptionSpec> specs, std::string_view context,
                                    Io& io) {
  ParsedArgs parsed;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A word with a single dash, such as "-" or "-x", counts as positional. After "--" this
    // applies to all words.
    if (options_ended || arg.size() < 2 || !arg.starts_with("--")) {
      parsed.positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    // For "--to=8" the equals sign is at 4, so the name is the 4 - 2 = 2 characters "to" and the
    // value starts at 5. Without an equals sign, npos as the count takes the rest of the word.
    // Only the first equals sign splits, so a value may contain more of them.
    const std::string name = arg.substr(2, equals == std::string::npos ? equals : equals - 2);
    const auto option = std::find_if(specs.begin(), specs.end(),
                                     [&name](const OptionSpec& s) { return s.name == name; });
    if (option == specs.end()) {
      io.err << "korvex-cli: " << context << ": unknown option --" << name << '\n';
      return std::nullopt;
    }
    if (!option->takes_value) {
      if (equals != std::string::npos) {
        io.err << "korvex-cli: " << context << ": --" << name << " takes no value\n";
        return std::nullopt;
      }
      // A flag is stored with an empty value, so callers must ask whether it is present, not what
      // it holds.
      parsed.options[name] = "";
    } else if (equals != std::string::npos) {
      parsed.options[name] = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next word becomes the value even if it looks like an option: "--fill --force" sets
      // fill to "--force".
      parsed.options[name] = args[++i];
    } else {
      io.err << "korvex-cli: " << context << ": --" << name << " needs a value\n";
      return std::nullopt;
    }
  }
  return parsed;
}

std::optional<ParsedArgs> ParseArgsWithHeaders(const std::vector<std::string>& arguments,
                                               std::span<const OptionSpec> specs,
                                               std::string_view context, std::string_view usage,
                                               Io& io, std::vector<std::string>& headers) {
  // Works on a copy because TakeHeaders removes words from the list it is given.
  std::vector<std::string> args = arguments;
  std::vector<std::string> named;
  const bool taken = TakeHeaders(args, named);
  if (!taken || std::find(named.begin(), named.end(), "") != named.end()) {
    UsageError(io, context, "--header needs a FILE", usage);
    return std::nullopt;
  }
  auto parsed = ParseArgs(args, specs, context, io);
  if (!parsed) {
    io.err << usage;
    return std::nullopt;
  }
  // The caller's list grows only once the whole command line has been accepted. A name that cannot
  // be made absolute is kept as it was typed.
  for (const std::string& header : named) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(header, error);
    headers.push_back(error ? header : absolute.string());
  }
  return parsed;
}

// Reads hexadecimal digits in groups parted by blanks or by argument borders. Each group must hold
// whole bytes: "12 34AB" gives 12, 34 and AB, while "1 2" fails although it has two digits. No
// words at all give an empty list, not an error. error may be null.
std::optional<std::vector<std::uint8_t>> ParseHexBytes(const std::vector<std::string>& words,
                                                       std::string* error) {
  std::vector<std::uint8_t> bytes;
  auto fail = [error](std::string why) -> std::optional<std::vector<std::uint8_t>> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  for (const std::string& word : words) {
    std::size_t i = 0;
    while (i < word.size()) {
      if (is_space(word[i])) {
        ++i;
        continue;
      }
      std::size_t end = i;
      while (end < word.size() && !is_space(word[end])) ++end;
      const std::string_view group(word.data() + i, end - i);
      for (std::size_t k = 0; k < group.size(); ++k) {
        // IsHexPair tests two characters at once; the fixed '0' is a valid second digit, so the
        // result depends on group[k] alone. This has to pass before std::stoul below, which would
        // throw on a pair without a digit.
        if (!IsHexPair(static_cast<unsigned char>(group[k]), U'0')) {
          return fail("\"" + std::string(group) + "\" is not hexadecimal");
        }
      }
      if (group.size() % 2 != 0) {
        return fail("\"" + std::string(group) + "\" has an odd number of hexadecimal digits");
      }
      for (std::size_t k = 0; k < group.size(); k += 2) {
        bytes.push_back(
            static_cast<std::uint8_t>(std::stoul(std::string(group.substr(k, 2)), nullptr, 16)));
      }
      i = end;
    }
  }
  return bytes;
}

std::string FormatHexBytes(std::span<const std::uint8_t> bytes) {
  std::string text;
  text.reserve(bytes.size() * 3);
  for (std::uint8_t byte : bytes) {
    // A blank goes in front of each byte but the first, so the text has none at its end.
    if (!text.empty()) text.push_back(' ');
    text += HexPad(byte, 2);
  }
  return text;
}

// Accepts exactly one word, as a text with blanks that was not quoted arrives as several. UTF-8 is
// checked before the conversion, so FromUtf8 gets only valid input.
std::optional<std::u32string> TextArgument(const std::vector<std::string>& words,
                                           std::string_view context, std::string_view usage,
                                           Io& io) {
  if (words.size() != 1) {
    UsageError(io, context, words.empty() ? "TEXT is missing" : "takes one TEXT (quote it)", usage);
    return std::nullopt;
  }
  if (!IsValidUtf8(words[0])) {
    UsageError(io, context, "TEXT is not UTF-8", usage);
    return std::nullopt;
  }
  return FromUtf8(words[0]);
}

std::optional<std::vector<std::uint8_t>> BytesArgument(const std::vector<std::string>& words,
                                                       std::string_view context,
                                                       std::string_view usage, Io& io) {
  if (words.empty()) {
    UsageError(io, context, "BYTES are missing", usage);
    return std::nullopt;
  }
  std::string error;
  auto bytes = ParseHexBytes(words, &error);
  if (!bytes) UsageError(io, context, error, usage);
  return bytes;
}

// Returns the normalized code, not the text as typed, so callers can use the result without
// adjusting its spelling.
std::optional<std::string> GameArgument(std::string value, std::string_view context,
                                        std::string_view usage, Io& io) {
  if (auto code = NormalizedGameCode(value)) return code;
  UsageError(io, context, "--game takes " + GameCodeList(), usage);
  return std::nullopt;
}

// An empty action means that none was given. With "expand or shrink" as actions, the message is
// "expand or shrink is missing" or "unknown action 'grow' (expand or shrink)".
int ActionError(Io& io, std::string_view context, const std::string& action,
                std::string_view actions, std::string_view usage) {
  const std::string message =
      action.empty() ? std::string(actions) + " is missing"
                     : "unknown action '" + action + "' (" + std::string(actions) + ")";
  return UsageError(io, context, message, usage);
}

// index counts from 0 and is printed from 1. The code point is padded to four digits, or to six
// above U+FFFF. The result is 1 and not 2, because the command line was well formed and only the
// text cannot be encoded.
int CharacterError(Io& io, std::string_view context, char32_t character, std::size_t index,
                   std::string_view limit_note) {
  io.err << "korvex-cli: " << context << ": the character \""
         << ToUtf8(std::u32string(1, character)) << "\" (U+"
         << HexPad(character, character > 0xFFFF ? 6 : 4) << ") at position " << index + 1
         << " of TEXT cannot be encoded (" << limit_note << ")\n";
  return 1;
}

// "0x1A0" becomes "1A0", while a bare "0x" is left whole because nothing would remain of it. The
// result refers to the caller's characters and must not outlive them.
std::string_view WithoutHexPrefix(std::string_view text) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
  }
  return text;
}

void FinishInterruptedSave(const std::string& rom_path, Io& io) {
  // An empty notice means there is nothing to tell the user.
  const std::string notice = rom_journal::Recover(rom_path);
  if (!notice.empty()) io.err << "korvex-cli: " << notice << '\n';
}

// Opens the ROM for a subcommand, or prints why it cannot and returns empty, after which the
// callers here return 1. An interrupted save is dealt with first, for read-only use too, so that
// the image is not loaded from a file still waiting for recovery.
std::optional<RomImage> OpenRomArgument(const std::string& path, bool writable,
                                        std::string_view context, Io& io) {
  FinishInterruptedSave(path, io);
  RomOpenError error = RomOpenError::kNone;
  auto rom = RomImage::Open(path, &error, writable);
  if (!rom) {
    io.err << "korvex-cli: " << context << ": "
           << (error == RomOpenError::kMissing ? "there is no file " : "cannot read the ROM ")
           << path << '\n';
  }
  return rom;
}

// Returns the status so that a subcommand can end with "return UsageError(...)". The helpers that
// return an optional use only the printing and drop the number.
int UsageError(Io& io, std::string_view context, std::string_view message, std::string_view usage) {
  io.err << "korvex-cli: " << context << ": " << message << '\n' << usage;
  return 2;
}

}  // namespace korvex::cli
