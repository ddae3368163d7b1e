#include "editor/text_feeder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>
#include <algorithm>

#include "ui_common/script_codec.h"
#include "ui_common/script_document.h"

namespace korvex {

namespace {

// A slice this long leaves room for colouring, a keystroke and a paint in one
// frame.
constexpr qint64 kSliceNs = 6'000'000;
constexpr qsizetype kSmallestPiece = 4 * 1024;
constexpr qsizetype kLargestPiece = 4 * 1024 * 1024;
// Down, Page Down and Delete stay with the lines the box holds while the caret
// is this far from their end; closer, the rest is put in first.
constexpr int kNearEndBlocks = 400;
// A screen reader asks one question at a time and waits for each answer; while
// it asks, the slices wait, so that every answer comes at once and not one
// slice later. The first lines of a large script are then read as soon as a
// short one's.
constexpr qint64 kQuietForReaderMs = 40;
// A tool that never stops asking still lets a slice through this often.
constexpr qint64 kLongestQuietMs = 250;

// The end of a piece: the line break at or after `at`, so the box's last line
// is always whole; the text's end when there is none.
qsizetype LineEndFrom(QStringView text, qsizetype at) {
  if (at >= text.size()) return text.size();
  const qsizetype end = text.indexOf(QChar(kBlockSeparator), at);
  return end < 0 ? text.size() : end;
}

}  // namespace

TextFeeder::TextFeeder(QPlainTextEdit* box, ScriptDocument* model,
                       std::function<void(qsizetype)> place)
    : QObject(box), box_(box), model_(model), place_(std::move(place)) {
  tmr_slice_ = new QTimer(this);
  tmr_slice_->setSingleShot(true);
  tmr_slice_->setInterval(0);
  connect(tmr_slice_, &QTimer::timeout, this, &TextFeeder::Slice);
}

TextFeeder::~TextFeeder() {
  if (qApp) qApp->removeEventFilter(this);
}

qsizetype TextFeeder::FirstPart(const QString& text, qsizetype first_chars) {
  if (text.size() <= 2 * first_chars) return text.size();
  return LineEndFrom(text, first_chars);
}

bool TextFeeder::Active() const {
  return model_ && !model_->WaitingText().isEmpty();
}

void TextFeeder::Start(QElapsedTimer since) {
  ++run_;
  tmr_slice_->stop();
  if (!Active()) return;
  started_ = since;
  last_slice_.start();
  qApp->installEventFilter(this);
  tmr_slice_->start(0);
}

void TextFeeder::Cancel() {
  ++run_;
  tmr_slice_->stop();
  if (qApp) qApp->removeEventFilter(this);  // nothing when it is not installed
  if (model_) model_->DropWaiting();
}

void TextFeeder::Put(qsizetype chars) {
  const qsizetype end = LineEndFrom(model_->WaitingText(), chars);
  const quint64 run = run_;
  putting_ = true;
  place_(end);
  putting_ = false;
  if (run != run_) return;  // cancelled meanwhile: the box has other text now
  if (!Active()) {
    const qint64 elapsed = started_.elapsed();
    Cancel();
    emit Finished(elapsed);
  }
}

void TextFeeder::Slice() {
  if (!Active()) return;
  if (reader_asked_.isValid() && reader_asked_.elapsed() < kQuietForReaderMs &&
      last_slice_.isValid() && last_slice_.elapsed() < kLongestQuietMs) {
    tmr_slice_->start(static_cast<int>(kQuietForReaderMs - reader_asked_.elapsed()));
    return;
  }
  last_slice_.start();
  QElapsedTimer slice;
  slice.start();
  Put(piece_);
  const qint64 spent = std::max<qint64>(slice.nsecsElapsed(), 1);
  // The next piece fits the time this one took, growing at most twofold: one
  // quick slice says little.
  const double fitted = std::min(double(piece_) * kSliceNs / spent, 2.0 * piece_);
  piece_ = std::clamp<qsizetype>(qsizetype(fitted), kSmallestPiece, kLargestPiece);
  if (Active()) tmr_slice_->start(0);
}

void TextFeeder::Finish() {
  if (!Active() || putting_) return;
  Put(model_->WaitingText().size());
}

bool TextFeeder::InsideLoadedText(QObject* watched, QEvent* event) const {
  if (event->type() == QEvent::Shortcut) return false;  // a command, whatever its target
  // Input reaches the window before the widget; the widget decides.
  if (!watched->isWidgetType()) return true;
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride: {
      if (watched != box_ && watched != box_->viewport()) return false;
      const auto* key = static_cast<const QKeyEvent*>(event);
      if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
      switch (key->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_PageUp:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Shift:
          return true;
        case Qt::Key_Down:
        case Qt::Key_PageDown:
        case Qt::Key_Delete:  // at the last line's end it joins the next
          return box_->textCursor().blockNumber() + kNearEndBlocks < box_->document()->blockCount();
        default:
          return !key->text().isEmpty() && key->text().front().isPrint();
      }
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      return watched == box_->viewport();
    case QEvent::Drop:
      return false;
    default:
      return true;
  }
}

bool TextFeeder::eventFilter(QObject* watched, QEvent* event) {
  // The accessibility bridge answers assistive tools through a D-Bus object
  // of its own; each question reaches it as a call event.
  if (event->type() == QEvent::MetaCall && watched->inherits("QDBusVirtualObject")) {
    reader_asked_.start();
  }
  if (Active() && !putting_ && !InsideLoadedText(watched, event)) Finish();
  return QObject::eventFilter(watched, event);
}

}  // namespace korvex
