/*
 * Builds the help cards for commands and script macros, and finds the entry that a word or a
 * script line refers to. The functions share one numbering: the opcodes first, then a separator,
 * then the macros in the order of MacroCards. A macro parameter can carry its own type and text or
 * borrow them from a slot of the command table. Table text is Windows-1252 and passes through
 * DatabaseText, while macro text is written as UTF-8 and is used as it stands.
 */
#include "core/command_help.h"

#include <array>
#include <cstdio>

#include "core/windows1252.h"

namespace korvex {
namespace {

constexpr int kTrainerBattleOpcode = 0x5C;
// These codes have to equal the ParamType values, because HelpTypeName prints a macro's own types
// and the borrowed ones through the same switch.
constexpr int kByte = 0;
constexpr int kWord = 1;

struct MacroCard {
  const char* name;
  const char* command_line;  // nullptr: the entry's name
  const char* description;
  // Entered by hand, not summed from params, so it needs updating separately when a macro changes.
  int needed_bytes;
  std::vector<HelpParam> params;
};

// The order matters: MacroIndex returns 0 for "message", so msgbox must stay first, and moving a
// card changes its entry number.
const std::array<MacroCard, 7>& MacroCards() {
  // The accented e is spelled as its UTF-8 bytes C3 A9. A hex escape runs on through following hex
  // digits, so it works here because the next letter is "m" or "N".
  static const std::array<MacroCard, 7> cards = {{
      {"msgbox",
       "msgbox, message",
       "Loads a pointer into memory to display a message later on.",
       8,
       {{.opcode = 0x0F, .slot = 1}, {.type = kByte, .text = "Message type"}}},
      {"giveitem",
       nullptr,
       "Gives a specified item and displays an aftermath message of the player receiving the "
       "item.",
       12,
       {{.opcode = 0x44, .slot = 0},
        {.opcode = 0x44, .slot = 1},
        {.type = kByte, .text = "Message type"}}},
      {"giveitem2",
       nullptr,
       "Similar to giveitem except it plays a fanfare too.",
       17,
       {{.opcode = 0x44, .slot = 0}, {.opcode = 0x44, .slot = 1}, {.opcode = 0x31, .slot = 0}}},
      {"giveitem3",
       nullptr,
       "Gives the player a specified decoration and displays a related message.",
       7,
       {{.opcode = 0x4B, .slot = 0}}},
      {"wildbattle",
       nullptr,
       "Starts a wild Pok\xC3\xA9mon battle.",
       7,
       {{.opcode = 0x79, .slot = 0, .text = "Pok\xC3\xA9mon species to battle"},
        {.opcode = 0x79, .slot = 1},
        {.opcode = 0x79, .slot = 2}}},
      {"wildbattle2",
       nullptr,
       "Starts a wild battle using a specific graphic style.",
       10,
       {{.opcode = 0x79, .slot = 0, .text = "Pok\xC3\xA9mon species to battle"},
        {.opcode = 0x79, .slot = 1},
        {.opcode = 0x79, .slot = 2},
        {.type = kByte, .text = "Battle style"}}},
      {"registernav",
       nullptr,
       "Register the specified trainer in the Pok\xC3\xA9Nav. Emerald only.",
       7,
       {{.type = kWord, .text = "Trainer ID #"}}},
  }};
  return cards;
}

const ParamSlot* BorrowedSlot(const HelpParam& param) {
  const CommandRecord* record = CommandDatabase::Instance().Find(param.opcode);
  if (record == nullptr || param.slot < 0 || param.slot >= static_cast<int>(record->params.size()))
    return nullptr;
  return &record->params[static_cast<std::size_t>(param.slot)];
}

int HelpParamType(const HelpParam& param) {
  // A type of its own wins over the borrowed one, and a negative type means there is none. The
  // registernav parameter brings both type and text, so the table is not consulted for it.
  if (param.type >= 0) return param.type;
  const ParamSlot* slot = BorrowedSlot(param);
  return slot ? static_cast<int>(slot->type) : -1;
}

// The line break comes first, so lines can be appended straight to the heading: "\n - [Word]
// Trainer ID #".
std::string ParamLine(int type, std::string_view text) {
  std::string line = "\n - [";
  line += HelpTypeName(type);
  line += "] ";
  line += text;
  return line;
}

HelpCard CommandCard(const CommandRecord& record, const HelpWords& words) {
  char opcode[8];
  std::snprintf(opcode, sizeof opcode, "0x%02X", record.opcode);
  HelpCard card;
  card.command_line = std::string(opcode) + " - " + record.name;
  card.description = DatabaseText(record.description);
  for (const std::string& note : GameNotes(record))
    card.description += '\n' + words.game_note + note;
  card.needed_bytes = words.needed_bytes + std::to_string(record.total_size);
  // The text for no parameters replaces the heading instead of following it.
  if (record.param_count == 0) {
    card.parameters = words.no_parameters;
    return card;
  }
  card.parameters = words.parameters;
  // Slots from param_count on do not describe parameters and are left out; the second test keeps
  // the index inside the array.
  for (int i = 0; i < record.param_count && i < static_cast<int>(record.params.size()); ++i) {
    const ParamSlot& slot = record.params[static_cast<std::size_t>(i)];
    card.parameters += ParamLine(static_cast<int>(slot.type), DatabaseText(slot.description));
  }
  return card;
}

HelpCard MacroCardFor(const MacroCard& macro, const HelpWords& words) {
  HelpCard card;
  card.command_line = macro.command_line ? macro.command_line : macro.name;
  // Not passed through DatabaseText: decoding UTF-8 as Windows-1252 would turn the accented letter
  // into two characters.
  card.description = macro.description;
  card.needed_bytes = words.needed_bytes + std::to_string(macro.needed_bytes);
  card.parameters = words.parameters;
  for (const HelpParam& param : macro.params)
    card.parameters += ParamLine(HelpParamType(param), HelpParamText(param));
  return card;
}

// The macro a lower-case word names ("message" is msgbox); -1 for none.
int MacroIndex(std::string_view name) {
  if (name == "message") return 0;
  const auto& macros = MacroCards();
  for (std::size_t i = 0; i < macros.size(); ++i) {
    if (name == macros[i].name) return static_cast<int>(i);
  }
  return -1;
}

// Comparing the sizes first avoids two string copies for most candidates. Case is ignored for
// ASCII letters alone.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && LowerAscii(a) == LowerAscii(b);
}

}  // namespace

