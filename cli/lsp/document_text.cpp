/*
 * Keeps a script in two parallel forms, code points and Windows-1252 bytes, and translates
 * positions between them. The constructor builds both in one pass along with the line table, and
 * it adds one byte for each code point, so a single index or LineSpan fits either form. The
 * position methods walk a line's code points and count two UTF-16 units for those above U+FFFF.
 * Edited splices the code points and constructs a new document, leaving the old one as it was.
 */
#include "cli/lsp/document_text.h"

#include <algorithm>

#include "core/windows1252.h"

namespace korvex::lsp {

DocumentText::DocumentText(std::string_view utf8)
    : DocumentText(FromCodePoints{}, FromUtf8(utf8)) {}

DocumentText::DocumentText(FromCodePoints, std::u32string text) : text_(std::move(text)) {
  script_.reserve(text_.size());
  LineSpan current;
  for (std::size_t i = 0; i < text_.size(); ++i) {
    const char32_t c = text_[i];
    const auto byte = CodePointToCp1252(c);
    if (!byte) {
      // A line enters the table only at its end, so the table's size is the number of the line
      // being read.
      unencodable_.push_back({.line = static_cast<int>(lines_.size()),
                              .column = static_cast<int>(i - current.start),
                              .character = c});
    }
    script_.push_back(byte ? static_cast<char>(*byte) : '?');
    // Lines end at CR LF, CR or LF, the way the compiler splits them.
    if (c == '\n' || c == '\r') {
      current.length = i - current.start;
      lines_.push_back(current);
      if (c == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n') {
        // The LF is added here because the loop skips it; without it every later index into the
        // bytes would be one too low. For "a", CR, LF, "b" the spans are start 0 and start 3, each
        // of length 1.
        script_.push_back('\n');
        ++i;
      }
      current.start = i + 1;
    }
  }
  // The last line is added even when empty: an empty text has one line, and "a" with a line break
  // has two.
  current.length = text_.size() - current.start;
  lines_.push_back(current);
}

std::string_view DocumentText::Line(int line) const {
  if (line < 0 || line >= LineCount()) return {};
  const LineSpan& span = lines_[static_cast<std::size_t>(line)];
  return std::string_view(script_).substr(span.start, span.length);
}

// In a line of "a", a character above U+FFFF and "b", offsets 1 and 2 both give column 1, 3 gives
// column 2, 4 gives the end, column 3, and 5 gives nullopt.
std::optional<int> DocumentText::ColumnAt(int line, int utf16) const {
  if (line < 0 || line >= LineCount() || utf16 < 0) return std::nullopt;
  const LineSpan& span = lines_[static_cast<std::size_t>(line)];
  int units = 0;
  for (std::size_t column = 0; column < span.length; ++column) {
    const int width = text_[span.start + column] > 0xFFFF ? 2 : 1;
    if (utf16 < units + width) return static_cast<int>(column);
    units += width;
  }
  if (utf16 == units) return static_cast<int>(span.length);
  return std::nullopt;
}

int DocumentText::Utf16At(int line, int column) const {
  if (line < 0 || line >= LineCount()) return 0;
  const LineSpan& span = lines_[static_cast<std::size_t>(line)];
  const std::size_t end = std::min(span.length, static_cast<std::size_t>(std::max(column, 0)));
  int units = 0;
  for (std::size_t i = 0; i < end; ++i) units += text_[span.start + i] > 0xFFFF ? 2 : 1;
  return units;
}

// Unlike ColumnAt, an offset past the line's end is accepted: the loop stops at the span's end, in
// front of the line break.
std::optional<std::size_t> DocumentText::IndexAt(int line, int utf16) const {
  if (line < 0 || utf16 < 0) return std::nullopt;
  if (line >= LineCount()) return text_.size();
  const LineSpan& span = lines_[static_cast<std::size_t>(line)];
  // A position inside a surrogate pair stands before its character.
  int units = 0;
  std::size_t column = 0;
  for (; column < span.length; ++column) {
    const int width = text_[span.start + column] > 0xFFFF ? 2 : 1;
    if (utf16 < units + width) break;
    units += width;
  }
  return span.start + column;
}

std::optional<DocumentText> DocumentText::Edited(int from_line, int from_utf16, int to_line,
                                                 int to_utf16, std::string_view utf8) const {
  const auto from = IndexAt(from_line, from_utf16);
  const auto to = IndexAt(to_line, to_utf16);
  if (!from || !to || *to < *from) return std::nullopt;
  std::u32string text;
  const std::u32string inserted = FromUtf8(utf8);
  text.reserve(text_.size() - (*to - *from) + inserted.size());
  text.append(text_, 0, *from).append(inserted).append(text_, *to);
  // The line table is built afresh because an edit can join or split breaks, as when an LF is
  // inserted right after a CR.
  return DocumentText(FromCodePoints{}, std::move(text));
}

}  // namespace korvex::lsp
