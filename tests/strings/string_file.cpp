/*
 * Reads text tables into memory and checks their encoding. ReadWholeFile delivers the raw bytes,
 * ParseStringFile splits them into numbered, decoded texts, and IsValidUtf8 is a separate check,
 * since parsing does not look at the encoding. Parsing carries on after a problem and collects
 * messages, so one pass can report several bad lines.
 */
#include "string_file.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace korvex::strings_test {
namespace {

// Consuming the character after a backslash keeps pairs together: two backslashes followed by n
// give one backslash and the letter n, not a line break. On false, out holds just the part decoded
// so far.
bool DecodeEscapes(const std::string& raw, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\') {
      out += raw[i];
      continue;
    }
    if (i + 1 == raw.size()) return false;
    switch (raw[++i]) {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        return false;
    }
  }
  return true;
}

}  // namespace

StringFile ParseStringFile(const std::string& content) {
  StringFile file;
  std::istringstream in(content);
  std::string line;
  int line_number = 0;
  int previous = 0;
  while (std::getline(in, line)) {
    ++line_number;
    if (line_number == 1) file.first_line = line;
    const std::string where = "line " + std::to_string(line_number) + ": ";
    // Parsing goes on after the report, with the carriage return removed so that it does not end
    // up in the text.
    if (!line.empty() && line.back() == '\r') {
      file.errors.push_back(where + "carriage return");
      line.pop_back();
    }
    if (line.empty() || line[0] == '#') continue;
    const auto tab = line.find('\t');
    if (tab == std::string::npos) {
      file.errors.push_back(where + "no tab after the number");
      continue;
    }
    int number = 0;
    const char* begin = line.data();
    const char* end = line.data() + tab;
    const auto [stop, ec] = std::from_chars(begin, end, number);
    if (ec != std::errc() || stop != end || tab == 0) {
      file.errors.push_back(where + "bad number");
      continue;
    }
    // Starting from 0 reports zero and negative numbers too. The text is stored all the same, so a
    // repeated number overwrites the earlier text.
    if (number <= previous) file.errors.push_back(where + "number not ascending");
    previous = number;
    std::string text;
    if (!DecodeEscapes(line.substr(tab + 1), text)) {
      file.errors.push_back(where + "bad escape");
      continue;
    }
    file.texts[number] = text;
  }
  return file;
}

// Binary mode keeps carriage returns visible to the parser. A file that cannot be opened gives an
// empty string.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool IsValidUtf8(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t code = 0;
    if (lead < 0x80) {
      code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, code = lead & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text must fail before its missing bytes are read.
    if (i + extra >= text.size() && extra > 0) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, surrogates and codes past the Unicode range. C0 AF decodes to 0x2F,
    // below the 0x80 that a two-byte sequence must reach.
    if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

}  // namespace korvex::strings_test
