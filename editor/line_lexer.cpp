/*
 * Gives the compiler's lexer one byte for each UTF-16 unit of a line, so token positions index the
 * QStringView directly.
 */
#include "editor/line_lexer.h"

#include <string>

namespace korvex {

namespace {

// One buffer per thread: the highlighter lexes line after line.
std::string_view Bytes(QStringView line) {
  // The returned view points into this buffer; the next call on the same thread overwrites it.
  thread_local std::string bytes;
  bytes.resize(static_cast<std::size_t>(line.size()));
  for (qsizetype i = 0; i < line.size(); ++i) {
    const char16_t c = line[i].unicode();
    bytes[static_cast<std::size_t>(i)] = c < 0x80 ? static_cast<char>(c) : '\x80';
  }
  return bytes;
}

}  // namespace

bool LexTextLine(QStringView line, bool in_comment, std::vector<compiler::Token>& tokens) {
  return compiler::LexLine(Bytes(line), in_comment, tokens);
}

bool CommentRunsOn(QStringView line, bool in_comment) {
  return compiler::ScanLine(Bytes(line), in_comment).comment_runs_on;
}

}  // namespace korvex
