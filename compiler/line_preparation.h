#pragma once

#include <string>
#include <string_view>
#include <vector>

// Turning script text into prepared lines: line comments, block comments across
// lines, trailing spaces, lower case; and splitting a prepared line into tokens.
namespace korvex::compiler {

// Splits at CR LF, CR or LF. A final line break does not start another line.
std::vector<std::string> SplitSourceLines(std::string_view text);

// One prepared line per source line, in order (lines inside block comments come
// out empty), so that line numbers agree in both passes. Text lines (first
// character "=") keep their case and comment markers.
std::vector<std::string> PrepareLines(std::vector<std::string> source);

bool IsTextLine(std::string_view line);

// Where in its source line a prepared line begins: 0, or just past the "*/" of a
// block comment that ended on the line. Positions inside agree from there on.
std::size_t PreparedLineStart(std::string_view source, std::string_view prepared);

// Windows-1252 letters to lower or upper case (ASCII and the accented letters).
void LowerCase(std::string& text);
void UpperCase(std::string& text);

// Splits at every single space: two spaces give an empty token, a leading space an
// empty keyword; tabs stay inside their tokens.
void SplitTokens(std::string_view line, std::vector<std::string_view>& tokens);

}  // namespace korvex::compiler
