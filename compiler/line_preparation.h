#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "compiler/lexer.h"

// Turning script text into prepared lines: the lexer's comments cut, trailing
// spaces, lower case; and splitting a prepared line into tokens.
namespace korvex::compiler {

// Splits at CR LF, CR or LF. A final line break does not start another line.
std::vector<std::string> SplitSourceLines(std::string_view text);

// One prepared line per source line, in order (lines inside block comments come
// out empty), so that line numbers agree in both passes. Text lines (first
// character "=") keep their case and comment markers. `starts`, when given,
// receives where in its source line each prepared line begins (past the "*/" of
// a block comment that ended there, else 0); positions agree from there on.
std::vector<std::string> PrepareLines(std::vector<std::string> source,
                                      std::vector<std::size_t>* starts = nullptr);

// Windows-1252 letters to lower or upper case (ASCII and the accented letters).
void LowerCase(std::string& text);
void UpperCase(std::string& text);

// Splits at every single space: two spaces give an empty token, a leading space an
// empty keyword; tabs stay inside their tokens.
void SplitTokens(std::string_view line, std::vector<std::string_view>& tokens);

}  // namespace korvex::compiler
