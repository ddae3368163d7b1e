// Script file codec: any file bytes decode and, saved with the line break the
// file was found with, give the same bytes back; a text the box could hold that
// has no Windows-1252 byte is refused at that character, never half-written.
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "ui_common/script_codec.h"

using korvex::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

  const korvex::DecodedScript decoded = korvex::DecodeScript(bytes);
  Check(decoded.text.size() <= bytes.size());
  QByteArray saved = "stale";
  Check(korvex::EncodeScript(decoded.text, decoded.line_break, &saved));
  Check(saved == bytes);

  // The same bytes read as UTF-16, as if typed or pasted into the box.
  const QString typed(reinterpret_cast<const QChar*>(data), static_cast<qsizetype>(size / 2));
  for (const auto line_break :
       {korvex::LineBreak::kCrLf, korvex::LineBreak::kLf, korvex::LineBreak::kCr}) {
    QByteArray out = "stale";
    qsizetype bad = -1;
    if (korvex::EncodeScript(typed, line_break, &out, &bad)) {
      Check(out.size() >= typed.size());
    } else {
      Check(out.isEmpty());
      Check(bad >= 0 && bad < typed.size());
      // Everything before the refused character has a byte.
      QByteArray prefix;
      Check(korvex::EncodeScript(typed.left(bad), line_break, &prefix));
      Check(!korvex::EncodeScript(typed.mid(bad, 1), line_break, &prefix));
    }
  }
  return 0;
}
