#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/check.h"

// Completion and hover for a script line, shared by the editor and the language
// server. Standard library only, no state: safe from any thread.
//
// Encodings: `line` is one script line as Windows-1252 bytes (no line break), so
// a column counts characters and bytes alike. Every string these functions
// return is UTF-8. Symbol names and details are taken as Check gives them
// (UTF-8; for the plain ASCII names scripts use, the same bytes).
namespace korvex {

enum class CompletionKind {
  kCommand,    // a native command of the command database
  kDirective,  // a "#" word of the compiler
  kMacro,      // a word the compiler expands (msgbox, if, giveitem ...)
  kLabel,      // a label of the script ("@main")
  kDefine,     // a #define or #alias of the script or of a header it reads
};

struct Completion {
  std::string label;        // what the list shows
  std::string insert_text;  // what replaces the word being typed
  // Commands, directives and macro words: their parameters, comma-separated
  // ("No parameters required" for none). Labels: their block kind. Defines and
  // aliases: their value.
  std::string detail;
  CompletionKind kind = CompletionKind::kCommand;
};

// Completions for the word that ends at `column` (0-based; clamped to the line)
// of `line`. The first word of a statement is offered commands, directives and
// macro words; later words labels and defines from `symbols`. A word matches
// when it begins with the typed part, ignoring case; an empty typed part
// matches everything. Sorted by label. Nothing inside a comment or a text line.
std::vector<Completion> Completions(std::string_view line, int column,
                                    const std::vector<Symbol>& symbols);

// The hover text of the statement word under `column` (the character at it, or
// the one before when the column ends the word): a database command's or a
// macro's reference card, or a directive's parameter lines. nullopt elsewhere:
// on a parameter, in a comment, on an unknown word.
std::optional<std::string> HoverText(std::string_view line, int column);

// The characters [start, end) of the lexer's word at `column`, found the way
// hover finds it; nullopt when the column touches no word of the statement (in a
// comment, in a text line, between words). For the underline a hover marks.
struct WordSpan {
  int start = 0;
  int end = 0;
};
std::optional<WordSpan> WordAt(std::string_view line, int column);

// A symbol's name (UTF-8) as scripts compare it: lower-cased Windows-1252.
std::string SymbolKey(std::string_view name);
// The symbol a word of a script (Windows-1252) names, compared as the compiler
// compares names; the first definition wins. nullptr for none.
const Symbol* FindSymbol(const std::vector<Symbol>& symbols, std::string_view word);

}  // namespace korvex
