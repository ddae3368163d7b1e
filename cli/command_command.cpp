// korvex-cli command NAME|0xOP: the reference card of one script command, as
// the Command Help window shows it.

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/subcommand_handlers.h"
#include "core/command_database.h"
#include "core/command_help.h"

namespace korvex::cli {
namespace {

constexpr std::string_view kUsage = "Usage: korvex-cli command NAME|0xOP\n";

// Pads to two digits: 10 gives 0x0A and 226 gives 0xE2. The buffer has room for that and the
// closing zero; snprintf would cut off a longer result instead of overrunning.
std::string HexByte(int value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "0x%02X", value);
  return buffer;
}

// Compares plain character ranges, so the answer does not depend on the locale, and a negative
// char is simply not a digit.
bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// "0x16" -> 0x16. Anything that is not a hexadecimal number after "0x" gives -1;
// values past the table are returned as they are, for the caller to report.
long ParseOpcode(std::string_view text) {
  // The caller must have checked HasHexPrefix first, since removing two characters from a shorter
  // text is undefined.
  text.remove_prefix(2);
  // The digit test also keeps out signs and spaces, which stol would accept: "0x-5" gives -1 here
  // instead of being read as a number. A bare "0x" is caught as empty.
  if (text.empty() || text.size() > 8 || !std::all_of(text.begin(), text.end(), IsHexDigit)) {
    return -1;
  }
  return std::stol(std::string(text), nullptr, 16);
}

bool HasHexPrefix(std::string_view text) {
  // The length is tested first, so the two indexed reads stay inside the text.
  return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

// The card is dereferenced without a test, so entry must be one that has a card. Callers pass an
// opcode from 0 to kLastOpcode, which serves directly as the entry number, or a non-negative
// result of HelpEntryForWord.
int PrintEntry(int entry, Io& io) {
  io.out << HelpCardText(*HelpCardForEntry(entry));
  return 0;
}

}  // namespace

const std::string_view kCommandHelp =
    "Usage: korvex-cli command NAME|0xOP\n"
    "\n"
    "Shows the reference card of one script command, as the Command Help window\n"
    "does: its opcode and name, its description, the bytes it takes in a script\n"
    "and each parameter with its type (Byte, Word, DWord or Pointer).\n"
    "\n"
    "NAME is the keyword as written in scripts, in any case (trnbattle and\n"
    "trainerbattle both give 0x5C), or one of the macro commands msgbox (message),\n"
    "giveitem, giveitem2, giveitem3, wildbattle, wildbattle2 and registernav.\n"
    "0xOP is the opcode in hexadecimal, 0x00 to 0xE2.\n"
    "\n"
    "Exit status: 0 shown, 1 no such command, 2 usage error.\n";

int RunCommand(const std::vector<std::string>& args, Io& io) {
  if (args.size() != 1) {
    return UsageError(io, "command",
                      args.empty() ? "NAME or 0xOP is missing" : "takes one NAME or 0xOP", kUsage);
  }
  const std::string& arg = args[0];

  // The prefix decides the path: an argument starting with 0x is treated as an opcode and is not
  // tried as a name, even when its digits are bad.
  if (HasHexPrefix(arg)) {
    const long opcode = ParseOpcode(arg);
    if (opcode < 0) {
      io.err << "korvex-cli: command: \"" << arg << "\" is not a hexadecimal opcode\n";
      return 1;
    }
    // Checked while the value is still a long, before the cast to int below. The message repeats
    // the argument as typed, and takes the upper limit from the table's constant.
    if (opcode > CommandDatabase::kLastOpcode) {
      io.err << "korvex-cli: command: no command has the opcode " << arg
             << "; opcodes run from 0x00 to " << HexByte(CommandDatabase::kLastOpcode) << '\n';
      return 1;
    }
    return PrintEntry(static_cast<int>(opcode), io);
  }

  const int entry = HelpEntryForWord(arg);
  if (entry < 0) {
    io.err << "korvex-cli: command: no command is named \"" << arg
           << "\" (give a name such as setvar or msgbox, or an opcode such as 0x16)\n";
    return 1;
  }
  return PrintEntry(entry, io);
}

}  // namespace korvex::cli
