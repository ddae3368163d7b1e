// korvex-cli command NAME|0xOP: the reference card of one native command.

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/subcommand_handlers.h"
#include "core/command_database.h"
#include "core/game.h"
#include "core/windows1252.h"

namespace korvex::cli {
namespace {

constexpr int kTrainerBattleOpcode = 0x5C;

constexpr std::string_view kUsage = "Usage: korvex-cli command NAME|0xOP\n";

// Database texts are Windows-1252 with CR LF line breaks; the terminal wants
// UTF-8 and plain LF.
std::string TerminalText(std::string_view cp1252) {
  std::u32string text = DecodeWindows1252(cp1252);
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') continue;
    out.push_back(text[i]);
  }
  return ToUtf8(out);
}

std::string HexByte(int value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "0x%02X", value);
  return buffer;
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// "0x16" -> 0x16. Anything that is not a hexadecimal number after "0x" gives -1;
// values past the table are returned as they are, for the caller to report.
long ParseOpcode(std::string_view text) {
  text.remove_prefix(2);
  if (text.empty() || text.size() > 8 || !std::all_of(text.begin(), text.end(), IsHexDigit)) {
    return -1;
  }
  return std::stol(std::string(text), nullptr, 16);
}

bool HasHexPrefix(std::string_view text) {
  return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

std::string ToLowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The games whose scripts accept an opcode, by each game's highest opcode.
std::string GamesAccepting(int opcode) {
  std::string out;
  for (const std::string_view code : GameCodes()) {
    if (opcode > HighestOpcodeForGame(code)) continue;
    if (!out.empty()) out += ", ";
    out += GameTitle(code);
  }
  return out;
}

void PrintRecord(const CommandRecord& record, std::ostream& out) {
  out << HexByte(record.opcode) << ' ' << record.name;
  if (record.opcode == kTrainerBattleOpcode) out << " (written trnbattle in scripts)";
  out << '\n';
  out << "Size: " << int{record.total_size} << (record.total_size == 1 ? " byte" : " bytes")
      << '\n';
  out << "Games: " << GamesAccepting(record.opcode) << '\n';
  if (record.opcode == 0xD3 || record.opcode == 0xD4) {
    // Emerald reuses these opcodes with other layouts.
    out << "Note: this is the FireRed and LeafGreen form; Emerald's own " << HexByte(record.opcode)
        << " is written cmd" << (record.opcode == 0xD3 ? "d3" : "d4") << '\n';
  }
  out << '\n' << TerminalText(record.description) << '\n' << '\n';
  if (record.param_count == 0) {
    out << "Parameters: none\n";
    return;
  }
  out << "Parameters:\n";
  for (int i = 0; i < record.param_count; ++i) {
    const ParamSlot& slot = record.params[static_cast<std::size_t>(i)];
    std::string type(ParamTypeName(slot.type));
    type.resize(std::max<std::size_t>(type.size(), 8), ' ');
    out << "  " << (i + 1) << ". " << type << ' ' << TerminalText(slot.description) << '\n';
  }
}

}  // namespace

const std::string_view kCommandHelp =
    "Usage: korvex-cli command NAME|0xOP\n"
    "\n"
    "Shows the reference card of one native script command: its opcode, its name,\n"
    "the bytes it takes in a script, the games that accept it, its description and\n"
    "each parameter with its type (byte, word, dword or pointer).\n"
    "\n"
    "NAME is the keyword as written in scripts, in any case (trnbattle and\n"
    "trainerbattle both give 0x5C). 0xOP is the opcode in hexadecimal, 0x00 to 0xE2.\n"
    "\n"
    "Exit status: 0 shown, 1 no such command, 2 usage error.\n";

int RunCommand(const std::vector<std::string>& args, Io& io) {
  if (args.size() != 1) {
    return UsageError(io, "command",
                      args.empty() ? "NAME or 0xOP is missing" : "takes one NAME or 0xOP", kUsage);
  }
  const CommandDatabase& db = CommandDatabase::Instance();
  const std::string& arg = args[0];

  if (HasHexPrefix(arg)) {
    const long opcode = ParseOpcode(arg);
    if (opcode < 0) {
      io.err << "korvex-cli: command: \"" << arg << "\" is not a hexadecimal opcode\n";
      return 1;
    }
    const CommandRecord* record = db.Find(static_cast<int>(opcode));
    if (record == nullptr) {
      io.err << "korvex-cli: command: no command has the opcode " << arg
             << "; opcodes run from 0x00 to " << HexByte(CommandDatabase::kLastOpcode) << '\n';
      return 1;
    }
    PrintRecord(*record, io.out);
    return 0;
  }

  // Keywords are case-insensitive in scripts; 0x5C answers to both of its names.
  const std::string name = ToLowerAscii(arg);
  const CommandRecord* record = db.FindByName(name);
  if (record == nullptr) record = db.Find(SortedNameTable(db).OpcodeByName(name));
  if (record == nullptr) {
    io.err << "korvex-cli: command: no command is named \"" << arg
           << "\" (give a name such as setvar, or an opcode such as 0x16)\n";
    return 1;
  }
  PrintRecord(*record, io.out);
  return 0;
}

}  // namespace korvex::cli
