#pragma once

#include <map>
#include <string>
#include <vector>

namespace korvex::strings_test {

// One text table as read from a resources/strings/<LCID>.txt file.
struct StringFile {
  std::map<int, std::string> texts;  // number -> decoded text
  std::vector<std::string> errors;   // one line per problem, naming the line number
  std::string first_line;
};

// Parses the file format: "NUMBER<TAB>TEXT" lines with the escapes \n, \t and \\;
// empty lines and lines starting with '#' are skipped. Numbers must ascend.
StringFile ParseStringFile(const std::string& content);

std::string ReadWholeFile(const std::string& path);

// True when `text` is well-formed UTF-8.
bool IsValidUtf8(const std::string& text);

}  // namespace korvex::strings_test
