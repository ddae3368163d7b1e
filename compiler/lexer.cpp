/*
 * Splits one script line into its statement, text and comment parts and classifies the words of
 * the statement. ScanLine decides where comments begin and end, and LexLine turns that layout into
 * tokens ordered from left to right. The result of LexLine says whether a block comment runs on,
 * and the caller passes it as in_comment for the next line, so lines have to be lexed in order.
 * TokenAt then finds the token at a position.
 */
#include "compiler/lexer.h"

#include "core/rom_image.h"

namespace korvex::compiler {
namespace {

// The first line-comment marker ("'", ";" or "//") at or after `from`, or the
// line's size. Cutting at each marker in turn comes to cutting at the earliest.
std::size_t LineCommentStart(std::string_view line, std::size_t from) {
  for (std::size_t at = line.find_first_of("';/", from); at != std::string_view::npos;
       at = line.find_first_of("';/", at + 1)) {
    // A single "/" is passed over: in "a/b//c" the result is 3, the start of the "//".
    if (line[at] != '/' || (at + 1 < line.size() && line[at + 1] == '/')) return at;
  }
  return line.size();
}

// Removes spaces only, so a tab at the end stays part of the last word, and never goes below
// start.
std::size_t TrimmedEnd(std::string_view line, std::size_t start, std::size_t end) {
  while (end > start && line[end - 1] == ' ') --end;
  return end;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsHexPrefix(std::string_view text) {
  return text.size() >= 2 && ((text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) ||
                              (text[0] == '&' && (text[1] == 'h' || text[1] == 'H')));
}

TokenKind WordKind(std::string_view word, std::size_t index) {
  // A "#" word is a directive only at index 0; further on it is classified like any other word.
  if (index == 0 && word.front() == '#') return TokenKind::kDirective;
  if (IsLabel(word)) return TokenKind::kLabel;
  const std::optional<NumberText> number = ReadNumberText(word);
  if (!number) return TokenKind::kWord;
  // Oversized and negative values are ruled out before the cast, which would otherwise turn -1
  // into 0xFFFFFFFF.
  const bool pointer = !number->too_big && number->value >= 0 &&
                       IsRomPointer(static_cast<std::uint32_t>(number->value));
  return pointer ? TokenKind::kPointer : TokenKind::kNumber;
}

}  // namespace

bool IsTextLine(std::string_view statement) {
  return !statement.empty() && statement.front() == '=';
}

// A lone "@" counts as a label here; MeasureOrg rejects it on its own.
bool IsLabel(std::string_view word) {
  return !word.empty() && word.front() == '@';
}

// The statement lies in [start, end). Whatever is before comment_end belongs to a comment from an
// earlier line, and whatever is from comment_start on is a comment of this line.
LineLayout ScanLine(std::string_view line, bool in_comment) {
  LineLayout out;
  out.comment_start = line.size();
  if (in_comment) {
    const std::size_t close = line.find("*/");
    if (close == std::string_view::npos) {
      out.comment_end = out.start = out.end = line.size();
      out.comment_runs_on = true;
      return out;
    }
    // The rest of the line is a statement of its own, in which "/*" opens nothing.
    out.comment_end = out.start = close + 2;
    if (IsTextLine(line.substr(out.start))) {
      out.text_line = true;
      out.end = line.size();
      return out;
    }
    out.comment_start = LineCommentStart(line, out.start);
    out.end = TrimmedEnd(line, out.start, out.comment_start);
    return out;
  }
  if (IsTextLine(line)) {
    out.text_line = true;
    const std::size_t open = line.find("/*");
    out.end = open == std::string_view::npos ? line.size() : open;
    out.comment_start = out.end;
    // A "*/" anywhere in the line ends the comment, even one before the "/*".
    out.comment_runs_on =
        open != std::string_view::npos && line.find("*/") == std::string_view::npos;
    return out;
  }
  const std::size_t cut = LineCommentStart(line, 0);
  const std::string_view code = line.substr(0, cut);
  const std::size_t open = code.find("/*");
  if (open == std::string_view::npos) {
    out.comment_start = cut;
  } else {
    // What follows the comment's end on the same line is dropped with it.
    out.comment_start = open;
    out.comment_runs_on = code.find("*/") == std::string_view::npos;
  }
  out.end = TrimmedEnd(line, 0, out.comment_start);
  return out;
}

std::optional<NumberText> ReadNumberText(std::string_view word) {
  NumberText number;
  if (IsHexPrefix(word)) {
    const std::string_view digits = word.substr(2);
    // A bare prefix such as "0x" is not a number.
    if (digits.empty()) return std::nullopt;
    number.hex = true;
    for (char c : digits) {
      const int d = HexDigit(c);
      if (d < 0) return std::nullopt;
      number.value = number.value * 16 + d;
      if (number.value > 0xFFFFFFFFLL) {
        number.too_big = true;
        // Pinning the value just above 32 bits keeps the 64-bit product from overflowing however
        // many digits follow. The loop goes on all the same, so that a later character that is no
        // digit still makes the word no number.
        number.value = 0x100000000LL;
      }
    }
    return number;
  }
  std::size_t i = 0;
  bool negative = false;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) {
    negative = word[i] == '-';
    ++i;
  }
  // Rejects an empty word as well as a lone sign.
  if (i == word.size()) return std::nullopt;
  for (; i < word.size(); ++i) {
    const char c = word[i];
    if (c < '0' || c > '9') return std::nullopt;
    number.value = number.value * 10 + (c - '0');
    if (number.value > 0xFFFFFFFFLL) {
      number.too_big = true;
      number.value = 0x100000000LL;
    }
  }
  // The sign is applied last, so an oversized negative number ends as -0x100000000 with too_big
  // still set.
  if (negative) number.value = -number.value;
  return number;
}

bool LexLine(std::string_view line, bool in_comment, std::vector<Token>& tokens) {
  tokens.clear();
  const LineLayout layout = ScanLine(line, in_comment);
  if (layout.comment_end > 0) tokens.push_back({TokenKind::kComment, 0, layout.comment_end, 0});
  if (layout.text_line) {
    tokens.push_back({TokenKind::kTextLine, layout.start, layout.end - layout.start, 0});
  } else {
    std::size_t index = 0;
    std::size_t start = layout.start;
    while (start < layout.end) {
      std::size_t space = line.find(' ', start);
      // A space beyond the statement's end lies in the trailing comment, so the last word is cut
      // at the end instead.
      if (space == std::string_view::npos || space > layout.end) space = layout.end;
      if (space > start) {
        const std::string_view word = line.substr(start, space - start);
        tokens.push_back({WordKind(word, index), start, word.size(), index});
      }
      start = space + 1;
      // Counts every space, including repeated ones: in "a  b" the word b has index 2, because the
      // empty piece between the spaces takes index 1.
      ++index;
    }
  }
  if (layout.comment_start < line.size()) {
    tokens.push_back(
        {TokenKind::kComment, layout.comment_start, line.size() - layout.comment_start, 0});
  }
  return layout.comment_runs_on;
}

const Token* TokenAt(const std::vector<Token>& tokens, std::size_t at) {
  const Token* ending = nullptr;
  for (const Token& token : tokens) {
    // A token that covers the position wins over one that ends there. With a word in [0, 2) and a
    // comment starting at 2, position 2 gives the comment; if a space follows instead, it gives
    // the word.
    if (at >= token.start && at < token.start + token.length) return &token;
    if (at == token.start + token.length) ending = &token;
  }
  return ending;
}

}  // namespace korvex::compiler
