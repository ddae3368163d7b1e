#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/command_database.h"

// The reference cards of the script commands: one per database command, and
// seven for the macro commands whose parameter lines are borrowed from the
// commands they expand to. The Command Help window and `korvex-cli command`
// show the same cards. All texts here are UTF-8 with "\n" line breaks.
namespace korvex {

inline constexpr std::string_view kHelpSeparator = "--------";

// One parameter line of a macro: borrowed from parameter `slot` (0-based) of the
// command `opcode`, or fixed. A fixed type or text replaces the borrowed one.
struct HelpParam {
  int opcode = -1;  // -1: nothing borrowed
  int slot = 0;
  int type = -1;               // type code; -1 borrows it
  const char* text = nullptr;  // UTF-8; nullptr borrows it
};

struct HelpCard {
  std::string command_line;  // "0x0F - loadpointer", or the macro's line
  std::string description;   // and a "Game note: ..." line for each game note
  std::string needed_bytes;  // "Needed Bytes: 6"
  std::string parameters;    // "No parameters required." or "Parameters:" and its lines
};

// The fixed words of a card; the window passes them in the user's language.
struct HelpWords {
  std::string needed_bytes = "Needed Bytes: ";
  std::string parameters = "Parameters:";
  std::string no_parameters = "No parameters required.";
  std::string game_note = "Game note: ";
};

// "Byte", "Word", "DWord", "Pointer", "???" for any other code.
std::string_view HelpTypeName(int type_code);

// The list of the window: the database names in opcode order (entry = opcode),
// the separator, then msgbox, giveitem, giveitem2, giveitem3, wildbattle,
// wildbattle2 and registernav.
const std::vector<std::string>& HelpEntries();
int HelpSeparatorEntry();

// The card of a list entry; nullopt for the separator and out-of-range entries.
std::optional<HelpCard> HelpCardForEntry(int entry, const HelpWords& words = {});
// The card as plain text, one line per line of the window.
std::string HelpCardText(const HelpCard& card);

// The entry whose whole text is `text`, ignoring case (the separator too); -1.
int FindHelpEntry(std::string_view text);
// The first entry that begins with `text`, ignoring case; -1 (also for "").
int FindHelpEntryByPrefix(std::string_view text);
// The entry for a command word as written in scripts (any case): a database
// name, "trnbattle" for 0x5C, "message" for msgbox, or a macro's name; -1.
int HelpEntryForWord(std::string_view word);
// The parameter lines of the macro a lower-case word names ("message" too);
// nullptr for any other word.
const std::vector<HelpParam>* MacroParams(std::string_view word);
// F1 on a script line: the line's first word (cut before its first space)
// names the entry; entry 0 when it names nothing.
int HelpEntryForLine(std::string_view line);

// Parameter descriptions of a parameter of a database command (UTF-8).
std::string HelpParamText(const HelpParam& param);

// ASCII lower case; other bytes stay.
std::string LowerAscii(std::string_view text);
// Database text (Windows-1252, CR LF) as UTF-8 with "\n".
std::string DatabaseText(std::string_view cp1252);

}  // namespace korvex
