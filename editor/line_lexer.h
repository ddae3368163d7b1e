#pragma once

#include <QStringView>
#include <vector>

#include "compiler/lexer.h"

// The compiler's lexer over a line of the text box. Only ASCII has a meaning to
// the lexer, so every other character stands in as one plain byte: the tokens'
// positions are the line's own characters.
namespace korvex {

// As compiler::LexLine.
bool LexTextLine(QStringView line, bool in_comment, std::vector<compiler::Token>& tokens);
// Whether a block comment runs on past the line, without its tokens.
bool CommentRunsOn(QStringView line, bool in_comment);

}  // namespace korvex
