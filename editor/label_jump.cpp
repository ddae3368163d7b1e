/*
 * Finds the jump target in two passes over the text. The first lexes from the top, since a block
 * comment opened earlier decides how the caret's line reads, and keeps the word and token kind
 * under the caret. A label then becomes a line number through the symbols, a number or pointer
 * becomes a ROM offset, and the second pass stops at the first line that matches.
 */
#include "editor/label_jump.h"

#include <QString>
#include <algorithm>

#include "compiler/language_assist.h"
#include "core/rom_image.h"
#include "core/windows1252.h"
#include "editor/line_lexer.h"

namespace korvex {

namespace {

bool EndsLine(QChar c) {
  return c == u'\n' || c == QChar(QChar::ParagraphSeparator);
}

struct Line {
  int number = 0;       // from 0
  qsizetype start = 0;  // in the whole text
  QStringView text;
  // Token positions count from the start of this line; add `start` for a place in the whole text.
  std::vector<compiler::Token> tokens;

  QStringView Of(const compiler::Token& token) const {
    return text.mid(qsizetype(token.start), qsizetype(token.length));
  }
};

// Lexes the lines in order, a block comment carried from one to the next, until
// `visit` returns true.
template <typename Visit>
void ForEachLine(QStringView text, Visit visit) {
  Line line;
  bool in_comment = false;
  // With `<=` an empty text still gives one line, and so does the end after a final separator:
  // "a\n" has size 2 and gives lines starting at 0 and 2.
  while (line.start <= text.size()) {
    qsizetype end = line.start;
    while (end < text.size() && !EndsLine(text[end])) ++end;
    line.text = text.mid(line.start, end - line.start);
    in_comment = LexTextLine(line.text, in_comment, line.tokens);
    if (visit(line)) return;
    line.start = end + 1;
    ++line.number;
  }
}

std::optional<compiler::NumberText> NumberOf(QStringView word) {
  return compiler::ReadNumberText(word.toLatin1().toStdString());
}

// Skips comments, so one in front of "#org" does not hide it; null when the line holds nothing
// else.
const compiler::Token* FirstStatementToken(const std::vector<compiler::Token>& tokens) {
  for (const compiler::Token& token : tokens) {
    if (token.kind != compiler::TokenKind::kComment) return &token;
  }
  return nullptr;
}

// The offset a hexadecimal number or a ROM pointer stands for.
std::optional<std::uint32_t> OffsetOf(QStringView word, compiler::TokenKind kind) {
  const std::optional<compiler::NumberText> number = NumberOf(word);
  if (!number || !number->hex || number->too_big) return std::nullopt;
  const auto value = static_cast<std::uint32_t>(number->value);
  return kind == compiler::TokenKind::kPointer ? PointerToOffset(value) : value;
}

// "#org" or "#seek" with this offset as a number.
bool IsOrgAt(const Line& line, std::uint32_t offset) {
  const compiler::Token* first = FirstStatementToken(line.tokens);
  if (first == nullptr || first->kind != compiler::TokenKind::kDirective) return false;
  const QStringView keyword = line.Of(*first);
  if (keyword.compare(u"#org", Qt::CaseInsensitive) != 0 &&
      keyword.compare(u"#seek", Qt::CaseInsensitive) != 0)
    return false;
  const auto param = std::find_if(line.tokens.begin(), line.tokens.end(),
                                  [](const compiler::Token& t) { return t.index == 1; });
  if (param == line.tokens.end()) return false;
  // Decimal counts here, unlike in OffsetOf: offset 0x800000 also matches "#org 8388608".
  const std::optional<compiler::NumberText> number = NumberOf(line.Of(*param));
  return number && !number->too_big && number->value == std::int64_t(offset);
}

}  // namespace

std::optional<qsizetype> FindLabelJump(QStringView text, int caret_line, int caret_column,
                                       const std::function<std::vector<Symbol>()>& symbols) {
  // The word under the caret, as the compiler reads the line.
  QString word;
  // Stands for "no word" as well: a caret between tokens or past the last line leaves it, and the
  // jump ends below.
  compiler::TokenKind kind = compiler::TokenKind::kComment;
  ForEachLine(text, [&](const Line& line) {
    if (line.number < caret_line) return false;
    const compiler::Token* token =
        compiler::TokenAt(line.tokens, std::size_t(std::max(caret_column, 0)));
    if (token != nullptr) {
      word = line.Of(*token).toString();
      kind = token->kind;
    }
    return true;
  });

  int target_line = -1;
  std::optional<std::uint32_t> offset;
  if (kind == compiler::TokenKind::kLabel) {
    // The checker reads the script as Windows-1252 bytes, so the name is looked up in that form.
    const std::optional<std::string> name = EncodeWindows1252(word.toStdU32String());
    if (!name) return std::nullopt;
    const std::vector<Symbol> known = symbols();
    const Symbol* symbol = FindSymbol(known, *name);
    if (symbol == nullptr || symbol->kind != SymbolKind::kLabel) return std::nullopt;
    target_line = symbol->line - 1;
  } else if (kind == compiler::TokenKind::kNumber || kind == compiler::TokenKind::kPointer) {
    offset = OffsetOf(word, kind);
    if (!offset) return std::nullopt;
  } else {
    return std::nullopt;
  }

  // The defining line: the caret goes to the start of its statement.
  std::optional<qsizetype> found;
  ForEachLine(text, [&](const Line& line) {
    if (offset ? !IsOrgAt(line, *offset) : line.number != target_line) return false;
    const compiler::Token* first = FirstStatementToken(line.tokens);
    // On the caret's own line `found` stays empty, yet the search stops, so a later "#org" with
    // the same offset is not tried.
    if (line.number != caret_line && first != nullptr) found = line.start + qsizetype(first->start);
    return true;
  });
  return found;
}

}  // namespace korvex
