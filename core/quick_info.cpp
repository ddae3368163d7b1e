/*
 * Turns one key release in a script's text box into a plain description of what the box should do
 * next: hide, show parameter lines, or mark one of them bold. DecideQuickInfo cuts the first word
 * from the caret line, counts spaces to find the parameter being typed, and asks QuickInfoLines
 * for the text. That lookup tries the command database, then the macros, then the directive table
 * here. No typing state is kept between calls, so the caller passes back the word shown last and
 * whether the box is visible.
 */
#include "core/quick_info.h"

#include <utility>

#include "core/command_database.h"
#include "core/command_help.h"

namespace korvex {
namespace {

constexpr const char* kNoParameters = "No parameters required";

struct DirectiveRow {
  std::vector<const char*> words;
  std::vector<HelpParam> lines;
};

HelpParam Fixed(const char* text) {
  return {.text = text};
}
// Parameters count from 1 here but slots from 0, so From(0x06, 1) refers to slot 0 of command
// 0x06.
HelpParam From(int opcode, int parameter) {
  return {.opcode = opcode, .slot = parameter - 1};
}

const std::vector<DirectiveRow>& DirectiveTable() {
  static const std::vector<DirectiveRow> rows = {
      {{"#org", "#seek"}, {Fixed("Static/dynamic offset")}},
      {{"#dynamic"}, {Fixed("Dynamic start offset")}},
      {{"="}, {Fixed("Raw text")}},
      {{"#raw", "#binary", "#put"}, {Fixed("Raw data [/ raw type]"), Fixed("[...]")}},
      {{"#include"}, {Fixed("Header file"), Fixed("[...]")}},
      {{"#define", "#const"}, {Fixed("Symbol"), Fixed("Value")}},
      {{"#alias"}, {Fixed("Symbol"), Fixed("Alias")}},
      {{"#erase"}, {Fixed("Start offset"), Fixed("Length")}},
      {{"#eraserange"}, {Fixed("Start offset"), Fixed("End offset")}},
      {{"#remove", "#removeall", "#removestring", "#removemove", "#removemart"},
       {Fixed("Data offset")}},
      {{"#reserve"}, {Fixed("Byte amount")}},
      {{"#braille"}, {Fixed("Braille text")}},
      {{"#clean", "#break", "#stop", "#undefineall", "#deconstall", "#unaliasall", "#definelist",
        "#constlist", "cmdd4"},
       {Fixed(kNoParameters)}},
      {{"#undefine", "#deconst"}, {Fixed("Symbol")}},
      {{"#unalias"}, {Fixed("Alias")}},
      {{"#freespace"}, {Fixed("Free space byte")}},
      {{"autobank"}, {Fixed("On/Off")}},
      {{"if"}, {From(0x06, 1), Fixed("[call, gosub / goto, jump]"), From(0x04, 1)}},
      {{"else"}, {Fixed("[call, gosub / goto, jump]"), From(0x04, 1)}},
      {{"boxset"}, {From(0x09, 1)}},
      {{"cmdd3"}, {Fixed("Unknown")}},
  };
  return rows;
}

// Counts characters, not bytes, so a long line of accented letters is cut at
// the same place as one of plain letters.
std::string_view FirstCharacters(std::string_view utf8, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // UTF-8 continuation bytes (10xxxxxx) don't count, so a cut can only fall before a character's
    // first byte. With count 1, the bytes C3 A9 61 are cut to the two bytes of the accented
    // letter.
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) continue;
    if (seen == count) return utf8.substr(0, i);
    ++seen;
  }
  return utf8;
}

}  // namespace

std::optional<std::vector<std::string>> QuickInfoLines(std::string_view word) {
  const CommandDatabase& db = CommandDatabase::Instance();
  const CommandRecord* record = db.FindByName(word);
  // Scripts write 0x5C as trnbattle.
  if (record == nullptr && word == "trnbattle")
    record = db.Find(SortedNameTable(db).OpcodeByName(word));
  if (record != nullptr) {
    std::vector<std::string> lines;
    for (int i = 0; i < record->param_count; ++i)
      lines.push_back(DatabaseText(record->params[static_cast<std::size_t>(i)].description));
    // Keeps the list from being empty, so the first space after such a command still has a line to
    // make bold.
    if (lines.empty()) lines.emplace_back(kNoParameters);
    return lines;
  }
  const auto lines_of = [](const std::vector<HelpParam>& params) {
    std::vector<std::string> lines;
    for (const HelpParam& line : params) lines.push_back(HelpParamText(line));
    return lines;
  };
  // The macros' lines are those of their Command Help cards.
  if (const std::vector<HelpParam>* params = MacroParams(word)) return lines_of(*params);
  for (const DirectiveRow& row : DirectiveTable()) {
    for (const char* w : row.words) {
      if (word == w) return lines_of(row.lines);
    }
  }
  return std::nullopt;
}

QuickInfoStep DecideQuickInfo(std::string_view line, QuickInfoKey key, bool visible,
                              std::string_view last_word, bool enabled) {
  QuickInfoStep step;
  const bool fills = key == QuickInfoKey::kSpace ||
                     (visible && (key == QuickInfoKey::kBackspace || key == QuickInfoKey::kLetter));
  // Only a space can open a hidden box; letters and backspace merely update a visible one. Other
  // keys leave the box as it is unless they are listed here.
  if (!fills) {
    step.hide =
        key == QuickInfoKey::kEnter || key == QuickInfoKey::kEscape || key == QuickInfoKey::kArrow;
    return step;
  }
  line = FirstCharacters(line, kQuickInfoMaxLine);
  const std::size_t first_space = line.find(' ');
  // Without a space the first word is still being typed, and a leading space leaves no word to
  // look up.
  if (line.empty() || first_space == 0 || first_space == std::string_view::npos) {
    step.hide = true;
    return step;
  }
  const std::string word = LowerAscii(line.substr(0, first_space));
  std::size_t position = 0;  // the parameter being typed: one per space
  for (const char c : line) position += c == ' ' ? 1 : 0;

  // An edit turned the word into another one, so the old box goes before the new lines are filled
  // in.
  if (!last_word.empty() && last_word != word && key != QuickInfoKey::kSpace) step.hide = true;
  std::optional<std::vector<std::string>> lines = QuickInfoLines(word);
  if (!lines) {
    step.hide = true;
    return step;
  }
  if (!enabled) return step;
  step.lines = std::move(*lines);
  if (const CommandRecord* record = CommandDatabase::Instance().FindByName(word))
    step.notes = GameNotes(*record);
  // With two lines, a third space gives position 3, past the end; bold stays -1 and command_word
  // stays empty.
  if (position > step.lines.size()) {
    step.fill = QuickInfoStep::Fill::kNoBold;
    return step;
  }
  step.fill = QuickInfoStep::Fill::kShow;
  // A space was found above, so position is at least 1 and the index never drops below 0.
  step.bold = static_cast<int>(position) - 1;
  step.command_word = word;
  return step;
}

std::string QuickInfoGutterText(int line, int line_count) {
  if (line_count > 9999) {
    // For 12000 lines this gives five digits and so "0000".
    const std::size_t digits = std::to_string(line_count).size();
    return std::string(digits - 1, '0');
  }
  std::string number = std::to_string(line);
  if (number.size() < 4) number.insert(0, 4 - number.size(), '0');
  return number;
}

}  // namespace korvex
