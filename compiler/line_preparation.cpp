#include "compiler/line_preparation.h"

#include <algorithm>
#include <optional>

namespace korvex::compiler {
namespace {

void TrimTrailingSpaces(std::string& text) {
  std::size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
}

// Cuts the line before its first "'", then ";", then "//".
void CutLineComments(std::string& line) {
  for (std::string_view marker :
       {std::string_view("'"), std::string_view(";"), std::string_view("//")}) {
    std::size_t at = line.find(marker);
    if (at != std::string::npos) {
      line.erase(at);
      TrimTrailingSpaces(line);
    }
  }
}

// Comment and trailing-space rules of one line, block comments aside.
void CleanLine(std::string& line) {
  if (IsTextLine(line)) return;
  CutLineComments(line);
  TrimTrailingSpaces(line);
}

void Finish(std::string& line) {
  if (!IsTextLine(line)) LowerCase(line);
}

}  // namespace

bool IsTextLine(std::string_view line) {
  return !line.empty() && line.front() == '=';
}

std::size_t PreparedLineStart(std::string_view source, std::string_view prepared) {
  if (prepared.empty() || source.size() < prepared.size()) return 0;
  std::string head(source.substr(0, prepared.size()));
  if (!IsTextLine(prepared)) LowerCase(head);
  if (head == prepared) return 0;
  std::size_t close = source.find("*/");
  return close == std::string_view::npos ? 0 : close + 2;
}

std::vector<std::string> SplitSourceLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = ++i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::vector<std::string> PrepareLines(std::vector<std::string> source) {
  std::vector<std::string>& lines = source;  // prepared in place
  std::size_t i = 0;
  while (i < lines.size()) {
    std::string& line = lines[i];
    CleanLine(line);
    std::size_t open = line.find("/*");
    if (open == std::string::npos) {
      Finish(line);
      ++i;
      continue;
    }
    bool text_line = IsTextLine(line);
    bool closes_here = line.find("*/") != std::string::npos;
    line.erase(open);
    if (!text_line) TrimTrailingSpaces(line);
    Finish(line);
    if (closes_here) {
      ++i;
      continue;
    }
    // The comment runs over the following lines up to the first "*/".
    std::size_t j = i + 1;
    while (j < lines.size()) {
      std::string& inner = lines[j];
      std::size_t close = inner.find("*/");
      if (close == std::string::npos) {
        inner.clear();
        ++j;
        continue;
      }
      std::string rest = inner.substr(close + 2);
      if (!IsTextLine(rest)) TrimTrailingSpaces(rest);
      CleanLine(rest);
      Finish(rest);
      inner = std::move(rest);
      break;
    }
    i = j + 1;
  }
  return source;
}

void LowerCase(std::string& text) {
  for (char& ch : text) {
    auto c = static_cast<unsigned char>(ch);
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
      tokens.push_back(line.substr(start));
      return;
    }
    tokens.push_back(line.substr(start, space - start));
    start = space + 1;
  }
}

}  // namespace korvex::compiler
