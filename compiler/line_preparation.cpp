/*
 * Turns a whole script text into prepared lines and cuts such a line into tokens. Preparation
 * walks the lines in order, since whether a line starts inside a block comment depends on the one
 * before. Tokens are views, so they are cut after preparation, which changes the strings they
 * would point into. The case functions replace byte for byte, so positions hold.
 */
#include "compiler/line_preparation.h"

#include <algorithm>

namespace korvex::compiler {

std::vector<std::string> SplitSourceLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      // For CR LF this steps onto the LF and the line below steps past it, so the pair counts as
      // one break: "a\r\nb" leaves start at 3.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = ++i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::vector<std::string> PrepareLines(std::vector<std::string> source,
                                      std::vector<std::size_t>* starts) {
  if (starts != nullptr) starts->assign(source.size(), 0);
  bool in_comment = false;
  for (std::size_t i = 0; i < source.size(); ++i) {
    std::string& line = source[i];  // prepared in place
    const LineLayout layout = ScanLine(line, in_comment);
    in_comment = layout.comment_runs_on;
    // The tail goes first: layout.end counts from the start of the uncut line, and erasing the
    // front would shift it.
    line.erase(layout.end);
    line.erase(0, layout.start);
    if (!layout.text_line) LowerCase(line);
    if (starts != nullptr && !line.empty()) (*starts)[i] = layout.start;
  }
  return source;
}

void LowerCase(std::string& text) {
  for (char& ch : text) {
    auto c = static_cast<unsigned char>(ch);
    // 0xD7 is the multiplication sign, which sits among the capitals but has no lower case.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
      c = static_cast<unsigned char>(c + 0x20);
    } else if (c == 0x8A || c == 0x8C || c == 0x8E) {
      c = static_cast<unsigned char>(c + 0x10);
    } else if (c == 0x9F) {
      c = 0xFF;
    }
    ch = static_cast<char>(c);
  }
}

void UpperCase(std::string& text) {
  for (char& ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) {
      c = static_cast<unsigned char>(c - 0x20);
    } else if (c == 0x9A || c == 0x9C || c == 0x9E) {
      c = static_cast<unsigned char>(c - 0x10);
    } else if (c == 0xFF) {
      c = 0x9F;
    }
    ch = static_cast<char>(c);
  }
}

void SplitTokens(std::string_view line, std::vector<std::string_view>& tokens) {
  tokens.clear();
  tokens.reserve(static_cast<std::size_t>(std::count(line.begin(), line.end(), ' ')) + 1);
  std::size_t start = 0;
  while (true) {
    std::size_t space = line.find(' ', start);
    if (space == std::string_view::npos) {
      // An empty line ends here too, with one empty token, so a caller can rely on tokens[0].
      tokens.push_back(line.substr(start));
      return;
    }
    tokens.push_back(line.substr(start, space - start));
    start = space + 1;
  }
}

}  // namespace korvex::compiler
