#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A script as the client holds it (UTF-8, positions in UTF-16 code units) and
// as the compiler reads it (Windows-1252 bytes, one byte per character). Both
// sides have the same lines and the same number of characters per line, so a
// column (characters from 0) is the bridge between them.
namespace korvex::lsp {

// A character of the client's text that Windows-1252 cannot hold; the script
// the compiler sees has "?" in its place.
struct UnencodableCharacter {
  int line = 0;    // from 0
  int column = 0;  // characters from 0
  char32_t character = 0;
};

class DocumentText {
 public:
  explicit DocumentText(std::string_view utf8 = {});

  // The whole text as Windows-1252 bytes, line breaks as they came.
  const std::string& Script() const { return script_; }
  const std::vector<UnencodableCharacter>& Unencodable() const { return unencodable_; }

  int LineCount() const { return static_cast<int>(lines_.size()); }
  // A line's Windows-1252 bytes without its break; empty outside the text.
  std::string_view Line(int line) const;

  // The column of a client position, or nullopt when the position lies outside
  // the text (a line past the last, a character past the line's end). A
  // position inside a surrogate pair counts as the pair's character.
  std::optional<int> ColumnAt(int line, int utf16) const;
  // The client's character offset of a column, clamped to the line.
  int Utf16At(int line, int column) const;

  // The text with the client's range from (line, utf16) to (line, utf16)
  // replaced by `utf8`: an incremental change. As clients expect, a position
  // past its line's end stands at that end and a line past the last at the
  // text's end; nullopt for a negative position or an end before the start.
  std::optional<DocumentText> Edited(int from_line, int from_utf16, int to_line, int to_utf16,
                                     std::string_view utf8) const;

 private:
  struct FromCodePoints {};
  DocumentText(FromCodePoints, std::u32string text);
  // The index into the text of a client position, clamped as Edited says.
  std::optional<std::size_t> IndexAt(int line, int utf16) const;

  struct LineSpan {
    std::size_t start = 0;  // index into script_ and text_ alike
    std::size_t length = 0;
  };
  std::string script_;
  std::u32string text_;
  std::vector<LineSpan> lines_;
  std::vector<UnencodableCharacter> unencodable_;
};

}  // namespace korvex::lsp
