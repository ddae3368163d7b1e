#include "editor/label_jump.h"

#include <QChar>

namespace korvex {

namespace {

constexpr qsizetype kMaxLineLength = 1024;

QStringView TrimmedRight(QStringView s) {
  while (!s.isEmpty() && s.back() == u' ') s.chop(1);
  return s;
}

// A character that ends a word in the text: a line break, a control character
// or blank space. Anything else continues it.
bool EndsWord(QChar c) {
  return c.unicode() <= 32 || c == QChar(0x2029) || c == QChar(0x2028);
}

bool IsHexDigit(QChar c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// "#org @name" for a label, "#org 0x800000" for a pointer or an offset.
std::optional<QString> JumpTarget(const QString& word) {
  if (word.startsWith(u'@')) return QStringLiteral("#org @") + word.mid(1);
  QString number = word;
  number.replace(QStringLiteral("0x"), QStringLiteral("&H"), Qt::CaseInsensitive);
  const qsizetype prefix = number.indexOf(QStringLiteral("&H"), 0, Qt::CaseInsensitive);
  if (prefix < 0) return std::nullopt;
  qsizetype end = prefix + 2;
  while (end < number.size() && IsHexDigit(number[end])) ++end;
  if (end == prefix + 2 || end - prefix - 2 > 8) return std::nullopt;
  bool ok = false;
  quint32 value = number.mid(prefix + 2, end - prefix - 2).toUInt(&ok, 16);
  if (!ok) return std::nullopt;
  const quint32 top = value >> 24;
  if (top == 0x08 || top == 0x09) value = (value & 0x0FFFFFFFu) - 0x8000000u;
  return QStringLiteral("#org 0x") + QString::number(value, 16).toUpper();
}

}  // namespace

QString LabelJumpWord(QStringView line, int caret_column) {
  QStringView s = line.left(kMaxLineLength);
  if (const qsizetype close = s.indexOf(u"*/"); close >= 0) s = s.mid(close + 2);
  for (const char16_t* marker : {u"'", u";", u"//", u"/*"}) {
    const qsizetype at = s.indexOf(QStringView(marker));
    if (at < 0) continue;
    // A comment marker on a line with "=" is text, not code: no jump.
    if (s.contains(u'=')) return {};
    s = TrimmedRight(s.left(at));
    if (s.isEmpty()) break;
  }
  if (s.isEmpty()) return {};
  const qsizetype from = std::clamp<qsizetype>(caret_column, 1, s.size()) - 1;
  const qsizetype space = s.lastIndexOf(u' ', from);
  if (space < 0) return {};
  QStringView word = s.mid(space + 1);
  while (!word.isEmpty() && word.front() == u' ') word = word.mid(1);
  if (const qsizetype next = word.indexOf(u' '); next >= 0) word = word.left(next);
  return word.toString();
}

std::optional<qsizetype> FindLabelJump(QStringView text, qsizetype line_start, QStringView line,
                                       int caret_column) {
  const QString word = LabelJumpWord(line, caret_column);
  if (word.isEmpty()) return std::nullopt;
  const std::optional<QString> target = JumpTarget(word);
  if (!target) return std::nullopt;
  // The first definition of exactly this name: "#org @main" is no definition
  // of "@mai".
  for (qsizetype at = text.indexOf(*target, 0, Qt::CaseInsensitive); at >= 0;
       at = text.indexOf(*target, at + 1, Qt::CaseInsensitive)) {
    const qsizetype after = at + target->size();
    if (after < text.size() && !EndsWord(text[after])) continue;
    if (at == line_start) return std::nullopt;
    return at;
  }
  return std::nullopt;
}

}  // namespace korvex
