#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The lexical rules of Ivrel in one place: what a comment, a text line, a label, a
// number and a directive are. The compiler's line preparation, the checker, the
// language assist, the editor's colours and its label jump all read a line
// through here, so they never disagree. Lines are Windows-1252 bytes; a caller
// with other text maps each character to one byte (anything outside ASCII is a
// plain letter to the lexer) and keeps the positions.
namespace korvex::compiler {

// Where the statement of one source line lies once its comments are cut, in the
// compiler's words. Positions are bytes of the source line.
struct LineLayout {
  // [0, comment_end) is a block comment that ran in from the line before (0: none).
  std::size_t comment_end = 0;
  // The statement: [start, end), trailing spaces of a statement that is not a
  // text line excluded. Empty (start == end) for a line with none.
  std::size_t start = 0;
  std::size_t end = 0;
  // [comment_start, line end) is comment: a line comment, or a block comment with
  // whatever the compiler drops after it on the same line. The line's size: none.
  std::size_t comment_start = 0;
  bool text_line = false;        // the statement begins with "="
  bool comment_runs_on = false;  // a block comment continues into the next line
};

// The comment rules: line comments "'", ";" and "//" (not in text lines), then a
// block comment "/*" ... "*/" (text lines included). A line in which a block
// comment closes, or which one runs into and out of, opens no further one.
// `in_comment`: a block comment runs into this line from the one before.
LineLayout ScanLine(std::string_view line, bool in_comment);

bool IsTextLine(std::string_view statement);

// A dynamic label as the compiler takes it: any word that begins with "@" ("@"
// alone is a label without a name, which the compiler refuses as such).
bool IsLabel(std::string_view word);

// A number in the compiler's syntax: a decimal with an optional sign, or
// hexadecimal after "0x" or "&H" (either case), digits of either case.
struct NumberText {
  bool hex = false;
  bool too_big = false;    // above 0xFFFFFFFF (value is then 0x100000000)
  std::int64_t value = 0;  // decimal: signed; hexadecimal: unsigned
};
std::optional<NumberText> ReadNumberText(std::string_view word);

enum class TokenKind {
  kComment,
  kTextLine,   // a whole "=" line (its comment markers are text)
  kLabel,      // "@name"
  kNumber,     // a number that is no ROM pointer
  kPointer,    // a number whose value is a ROM pointer (0x08xxxxxx, 0x09xxxxxx)
  kDirective,  // the first word of a statement when it begins with "#"
  kWord,       // anything else: commands, the compiler's words, defines
};

struct Token {
  TokenKind kind = TokenKind::kWord;
  std::size_t start = 0;  // in the source line
  std::size_t length = 0;
  // Statement words: the compiler's token number (words are split at single
  // spaces, so two spaces make an empty word that gets no token here).
  std::size_t index = 0;
};

// The tokens of one line in order, into `tokens` (cleared first); returns whether
// a block comment runs on into the next line. Empty words get no token; a tab
// stays inside its word, as the compiler reads it.
bool LexLine(std::string_view line, bool in_comment, std::vector<Token>& tokens);

// The token that holds position `at` of the line, or the one that ends there;
// nullptr when none does.
const Token* TokenAt(const std::vector<Token>& tokens, std::size_t at);

}  // namespace korvex::compiler
