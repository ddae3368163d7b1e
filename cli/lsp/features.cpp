/*
 * Turns an open document and the result of its last check into the protocol's JSON answers.
 * Problems and symbols carry lines and columns from 1; they are lowered to 0 here, and InScript
 * then decides between DocumentRange, which converts the script's columns to UTF-16, and
 * HeaderRange for other files. Hover, definition and the offset lookup start from WordUnder, while
 * Statements splits the script again wherever an #include or #org line has to be found. Nothing is
 * kept between calls, and the document is only read.
 */
#include "cli/lsp/features.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "cli/lsp/file_uri.h"
#include "compiler/header_reader.h"
#include "compiler/language_assist.h"
#include "compiler/line_preparation.h"
#include "compiler/number_reader.h"
#include "core/rom_image.h"
#include "core/windows1252.h"

namespace korvex::lsp {

namespace {

using nlohmann::json;

// Protocol enumerations.
constexpr int kSeverityError = 1;
constexpr int kSeverityWarning = 2;
constexpr int kCompletionMethod = 2;
constexpr int kCompletionFunction = 3;
constexpr int kCompletionKeyword = 14;
constexpr int kCompletionReference = 18;
constexpr int kCompletionConstant = 21;
constexpr int kSymbolNamespace = 3;
constexpr int kSymbolFunction = 12;
constexpr int kSymbolVariable = 13;
constexpr int kSymbolConstant = 14;
constexpr int kSymbolString = 15;
constexpr int kSymbolArray = 18;
constexpr int kSymbolEvent = 24;

json Position(int line, int character) {
  return {{"line", line}, {"character", character}};
}

// A range of the document's own text, columns in characters.
json DocumentRange(const DocumentText& text, int line, int start, int end) {
  // Utf16At limits both columns to the line, so a length that runs too far is cut at the line's
  // end: columns 3 to 20 of a 10-character ASCII line become 3 to 10.
  return {{"start", Position(line, text.Utf16At(line, start))},
          {"end", Position(line, text.Utf16At(line, end))}};
}

// A range in a header file: Windows-1252 characters are all one UTF-16 unit.
json HeaderRange(int line, int column, int length) {
  return {{"start", Position(line, column)}, {"end", Position(line, column + length)}};
}

// An empty file name stands for the script itself, which also covers a document that has no path.
bool InScript(const OpenDocument& document, const std::string& file) {
  return file.empty() || file == document.path;
}

// Works on the path's text alone for "." and "..", without following links. If the absolute path
// cannot be formed, the path is returned as given.
std::string AbsolutePath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

// For the script this is the document's own URI, not one rebuilt from its path, which could be
// spelled differently and look like another file to the client.
std::string UriOf(const OpenDocument& document, const std::string& file) {
  return InScript(document, file) ? document.uri : FileUriFromPath(AbsolutePath(file));
}

std::string Lower(std::string text) {
  compiler::LowerCase(text);
  return text;
}

// Both slashes count as separators, so "inc/a.h" and "inc\a.h" both give "a.h" on any platform.
std::string FileName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The length test keeps a lone quote as it is; its first and last characters are the same one.
std::string_view Unquoted(std::string_view token) {
  if (token.size() >= 2 && token.front() == '"' && token.back() == '"')
    return token.substr(1, token.size() - 2);
  return token;
}

// The script's statements: lines without comments, lower-cased, split into tokens.
struct Statement {
  int line = 0;  // from 0
  std::vector<std::string> tokens;
};

// The index of a prepared line is used as its line number in the document, so PrepareLines has to
// give one entry per source line, in order. Each statement returned has at least one token and
// none of them is empty, which is why callers read tokens[0] without a test.
std::vector<Statement> Statements(const DocumentText& text) {
  const std::vector<std::string> prepared =
      compiler::PrepareLines(compiler::SplitSourceLines(text.Script()));
  std::vector<Statement> statements;
  std::vector<std::string_view> tokens;
  for (std::size_t i = 0; i < prepared.size(); ++i) {
    if (prepared[i].empty() || compiler::IsTextLine(prepared[i])) continue;
    compiler::SplitTokens(prepared[i], tokens);
    Statement statement{.line = static_cast<int>(i), .tokens = {}};
    for (std::string_view token : tokens) {
      // Copied into strings, so that the result does not depend on the prepared lines, which are
      // local to this function.
      if (!token.empty()) statement.tokens.emplace_back(token);
    }
    if (!statement.tokens.empty()) statements.push_back(std::move(statement));
  }
  return statements;
}

// The line of the #include that brings in a header, so that the header's
// problems show where the user can act on them; line 0 for headers every
// check reads.
int IncludeLine(const std::vector<Statement>& statements, const std::string& header) {
  // Only file names are compared, without folders and in lower case, since the statements' tokens
  // are lower-cased too. The first #include that matches wins.
  const std::string name = Lower(FileName(header));
  for (const Statement& statement : statements) {
    if (statement.tokens[0] != "#include") continue;
    for (std::size_t i = 1; i < statement.tokens.size(); ++i) {
      if (FileName(Unquoted(statement.tokens[i])) == name) return statement.line;
    }
  }
  return 0;
}

std::string CodePointName(char32_t c) {
  // Room enough for "U+", up to 8 hexadecimal digits and the terminator. Short values are padded
  // to 4 digits: E9 gives U+00E9, while 1F600 gives U+1F600.
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
  return buffer;
}

// The second word of a line as written (the compiler's tokens are lower-cased).
std::string SecondWord(std::string_view line) {
  std::vector<std::string_view> tokens;
  compiler::SplitTokens(line, tokens);
  int seen = 0;
  for (std::string_view token : tokens) {
    // The counter moves only for tokens that are not empty, so empty ones from the splitter do not
    // shift the count.
    if (!token.empty() && ++seen == 2) return std::string(token);
  }
  return {};
}

// The lower limits keep a symbol without a position, given as 0, at the top of its file instead of
// at -1, and make the range at least one character long.
json SymbolLocation(const OpenDocument& document, const Symbol& symbol) {
  const int line = std::max(symbol.line - 1, 0);
  const int column = std::max(symbol.column - 1, 0);
  const int length = std::max(symbol.length, 1);
  if (InScript(document, symbol.file)) {
    return {{"uri", document.uri},
            {"range", DocumentRange(document.text, line, column, column + length)}};
  }
  return {{"uri", UriOf(document, symbol.file)}, {"range", HeaderRange(line, column, length)}};
}

// Fills `span` only when a word is found, so callers test the result before they use it. The view
// returned points into the document's script and is valid only as long as that is.
std::optional<std::string_view> WordUnder(const OpenDocument& document, int line, int column,
                                          WordSpan* span) {
  const std::string_view text = document.text.Line(line);
  const std::optional<WordSpan> word = WordAt(text, column);
  if (!word) return std::nullopt;
  *span = *word;
  return text.substr(static_cast<std::size_t>(word->start),
                     static_cast<std::size_t>(word->end - word->start));
}

int CompletionKindNumber(CompletionKind kind) {
  switch (kind) {
    case CompletionKind::kCommand:
      return kCompletionFunction;
    case CompletionKind::kDirective:
      return kCompletionKeyword;
    case CompletionKind::kMacro:
      return kCompletionMethod;
    case CompletionKind::kLabel:
      return kCompletionReference;
    case CompletionKind::kDefine:
      return kCompletionConstant;
  }
  return kCompletionFunction;
}

// The check's detail text picks the icon of a label; a detail not listed here falls back to a
// variable. Symbols that are not labels are all shown as constants.
int SymbolKindNumber(const Symbol& symbol) {
  if (symbol.kind != SymbolKind::kLabel) return kSymbolConstant;
  if (symbol.detail == "script") return kSymbolFunction;
  if (symbol.detail == "string" || symbol.detail == "braille") return kSymbolString;
  if (symbol.detail == "movement") return kSymbolEvent;
  if (symbol.detail == "mart") return kSymbolArray;
  return kSymbolVariable;
}

}  // namespace

// Gathers three sources in order: the problems of the check, the failure of the check as a whole,
// and the characters Windows-1252 cannot hold. The whole list is built anew on each call, as the
// protocol expects: what is published replaces what the client showed before.
json Diagnostics(const OpenDocument& document) {
  const DocumentText& text = document.text;
  const int last_line = std::max(text.LineCount() - 1, 0);
  json list = json::array();
  const std::vector<Statement> statements = Statements(text);
  for (const Problem& problem : document.check.problems) {
    json diagnostic = {
        {"severity", problem.severity == Severity::kError ? kSeverityError : kSeverityWarning},
        {"code", problem.code},
        {"source", "korvex"},
        {"message", problem.message}};
    const int line = std::clamp(problem.line - 1, 0, last_line);
    const int column = std::max(problem.column - 1, 0);
    if (InScript(document, problem.file)) {
      diagnostic["range"] = DocumentRange(text, line, column, column + std::max(problem.length, 1));
    } else {
      // A diagnostic can only lie in the document it is published for, so a header's problem marks
      // the whole #include line. The header's name and line go into the message, and the related
      // information leads to the spot itself.
      const int include = IncludeLine(statements, problem.file);
      diagnostic["range"] =
          DocumentRange(text, include, 0, static_cast<int>(text.Line(include).size()));
      diagnostic["message"] = "In " + FileName(problem.file) + ", line " +
                              std::to_string(problem.line) + ": " + problem.message;
      diagnostic["relatedInformation"] =
          json::array({{{"location",
                         {{"uri", UriOf(document, problem.file)},
                          {"range", HeaderRange(std::max(problem.line - 1, 0), column,
                                                std::max(problem.length, 1))}}},
                        {"message", problem.message}}});
    }
    list.push_back(std::move(diagnostic));
  }
  if (!document.check.failure.empty()) {
    // A failure of the whole check belongs to no line, so it gets an empty range at the start of
    // the text.
    list.push_back({{"range", DocumentRange(text, 0, 0, 0)},
                    {"severity", kSeverityError},
                    {"code", "check-failed"},
                    {"source", "korvex"},
                    {"message", document.check.failure}});
  }
  // Saved as Windows-1252, such a character would be lost: say so where it is.
  for (const UnencodableCharacter& bad : text.Unencodable()) {
    list.push_back(
        {{"range", DocumentRange(text, bad.line, bad.column, bad.column + 1)},
         {"severity", kSeverityError},
         {"code", "not-windows-1252"},
         {"source", "korvex"},
         {"message", "Script files are Windows-1252, which has no " + CodePointName(bad.character) +
                         " (" + ToUtf8(std::u32string(1, bad.character)) +
                         "); the check reads \"?\" in its place."}});
  }
  // The version tells the client which state of the text these ranges belong to.
  return {{"uri", document.uri}, {"version", document.version}, {"diagnostics", std::move(list)}};
}

json CompletionsAt(const OpenDocument& document, int line, int column) {
  const std::string_view text = document.text.Line(line);
  // The typed part runs from the word's start to the caret, as the engine reads it.
  int start = column;
  // With the caret at column 7 in a word from 4 to 10, the range is 4 to 7: the choice replaces
  // what was typed and leaves the rest of the word. With no word, or one that starts at the caret,
  // the range is empty and the choice is inserted.
  if (const std::optional<WordSpan> word = WordAt(text, column); word && word->start < column)
    start = word->start;
  const json range = DocumentRange(document.text, line, start, column);
  json items = json::array();
  for (const Completion& completion : Completions(text, column, document.check.symbols)) {
    // The client filters by the label, while the text it inserts comes from insert_text, so the
    // two may differ.
    items.push_back({{"label", completion.label},
                     {"kind", CompletionKindNumber(completion.kind)},
                     {"detail", completion.detail},
                     {"filterText", completion.label},
                     {"textEdit", {{"range", range}, {"newText", completion.insert_text}}}});
  }
  // Marked complete, so the client may narrow this list itself while the user types on, without
  // asking again.
  return {{"isIncomplete", false}, {"items", std::move(items)}};
}

// HoverText is asked first; the symbols of the last check are searched only when it has no card,
// so its card wins when both know the word.
json HoverAt(const OpenDocument& document, int line, int column) {
  WordSpan span;
  const std::optional<std::string_view> word = WordUnder(document, line, column, &span);
  if (!word) return nullptr;
  std::optional<std::string> card = HoverText(document.text.Line(line), column);
  if (!card) {
    // A parameter that names a label or a define: where it comes from.
    const Symbol* symbol = FindSymbol(document.check.symbols, *word);
    if (!symbol) return nullptr;
    const std::string place =
        InScript(document, symbol->file)
            ? "line " + std::to_string(symbol->line)
            : FileName(symbol->file) + ", line " + std::to_string(symbol->line);
    card = symbol->kind == SymbolKind::kLabel
               ? symbol->name + ": " + symbol->detail + " label (" + place + ")"
               : symbol->name + " = " + symbol->detail + " (" + place + ")";
  }
  return {{"contents", {{"kind", "plaintext"}, {"value", *card}}},
          {"range", DocumentRange(document.text, line, span.start, span.end)}};
}

std::optional<std::uint32_t> OrgOffsetAt(const OpenDocument& document, int line, int column) {
  WordSpan span;
  const std::optional<std::string_view> word = WordUnder(document, line, column, &span);
  // A word that starts at column 0 is the first on its line and so cannot be the operand.
  if (!word || span.start == 0) return std::nullopt;
  for (const Statement& statement : Statements(document.text)) {
    // Two tokens are needed before the second is read. PlacedOffset gets the lower-cased directive
    // and operand and decides whether they give an offset.
    if (statement.line == line && statement.tokens.size() >= 2)
      return compiler::PlacedOffset(statement.tokens[0], statement.tokens[1]);
  }
  return std::nullopt;
}

// A symbol of the last check takes precedence; only a word that names none is tried as a header.
json DefinitionAt(const OpenDocument& document, int line, int column) {
  WordSpan span;
  const std::optional<std::string_view> word = WordUnder(document, line, column, &span);
  if (!word) return nullptr;
  if (const Symbol* symbol = FindSymbol(document.check.symbols, *word))
    return SymbolLocation(document, *symbol);
  // A header named by an #include opens at its top.
  for (const Statement& statement : Statements(document.text)) {
    if (statement.line != line || statement.tokens[0] != "#include" || span.start == 0) continue;
    // Uses the word as written, not the statement's token: that one is lower-cased and would miss
    // a file with capitals on a case-sensitive file system. A document without a path passes an
    // empty script folder.
    const std::string path = compiler::ResolveHeaderPath(
        std::string(Unquoted(*word)),
        {.script_folder = document.path.empty()
                              ? std::string()
                              : std::filesystem::path(document.path).parent_path().string(),
         .program_folder = document.program_folder});
    if (path.empty()) return nullptr;
    return {{"uri", FileUriFromPath(AbsolutePath(path))}, {"range", HeaderRange(0, 0, 0)}};
  }
  return nullptr;
}

// Works in three steps: find the directive lines and make a block of each, sort the check's
// symbols into the blocks or the top level, then merge both and order them by line. The blocks
// come from the current text and the symbols from the last check, hence the clamping of their
// lines.
json DocumentSymbols(const OpenDocument& document) {
  const DocumentText& text = document.text;
  const int last_line = std::max(text.LineCount() - 1, 0);
  auto whole_line = [&](int first, int last) {
    return json{
        {"start", Position(first, 0)},
        {"end", Position(last, text.Utf16At(last, static_cast<int>(text.Line(last).size())))}};
  };
  // The #org lines; a block runs to the line before the next one.
  std::vector<int> org_lines;
  // Runs parallel to org_lines, one name per line. Both fill from the top down, which gives the
  // ascending order that the binary search below needs.
  std::vector<std::string> org_names;
  for (const Statement& statement : Statements(text)) {
    if (statement.tokens[0] != "#org" && statement.tokens[0] != "#seek") continue;
    org_lines.push_back(statement.line);
    // Taken from the line itself, because the tokens have lost their capitals. A directive without
    // an operand is listed under its own name. The name is decoded since JSON text is UTF-8 and
    // the script's bytes are Windows-1252.
    std::string name = SecondWord(text.Line(statement.line));
    if (name.empty()) name = statement.tokens[0];
    org_names.push_back(ToUtf8(DecodeWindows1252(name)));
  }
  json blocks = json::array();
  for (std::size_t i = 0; i < org_lines.size(); ++i) {
    int end = i + 1 < org_lines.size() ? org_lines[i + 1] - 1 : last_line;
    while (end > org_lines[i] && text.Line(end).find_first_not_of(" \t") == std::string::npos)
      --end;
    blocks.push_back({{"name", org_names[i]},
                      {"detail", "#org"},
                      {"kind", kSymbolNamespace},
                      {"range", whole_line(org_lines[i], end)},
                      {"selectionRange", whole_line(org_lines[i], org_lines[i])},
                      {"children", json::array()}});
  }
  json top = json::array();
  for (const Symbol& symbol : document.check.symbols) {
    if (!InScript(document, symbol.file)) continue;
    const int line = std::clamp(symbol.line - 1, 0, last_line);
    const json location = SymbolLocation(document, symbol);
    json entry = {{"name", symbol.name},
                  {"detail", symbol.detail},
                  {"kind", SymbolKindNumber(symbol)},
                  {"range", location["range"]},
                  {"selectionRange", location["range"]}};
    const auto block = std::upper_bound(org_lines.begin(), org_lines.end(), line);
    // Symbols that are not labels stay at the top level even when they stand between the lines of
    // a block.
    if (symbol.kind != SymbolKind::kLabel || block == org_lines.begin()) {
      top.push_back(std::move(entry));
      continue;
    }
    // The reference stays valid because `blocks` does not grow in this loop.
    json& parent = blocks[static_cast<std::size_t>(block - org_lines.begin() - 1)];
    if (*(block - 1) == line &&
        SymbolKey(symbol.name) == SymbolKey(parent["name"].get<std::string>())) {
      // The label the #org line itself defines names the block.
      parent["detail"] = symbol.detail;
      parent["kind"] = SymbolKindNumber(symbol);
    } else if (parent["range"]["end"]["line"].get<int>() >= line) {
      // Compared with the shortened range, so a label is nested only if its line lies inside its
      // parent's.
      parent["children"].push_back(std::move(entry));
    } else {
      top.push_back(std::move(entry));
    }
  }
  for (json& block : blocks) top.push_back(std::move(block));
  // The sort must be stable: entries on the same line keep their order, symbols as the check lists
  // them and then the block.
  std::stable_sort(top.begin(), top.end(), [](const json& a, const json& b) {
    return a["range"]["start"]["line"].get<int>() < b["range"]["start"]["line"].get<int>();
  });
  return top;
}

}  // namespace korvex::lsp
