/*
 * Answers the editor's questions about a single script line: what can complete the word being
 * typed, what to show on hover and which symbol a word names. Completions works from the text
 * before the cursor, while WordAt and HoverText go through the lexer's tokens. Statement words
 * come from the command database and the compiler's own tables, later words from the symbols
 * passed in. Lines arrive as Windows-1252 and symbols as UTF-8, so one side is converted before
 * any comparison.
 */
#include "compiler/language_assist.h"

#include <algorithm>
#include <set>

#include "compiler/lexer.h"
#include "compiler/line_preparation.h"
#include "compiler/statement_table.h"
#include "core/command_database.h"
#include "core/command_help.h"
#include "core/quick_info.h"
#include "core/windows1252.h"

namespace korvex {
namespace {

// Tokens are split at single spaces only; a tab stays inside its token.
bool IsSeparator(char c) {
  return c == ' ';
}

// Past the start of a comment or of a text line nothing is a statement word.
bool InsideCommentOrText(std::string_view line, std::size_t column) {
  // Each line is scanned as if no comment ran on into it, since only this one line is known here.
  const compiler::LineLayout layout = compiler::ScanLine(line, false);
  // A cursor exactly at the comment marker still counts as outside, because the text before it is
  // code. The same holds for a cursor in front of the "=" of a text line.
  return column > layout.comment_start || (layout.text_line && column > layout.start);
}

bool IsStatementToken(const compiler::Token& token) {
  return token.kind != compiler::TokenKind::kComment &&
         token.kind != compiler::TokenKind::kTextLine;
}

std::string LowerWord(std::string_view word) {
  std::string lower(word);
  compiler::LowerCase(lower);
  return lower;
}

// Parameter lines of a statement word; "#autobank" shares the lines of the
// plain word the help table knows.
std::optional<std::vector<std::string>> ParameterLines(std::string_view word) {
  std::optional<std::vector<std::string>> lines = QuickInfoLines(word);
  if (!lines && word.size() > 1 && word.front() == '#') lines = QuickInfoLines(word.substr(1));
  return lines;
}

// Gives an empty string when the help table has no entry for the word.
std::string JoinedParameters(std::string_view word) {
  std::string joined;
  if (std::optional<std::vector<std::string>> lines = ParameterLines(word)) {
    for (const std::string& line : *lines) {
      if (!joined.empty()) joined += ", ";
      joined += line;
    }
  }
  return joined;
}

// Every statement word the compiler accepts, built once.
const std::vector<Completion>& StatementWords() {
  // A local static is initialised once even when several threads call at the same time, and is
  // only read afterwards.
  static const std::vector<Completion> words = [] {
    std::vector<Completion> list;
    std::set<std::string, std::less<>> seen;
    auto add = [&](std::string_view name, CompletionKind kind) {
      // The first table to offer a name fixes its kind, so a word that is both a command and a
      // macro is listed as a command.
      if (!seen.emplace(name).second) return;
      list.push_back({.label = std::string(name),
                      .insert_text = std::string(name),
                      .detail = JoinedParameters(name),
                      .kind = kind});
    };
    for (const CommandRecord& record : CommandDatabase::Instance().Records())
      add(record.name, CompletionKind::kCommand);
    for (const auto& [name, kind] : compiler::DirectiveTable())
      add(name, CompletionKind::kDirective);
    for (const auto& [name, kind] : compiler::WordTable()) add(name, CompletionKind::kMacro);
    return list;
  }();
  return words;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  // The size test comes first so that a text shorter than the prefix cannot match. An empty prefix
  // matches everything.
  return text.size() >= prefix.size() &&
         LowerAscii(text.substr(0, prefix.size())) == LowerAscii(prefix);
}

CompletionKind KindOf(SymbolKind kind) {
  // Aliases and every other kind that is not a label are shown as defines.
  return kind == SymbolKind::kLabel ? CompletionKind::kLabel : CompletionKind::kDefine;
}

}  // namespace

std::optional<WordSpan> WordAt(std::string_view line, int column) {
  column = std::clamp(column, 0, static_cast<int>(line.size()));
  std::vector<compiler::Token> tokens;
  compiler::LexLine(line, false, tokens);
  // At a column between a word and the following space, TokenAt gives the word that ends there, so
  // a cursor just behind a word still finds it.
  const compiler::Token* token = compiler::TokenAt(tokens, static_cast<std::size_t>(column));
  if (token == nullptr || !IsStatementToken(*token)) return std::nullopt;
  return WordSpan{static_cast<int>(token->start), static_cast<int>(token->start + token->length)};
}

std::string SymbolKey(std::string_view name) {
  // A name that cannot be expressed in Windows-1252 is lower-cased from its UTF-8 bytes instead.
  return LowerWord(EncodeWindows1252(FromUtf8(name)).value_or(std::string(name)));
}

// The word is already Windows-1252 and is only lower-cased, while each symbol name is converted by
// SymbolKey. The returned pointer refers into the caller's vector and lasts only as long as that
// is left unchanged.
const Symbol* FindSymbol(const std::vector<Symbol>& symbols, std::string_view word) {
  const std::string wanted = LowerWord(word);
  for (const Symbol& symbol : symbols) {
    if (SymbolKey(symbol.name) == wanted) return &symbol;
  }
  return nullptr;
}

std::vector<Completion> Completions(std::string_view line, int column,
                                    const std::vector<Symbol>& symbols) {
  column = std::clamp(column, 0, static_cast<int>(line.size()));
  const std::string_view before = line.substr(0, static_cast<std::size_t>(column));
  std::vector<Completion> out;
  if (InsideCommentOrText(line, before.size())) return out;
  // Walks back to the nearest space. For "  gi" with the cursor at 4, start becomes 2 and the
  // typed part is "gi"; only spaces stand before it, so it is the first word of the statement.
  std::size_t start = before.size();
  while (start > 0 && !IsSeparator(before[start - 1])) --start;
  const std::string_view typed = before.substr(start);
  const bool statement_word = before.substr(0, start).find_first_not_of(' ') == std::string::npos;

  if (statement_word) {
    for (const Completion& word : StatementWords()) {
      if (StartsWithIgnoringCase(word.label, typed)) out.push_back(word);
    }
  } else {
    // Symbol names are UTF-8, so the typed bytes are converted before the prefixes are compared.
    const std::string typed_utf8 = ToUtf8(DecodeWindows1252(typed));
    std::set<std::string, std::less<>> seen;
    for (const Symbol& symbol : symbols) {
      if (!StartsWithIgnoringCase(symbol.name, typed_utf8)) continue;
      if (!seen.insert(symbol.name).second) continue;  // the first definition wins
      out.push_back({.label = symbol.name,
                     .insert_text = symbol.name,
                     .detail = symbol.detail,
                     .kind = KindOf(symbol.kind)});
    }
  }
  // Labels that differ only in case compare equal here, and the stable sort keeps them in the
  // order they were added.
  std::stable_sort(out.begin(), out.end(), [](const Completion& a, const Completion& b) {
    return LowerAscii(a.label) < LowerAscii(b.label);
  });
  return out;
}

std::optional<std::string> HoverText(std::string_view line, int column) {
  const std::optional<WordSpan> span = WordAt(line, column);
  if (!span) return std::nullopt;
  // Only a statement's first word names a command.
  const std::string_view before = line.substr(0, static_cast<std::size_t>(span->start));
  if (before.find_first_not_of(' ') != std::string_view::npos) return std::nullopt;
  const std::string word = LowerWord(line.substr(
      static_cast<std::size_t>(span->start), static_cast<std::size_t>(span->end - span->start)));

  // A negative entry means the word has no reference card. The parameter lines are the fallback,
  // both then and when no card comes back for the entry.
  const int entry = HelpEntryForWord(word);
  if (entry >= 0) {
    if (std::optional<HelpCard> card = HelpCardForEntry(entry)) {
      std::string text = HelpCardText(*card);
      while (!text.empty() && text.back() == '\n') text.pop_back();
      return text;
    }
  }
  const std::optional<std::vector<std::string>> lines = ParameterLines(word);
  if (!lines) return std::nullopt;
  std::string text = word;
  // The word stands on the first line and each parameter on one of its own.
  for (const std::string& param : *lines) text += '\n' + param;
  return text;
}

}  // namespace korvex
