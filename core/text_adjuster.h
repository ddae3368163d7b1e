#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/game.h"

// The Text Adjuster's logic: dialogue text wrapped to the width of the games'
// message box while it is typed, shown with short forms for bracket texts, and
// converted into one "= ..." string line with \n, \l and \p breaks.
//
// Texts are code points with lines separated by '\n' (one character, as a text
// box holds them); an empty line separates two message boxes.
namespace korvex {

inline constexpr int kMinTextLimit = 10;
inline constexpr int kMaxTextLimit = 40;
inline constexpr int kDefaultTextLimit = 34;
// What the input box holds at most.
inline constexpr std::size_t kMaxAdjusterText = 999;

struct ShortForm {
  std::u32string_view bracket;  // "[player]"
  std::u32string_view shown;    // "$player"
};
// The 135 pairs, in their fixed order.
std::span<const ShortForm> ShortFormTable();
// The text with every bracket text of the table as its short form: what the
// Text Adjuster shows and counts against the limit.
std::u32string WithShortForms(std::u32string_view text);

// A short form the wrap pass put in for a bracket text that was typed.
struct ShortFormMark {
  std::size_t start = 0;
  std::size_t entry = 0;  // index into ShortFormTable()
  std::size_t End() const;
  friend bool operator==(const ShortFormMark&, const ShortFormMark&) = default;
};

// The colour of the count: green while short, orange past half the limit, red
// from three quarters on.
enum class CountColour { kGreen, kOrange, kRed };
CountColour CountColourFor(int count, int limit);

// What a typed character becomes in the input box.
enum class TypedKey {
  kAccept,
  kRefuse,
  kNewLine,        // a space on a full line starts the next one
  kRefuseAndWrap,  // the caret's line is over the limit: wrap instead
};
// before_caret is the character left of the caret (0 at the start);
// line_length the length of the caret's line.
TypedKey ClassifyTypedCharacter(char32_t typed, char32_t before_caret, int line_length, int limit);

// The text of a string line ("= Hello\nthere\pBye") as the input box takes it;
// nothing when the line does not begin with "= " or is shorter than 3.
std::optional<std::u32string> AdjusterTextFromStringLine(std::u32string_view line);

// The limit box: what it shows after an edit and whether the text is re-flowed.
struct LimitBoxResult {
  std::u32string box;
  bool reflow = false;
};

class TextAdjuster {
 public:
  // max_length: where a wrap pass cuts the text (std::u32string::npos: never).
  explicit TextAdjuster(std::size_t max_length = kMaxAdjusterText) : max_length_(max_length) {}

  int Limit() const { return limit_; }
  // Held to 10..40.
  void SetLimit(int limit);

  const std::u32string& Text() const { return text_; }
  std::size_t Caret() const { return caret_; }
  const std::vector<ShortFormMark>& Marks() const { return marks_; }
  bool Empty() const { return text_.empty(); }
  // The length of the line that holds the caret.
  int CaretLineLength() const;
  // The width in pixels the game draws the line holding `position` with, its
  // short forms as the text codes they stand for. A hint beside the limit, which
  // stays what the wrap counts.
  int LineWidth(std::size_t position, GameFamily family) const;

  // The box's text after an edit, with its caret: short forms the edit did not
  // touch keep their meaning; then a wrap pass. Text() is what the box shows.
  void TakeText(std::u32string_view text, std::size_t caret);
  // A paste puts the caret at the end of the text after the next wrap pass.
  void SetCaretToEnd() { caret_to_end_ = true; }
  void Clear();

  // Convert: cuts each line to the limit and trims it (wrapping again), then
  // builds the string line with every short form back as its bracket text.
  std::u32string Convert();
  // The limit box changed; a re-flow joins the lines and wraps at the new limit.
  LimitBoxResult EditLimitBox(std::u32string_view box);
  // The limit box lost the focus: what it shows now.
  LimitBoxResult LeaveLimitBox(std::u32string_view box);
  void Reflow();

  // The string line of the current text, Convert's steps without the first.
  std::u32string StringLine() const;

 private:
  void WrapPass();
  // The text from begin to end with every short form back as its bracket text.
  std::u32string WithBracketTexts(std::size_t begin, std::size_t end) const;
  // The line holding `position`: where it begins and ends.
  std::pair<std::size_t, std::size_t> LineAt(std::size_t position) const;
  void ReplaceBracketTexts();
  void BreakLines();
  void CutToMaxLength();
  void FollowEdit(std::u32string_view new_text, std::size_t caret);

  int limit_ = kDefaultTextLimit;
  std::size_t max_length_;
  std::u32string text_;
  std::size_t caret_ = 0;
  bool caret_to_end_ = false;
  std::vector<ShortFormMark> marks_;  // sorted by start, never overlapping
};

// korvex-cli's "text wrap": typed text (lines as typed, "\r\n" or "\n") wrapped
// at the limit and converted.
std::u32string WrapAndConvert(std::u32string_view typed, int limit);

}  // namespace korvex
