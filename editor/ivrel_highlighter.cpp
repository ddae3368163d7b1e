#include "editor/ivrel_highlighter.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <climits>
#include <iterator>
#include <vector>

#include "compiler/statement_table.h"
#include "core/command_database.h"
#include "editor/code_edit.h"
#include "editor/line_lexer.h"

namespace korvex {

namespace {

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

// By the lexer's token kind, in its order.
constexpr IvrelColour kColourOf[] = {
    IvrelColour::kComment, IvrelColour::kTextLine,  IvrelColour::kLabel,  IvrelColour::kNumber,
    IvrelColour::kNumber,  IvrelColour::kDirective, IvrelColour::kCommand};
static_assert(std::size(kColourOf) == static_cast<std::size_t>(compiler::TokenKind::kWord) + 1);

void Add(QList<ColourRange>* out, qsizetype start, qsizetype length, IvrelColour colour) {
  if (length > 0) out->append({int(start), int(length), colour});
}

}  // namespace

bool ColourLine(const QString& text, bool in_comment, const QSet<QString>& commands,
                QList<ColourRange>* out) {
  if (!out) return CommentRunsOn(text, in_comment);
  thread_local std::vector<compiler::Token> tokens;
  const bool runs_on = LexTextLine(text, in_comment, tokens);
  for (const compiler::Token& token : tokens) {
    const auto start = static_cast<qsizetype>(token.start);
    const auto length = static_cast<qsizetype>(token.length);
    // A word is coloured only as a statement's command.
    if (token.kind == compiler::TokenKind::kWord &&
        (token.index != 0 || !commands.contains(text.mid(start, length).toLower())))
      continue;
    Add(out, start, length, kColourOf[static_cast<int>(token.kind)]);
  }
  return runs_on;
}

IvrelHighlighter::IvrelHighlighter(CodeEdit* view)
    : QObject(view), view_(view), doc_(view->document()), pending_from_(INT_MAX) {
  // The words the compiler takes first on a line: native commands by the
  // names it knows them by, and its own words.
  const SortedNameTable names;
  for (const auto& [name, opcode] : names.Entries()) commands_.insert(QString::fromStdString(name));
  for (const auto& [word, kind] : compiler::WordTable())
    commands_.insert(QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size())));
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