std::string_view HelpTypeName(int type_code) {
  switch (type_code) {
    case 0:
      return "Byte";
    case 1:
      return "Word";
    case 2:
      return "DWord";
    case 3:
      return "Pointer";
    default:
      return "???";
  }
}

// Changes A-Z and nothing else, independent of the locale, so the bytes of multi-byte UTF-8
// characters pass through intact.
std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string DatabaseText(std::string_view cp1252) {
  const std::u32string text = DecodeWindows1252(cp1252);
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Drops a carriage return just where a line feed follows: "A\r\nB" becomes "A\nB", while a
    // lone one is kept.
    if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') continue;
    out.push_back(text[i]);
  }
  return ToUtf8(out);
}

std::string HelpParamText(const HelpParam& param) {
  if (param.text != nullptr) return param.text;
  const ParamSlot* slot = BorrowedSlot(param);
  return slot ? DatabaseText(slot->description) : std::string("???");
}

// The index in this list is the entry number that the other functions use. Records come in opcode
// order, so a command's index is its opcode. The list is built once, on first use.
const std::vector<std::string>& HelpEntries() {
  static const std::vector<std::string> entries = [] {
    std::vector<std::string> list;
    for (const CommandRecord& record : CommandDatabase::Instance().Records())
      list.push_back(record.name);
    list.emplace_back(kHelpSeparator);
    for (const MacroCard& macro : MacroCards()) list.emplace_back(macro.name);
    return list;
  }();
  return entries;
}

int HelpSeparatorEntry() {
  return CommandDatabase::kCommandCount;
}

std::optional<HelpCard> HelpCardForEntry(int entry, const HelpWords& words) {
  const int separator = HelpSeparatorEntry();
  if (entry >= 0 && entry < separator)
    return CommandCard(CommandDatabase::Instance().Record(entry), words);
  // With the separator at 227, entry 228 gives macro 0 and entry 234 gives macro 6, the last. The
  // separator itself gives -1 and so has no card, as do negative entries.
  const int macro = entry - separator - 1;
  if (macro >= 0 && macro < static_cast<int>(MacroCards().size()))
    return MacroCardFor(MacroCards()[static_cast<std::size_t>(macro)], words);
  return std::nullopt;
}

std::string HelpCardText(const HelpCard& card) {
  return card.command_line + '\n' + card.description + '\n' + card.needed_bytes + '\n' +
         card.parameters + '\n';
}

// Compares with the listed names, so the aliases that HelpEntryForWord accepts are not resolved
// here. The separator is part of the list and can match too.
int FindHelpEntry(std::string_view text) {
  const std::vector<std::string>& entries = HelpEntries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (EqualIgnoringCase(entries[i], text)) return static_cast<int>(i);
  }
  return -1;
}

int FindHelpEntryByPrefix(std::string_view text) {
  // An empty prefix would match entry 0, so it is refused.
  if (text.empty()) return -1;
  const std::vector<std::string>& entries = HelpEntries();
  // The lowest index wins, so commands come before macros and wildbattle comes before wildbattle2.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].size() >= text.size() &&
        EqualIgnoringCase(std::string_view(entries[i]).substr(0, text.size()), text))
      return static_cast<int>(i);
  }
  return -1;
}

int HelpEntryForWord(std::string_view word) {
  const std::string name = LowerAscii(word);
  if (name.empty()) return -1;
  const CommandDatabase& db = CommandDatabase::Instance();
  // Commands are tried before the alias and the macros, so a command's name takes precedence over
  // an equal macro name.
  if (const CommandRecord* record = db.FindByName(name)) return record->opcode;
  // Scripts write 0x5C as trnbattle; its card is the database's trainerbattle.
  if (name == "trnbattle") return kTrainerBattleOpcode;
  const int macro = MacroIndex(name);
  // The extra 1 steps over the separator: msgbox, macro 0, becomes 227 + 1 + 0 = 228.
  return macro < 0 ? -1 : HelpSeparatorEntry() + 1 + macro;
}

// Unlike HelpEntryForWord, this does not lower the case, so the word must already be lower-case.
// The result points into the static cards and stays valid.
const std::vector<HelpParam>* MacroParams(std::string_view word) {
  const int macro = MacroIndex(word);
  return macro < 0 ? nullptr : &MacroCards()[static_cast<std::size_t>(macro)].params;
}

int HelpEntryForLine(std::string_view line) {
  // Just a space ends the word; without one the whole line is taken. A line that is empty or
  // starts with a space gives an empty word, and like an unknown word it falls back to entry 0.
  const int entry = HelpEntryForWord(line.substr(0, line.find(' ')));
  return entry < 0 ? 0 : entry;
}

}  // namespace korvex
