#include "editor/ivrel_highlighter.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <climits>
#include <vector>

#include "core/command_database.h"
#include "editor/code_edit.h"

namespace korvex {

namespace {

// Statements the compiler knows besides the command table.
constexpr const char* kCompilerWords[] = {
    "msgbox",      "message", "if",        "trainerbattle", "giveitem", "wildbattle", "giveitem2",
    "wildbattle2", "else",    "giveitem3", "registernav",   "cmdd3",    "cmdd4",      "trnbattle"};

// What a block knows, in its user state: -1 nothing; else these bits.
constexpr int kOutComment = 1;  // a block comment runs on past the line
constexpr int kInComment = 2;   // ... and into it from the line before
constexpr int kColoured = 4;    // its colours are applied (for that state)

// Typed changes of up to this many lines are coloured at once.
constexpr int kImmediateBlocks = 300;
constexpr qint64 kSliceMs = 8;

bool Known(int state) {
  return state >= 0;
}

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

void Add(QList<ColourRange>* out, qsizetype start, qsizetype length, IvrelColour colour) {
  if (out && length > 0) out->append({int(start), int(length), colour});
}

void ColourCode(const QString& text, qsizetype from, qsizetype to, const QSet<QString>& commands,
                QList<ColourRange>* out) {
  bool first = true;
  qsizetype i = from;
  while (i < to) {
    while (i < to && text[i].isSpace()) ++i;
    qsizetype end = i;
    while (end < to && !text[end].isSpace()) ++end;
    if (end == i) break;
    const QStringView token = QStringView(text).mid(i, end - i);
    if (first && token.startsWith(u'#')) {
      Add(out, i, end - i, IvrelColour::kDirective);
    } else if (first && commands.contains(token.toString().toLower())) {
      Add(out, i, end - i, IvrelColour::kCommand);
    } else if (token.startsWith(u'@')) {
      Add(out, i, end - i, IvrelColour::kLabel);
    } else if (IsNumber(token)) {
      Add(out, i, end - i, IvrelColour::kNumber);
    }
    first = false;
    i = end;
  }
}

}  // namespace

bool ColourLine(const QString& text, bool in_comment, const QSet<QString>& commands,
                QList<ColourRange>* out) {
  qsizetype pos = 0;
  if (in_comment) {
    const qsizetype close = text.indexOf(u"*/");
    if (close < 0) {
      Add(out, 0, text.size(), IvrelColour::kComment);
      return true;
    }
    Add(out, 0, close + 2, IvrelColour::kComment);
    pos = close + 2;
  }
  const bool is_text_line = pos == 0 && text.startsWith(u'=');
  const qsizetype open = text.indexOf(u"/*", pos);
  const qsizetype code_end = open < 0 ? text.size() : open;
  if (is_text_line) {
    Add(out, 0, code_end, IvrelColour::kTextLine);
  } else {
    const qsizetype comment = LineCommentStart(text, pos);
    if (comment >= 0 && comment < code_end) {
      if (out) ColourCode(text, pos, comment, commands, out);
      Add(out, comment, text.size() - comment, IvrelColour::kComment);
      return false;
    }
    if (out) ColourCode(text, pos, code_end, commands, out);
  }
  if (open < 0) return false;
  const qsizetype close = text.indexOf(u"*/", open + 2);
  Add(out, open, (close < 0 ? text.size() : close + 2) - open, IvrelColour::kComment);
  return close < 0;
}

IvrelHighlighter::IvrelHighlighter(CodeEdit* view)
    : QObject(view), view_(view), doc_(view->document()), pending_from_(INT_MAX) {
  for (const CommandRecord& record : CommandDatabase::Instance().Records()) {
    commands_.insert(
        QString::fromLatin1(record.name.data(), static_cast<qsizetype>(record.name.size())));
  }
  for (const char* word : kCompilerWords) commands_.insert(QString::fromLatin1(word));
  tmr_slice_ = new QTimer(this);
  tmr_slice_->setSingleShot(true);
  tmr_slice_->setInterval(0);
  connect(tmr_slice_, &QTimer::timeout, this, [this] {
    if (!Work(kSliceMs)) tmr_slice_->start();
  });
  connect(doc_, &QTextDocument::contentsChange, this, &IvrelHighlighter::OnContentsChange);
  // Scrolling to lines that wait brings them forward.
  connect(view_, &QPlainTextEdit::updateRequest, this, [this] {
    if (Pending()) Schedule();
  });
  SetBackground(Qt::white);
}

bool IvrelHighlighter::Pending() const {
  return pending_from_ != INT_MAX;
}

void IvrelHighlighter::Schedule() {
  if (!tmr_slice_->isActive()) tmr_slice_->start();
}

void IvrelHighlighter::Finish() {
  while (!Work(1000)) {
  }
}

void IvrelHighlighter::SetBackground(const QColor& background) {
  const bool dark = background.lightnessF() < 0.5;
  const auto set = [this](IvrelColour c, QColor colour) {
    formats_[int(c)] = QTextCharFormat();
    formats_[int(c)].setForeground(colour);
  };
  set(IvrelColour::kCommand, dark ? QColor(0x7f, 0xb4, 0xff) : QColor(0x00, 0x3c, 0xb4));
  set(IvrelColour::kDirective, dark ? QColor(0xe0, 0x8c, 0xff) : QColor(0x8b, 0x00, 0x8b));
  set(IvrelColour::kNumber, dark ? QColor(0xf0, 0xc0, 0x70) : QColor(0xa0, 0x50, 0x00));
  set(IvrelColour::kLabel, dark ? QColor(0x5f, 0xd7, 0xd7) : QColor(0x00, 0x80, 0x80));
  set(IvrelColour::kTextLine, dark ? QColor(0xe6, 0xdb, 0x74) : QColor(0x80, 0x40, 0x00));
  set(IvrelColour::kComment, dark ? QColor(0x8a, 0xc0, 0x7a) : QColor(0x3c, 0x8c, 0x3c));
  formats_[int(IvrelColour::kComment)].setFontItalic(true);
  // Every line is coloured again; what is known of the comments stays.
  for (QTextBlock b = doc_->begin(); b.isValid(); b = b.next()) {
    if (Known(b.userState())) b.setUserState(b.userState() & ~kColoured);
  }
  pending_from_ = 0;
  Schedule();
}

namespace {

// Whether a block comment runs into `block` from the line before. Works out,
// without colouring, the lines back to the last one whose state is known.
bool InComment(const QTextBlock& block, const QSet<QString>& commands) {
  QTextBlock prev = block.previous();
  std::vector<QTextBlock> unknown;
  while (prev.isValid() && !Known(prev.userState())) {
    unknown.push_back(prev);
    prev = prev.previous();
  }
  bool in = prev.isValid() && (prev.userState() & kOutComment);
  for (auto it = unknown.rbegin(); it != unknown.rend(); ++it) {
    const bool out = ColourLine(it->text(), in, commands, nullptr);
    it->setUserState((in ? kInComment : 0) | (out ? kOutComment : 0));
    in = out;
  }
  return in;
}

bool IsColouredFor(const QTextBlock& block, bool in) {
  const int state = block.userState();
  return Known(state) && (state & kColoured) && bool(state & kInComment) == in;
}

}  // namespace

void IvrelHighlighter::OnContentsChange(int position, int removed, int added) {
  if (applying_) return;
  QTextBlock first = doc_->findBlock(position);
  const QTextBlock last = doc_->findBlock(position + added);
  if (!first.isValid()) return;
  // Changed lines forget what was known of them.
  const int end = last.isValid() ? last.blockNumber() : doc_->blockCount() - 1;
  for (QTextBlock b = first; b.isValid() && b.blockNumber() <= end; b = b.next())
    b.setUserState(-1);
  if (end - first.blockNumber() >= kImmediateBlocks || first.blockNumber() > pending_from_) {
    pending_from_ = std::min(pending_from_, first.blockNumber());
    Schedule();
    return;
  }
  // A typed change: coloured now, with the lines after it whose colours it
  // changes (an opened or closed block comment), up to a limit.
  applying_ = true;
  bool in = InComment(first, commands_);
  int coloured = 0;
  QTextBlock b = first;
  const int from = first.position();
  int to = from;
  for (; b.isValid(); b = b.next()) {
    if (b.blockNumber() > end && IsColouredFor(b, in)) break;
    if (++coloured > 2 * kImmediateBlocks) {
      pending_from_ = std::min(pending_from_, b.blockNumber());
      Schedule();
      break;
    }
    in = ColourBlock(b, in);
    to = b.position() + b.length();
  }
  doc_->markContentsDirty(from, to - from);
  applying_ = false;
}

bool IvrelHighlighter::ColourBlock(const QTextBlock& block, bool in) {
  ranges_.clear();
  const bool out = ColourLine(block.text(), in, commands_, &ranges_);
  formats_in_use_.clear();
  for (const ColourRange& r : ranges_)
    formats_in_use_.append({r.start, r.length, formats_[int(r.colour)]});
  block.layout()->setFormats(formats_in_use_);
  QTextBlock(block).setUserState(kColoured | (in ? kInComment : 0) | (out ? kOutComment : 0));
  return out;
}

bool IvrelHighlighter::Work(qint64 budget_ms) {
  QElapsedTimer timer;
  timer.start();
  applying_ = true;
  int from = INT_MAX;
  int to = -1;
  const auto colour = [&](const QTextBlock& b, bool in) {
    from = std::min(from, b.position());
    to = std::max(to, b.position() + b.length());
    return ColourBlock(b, in);
  };

  // The lines on screen first.
  const auto [first_visible, last_visible] = view_->VisibleBlocks();
  for (QTextBlock b = doc_->findBlockByNumber(first_visible);
       b.isValid() && b.blockNumber() <= last_visible; b = b.next()) {
    const bool in = InComment(b, commands_);
    if (!IsColouredFor(b, in)) colour(b, in);
  }

  // Then the rest in order, as long as the slice lasts.
  if (pending_from_ != INT_MAX) {
    QTextBlock b = doc_->findBlockByNumber(pending_from_);
    bool in = b.isValid() && InComment(b, commands_);
    int count = 0;
    while (b.isValid()) {
      in = IsColouredFor(b, in) ? bool(b.userState() & kOutComment) : colour(b, in);
      b = b.next();
      if (++count % 512 == 0 && timer.elapsed() >= budget_ms) break;
    }
    pending_from_ = b.isValid() ? b.blockNumber() : INT_MAX;
  }
  if (to > from) doc_->markContentsDirty(from, to - from);
  applying_ = false;
  return pending_from_ == INT_MAX;
}

}  // namespace korvex
