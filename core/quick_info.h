#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The decisions of the quick-info box that floats over a script while the user
// types a statement: which parameter lines it shows and which of them is bold.
// Kept apart from the widget so every rule can be checked on plain strings.
namespace korvex {

// The keys the box cares about, as let go in the text box.
enum class QuickInfoKey { kSpace, kBackspace, kLetter, kEnter, kEscape, kArrow, kOther };

struct QuickInfoStep {
  enum class Fill {
    kNone,    // nothing to fill in
    kShow,    // fill the lines, make `bold` bold, place and show the box, restart its timer
    kNoBold,  // more words than parameters: lines normal, width refitted, place kept
  };
  bool hide = false;  // hide the box first
  Fill fill = Fill::kNone;
  std::vector<std::string> lines;  // UTF-8
  int bold = -1;                   // index into lines, -1 for none
  std::vector<std::string> notes;  // the command's game notes, shown under the lines, never bold
  std::string command_word;        // to remember once shown
};

// The longest line the box reads; the rest of a longer line is not looked at.
inline constexpr std::size_t kQuickInfoMaxLine = 1024;

// The parameter lines for a statement's first word (lower case): a database
// command's parameter descriptions ("No parameters required" for none), else
// a macro's Command Help lines, else the directive table; nullopt for a word
// none of them knows.
std::optional<std::vector<std::string>> QuickInfoLines(std::string_view word);

// One key release in the text box. line: the caret line (UTF-8); visible: the
// box is shown now; last_word: the command word shown last ("" at first);
// enabled: the "Inline Command Help" option.
QuickInfoStep DecideQuickInfo(std::string_view line, QuickInfoKey key, bool visible,
                              std::string_view last_word, bool enabled);

// The number text whose width (times one and a half) moves the box right of the
// line-number gutter: the line padded with zeros to four digits, or for texts
// of more than 9999 lines a run of zeros one shorter than the line count's digits.
std::string QuickInfoGutterText(int line, int line_count);

}  // namespace korvex
