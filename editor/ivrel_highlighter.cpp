#include "editor/ivrel_highlighter.h"

#include "core/command_database.h"

namespace korvex {

namespace {

// Statements the compiler knows besides the command table.
constexpr const char* kCompilerWords[] = {
    "msgbox",      "message", "if",        "trainerbattle", "giveitem", "wildbattle", "giveitem2",
    "wildbattle2", "else",    "giveitem3", "registernav",   "cmdd3",    "cmdd4",      "trnbattle"};

bool IsNumber(QStringView token) {
  if (token.startsWith(u'-')) token = token.mid(1);
  if (token.isEmpty()) return false;
  if (token.size() > 2 && (token.startsWith(u"0x") || token.startsWith(u"0X"))) {
    for (QChar c : token.mid(2)) {
      if (!c.isDigit() && !(c.toLower() >= u'a' && c.toLower() <= u'f')) return false;
    }
    return true;
  }
  for (QChar c : token) {
    if (!c.isDigit()) return false;
  }
  return true;
}

// The earliest line-comment marker at or after `from`, or -1.
qsizetype LineCommentStart(const QString& text, qsizetype from) {
  qsizetype best = -1;
  for (QStringView marker : {QStringView(u"'"), QStringView(u";"), QStringView(u"//")}) {
    const qsizetype at = text.indexOf(marker, from);
    if (at >= 0 && (best < 0 || at < best)) best = at;
  }
  return best;
}

}  // namespace

IvrelHighlighter::IvrelHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
  for (const CommandRecord& record : CommandDatabase::Instance().Records()) {
    commands_.insert(
        QString::fromLatin1(record.name.data(), static_cast<qsizetype>(record.name.size())));
  }
  for (const char* word : kCompilerWords) commands_.insert(QString::fromLatin1(word));
  SetBackground(Qt::white);
}

void IvrelHighlighter::SetBackground(const QColor& background) {
  const bool dark = background.lightnessF() < 0.5;
  command_.setForeground(dark ? QColor(0x7f, 0xb4, 0xff) : QColor(0x00, 0x3c, 0xb4));
  command_.setFontWeight(QFont::Normal);
  directive_.setForeground(dark ? QColor(0xe0, 0x8c, 0xff) : QColor(0x8b, 0x00, 0x8b));
  number_.setForeground(dark ? QColor(0xf0, 0xc0, 0x70) : QColor(0xa0, 0x50, 0x00));
  label_.setForeground(dark ? QColor(0x5f, 0xd7, 0xd7) : QColor(0x00, 0x80, 0x80));
  text_line_.setForeground(dark ? QColor(0xe6, 0xdb, 0x74) : QColor(0x80, 0x40, 0x00));
  comment_.setForeground(dark ? QColor(0x8a, 0xc0, 0x7a) : QColor(0x3c, 0x8c, 0x3c));
  comment_.setFontItalic(true);
  rehighlight();
}

void IvrelHighlighter::HighlightCode(const QString& text, qsizetype from, qsizetype to) {
  bool first = true;
  qsizetype i = from;
  while (i < to) {
    while (i < to && text[i].isSpace()) ++i;
    qsizetype end = i;
    while (end < to && !text[end].isSpace()) ++end;
    if (end == i) break;
    const QStringView token = QStringView(text).mid(i, end - i);
    if (first && token.startsWith(u'#')) {
      setFormat(i, end - i, directive_);
    } else if (first && commands_.contains(token.toString().toLower())) {
      setFormat(i, end - i, command_);
    } else if (token.startsWith(u'@')) {
      setFormat(i, end - i, label_);
    } else if (IsNumber(token)) {
      setFormat(i, end - i, number_);
    }
    first = false;
    i = end;
  }
}

void IvrelHighlighter::highlightBlock(const QString& text) {
  setCurrentBlockState(kNormal);
  qsizetype pos = 0;
  if (previousBlockState() == kInBlockComment) {
    const qsizetype close = text.indexOf(u"*/");
    if (close < 0) {
      setFormat(0, text.size(), comment_);
      setCurrentBlockState(kInBlockComment);
      return;
    }
    setFormat(0, close + 2, comment_);
    pos = close + 2;
  }
  const bool is_text_line = pos == 0 && text.startsWith(u'=');
  const qsizetype open = text.indexOf(u"/*", pos);
  qsizetype code_end = open < 0 ? text.size() : open;
  if (is_text_line) {
    setFormat(0, code_end, text_line_);
  } else {
    const qsizetype comment = LineCommentStart(text, pos);
    if (comment >= 0 && comment < code_end) {
      setFormat(comment, text.size() - comment, comment_);
      HighlightCode(text, pos, comment);
      return;
    }
    HighlightCode(text, pos, code_end);
  }
  if (open >= 0) {
    const qsizetype close = text.indexOf(u"*/", open + 2);
    setFormat(open, (close < 0 ? text.size() : close + 2) - open, comment_);
    if (close < 0) setCurrentBlockState(kInBlockComment);
  }
}

}  // namespace korvex
