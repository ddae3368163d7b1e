#pragma once

#include <QByteArray>
#include <QString>

// Script files are Windows-1252 bytes; the text box holds one character per byte.
// The box splits lines into blocks, so the file's line break (CR LF, LF or CR,
// whichever the file uses) becomes a block separator (U+2029, as the text box
// reports it), and any other lone CR or LF is shown as the symbol U+240D or
// U+240A. Loading and saving without edits gives the same bytes back.
namespace korvex {

enum class LineBreak { kCrLf, kLf, kCr };

inline constexpr char16_t kBlockSeparator = u'\u2029';
inline constexpr char16_t kLoneCarriageReturn = u'\u240D';
inline constexpr char16_t kLoneLineFeed = u'\u240A';

struct DecodedScript {
  QString text;  // blocks separated by kBlockSeparator
  LineBreak line_break = LineBreak::kCrLf;
};

DecodedScript DecodeScript(const QByteArray& bytes);

// The file bytes for a text; false when a character has no Windows-1252 byte,
// *bad_index then names the first one.
bool EncodeScript(const QString& text, LineBreak line_break, QByteArray* out,
                  qsizetype* bad_index = nullptr);

}  // namespace korvex
