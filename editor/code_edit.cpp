/*
 * Extends a plain text box with signals for caret, typing and mouse activity, and leaves undo
 * history, an open completion list's keys and dropped files to others. keyPressEvent sorts out
 * those keys before QPlainTextEdit sees the rest, then emits Activity and Typed. typing_ is set
 * just around the base class's handling of keys and input methods, so code running during that
 * call can tell typing from other edits.
 */
#include "editor/code_edit.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QUrl>

namespace korvex {

namespace {
bool IsNavigationKey(int key) {
  switch (key) {
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
      return true;
    default:
      return false;
  }
}

bool IsHistoryKey(const QKeyEvent* event) {
  // Ctrl+Y is tested by itself because the platform may bind Redo to other keys.
  return event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo) ||
         (event->key() == Qt::Key_Y && event->modifiers() == Qt::ControlModifier);
}

// The keys an open completion list takes for itself.
bool IsCompletionKey(int key) {
  switch (key) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return true;
    default:
      return false;
  }
}

bool IsCompletionShortcut(const QKeyEvent* event) {
  return event->key() == Qt::Key_Space && event->modifiers() == Qt::ControlModifier;
}

// Looks at the first URL only, the one dropEvent opens. A web link fails the test and gets the
// base class's handling.
bool CarriesFiles(const QMimeData* data) {
  if (!data || !data->hasUrls()) return false;
  const QList<QUrl> urls = data->urls();
  return !urls.isEmpty() && urls.front().isLocalFile();
}
}  // namespace

// Returns zero-based block numbers, both inclusive. With a height of 100 and blocks 16 high
// starting at 0, block 6 at 96 still counts and block 7 at 112 ends the loop, giving {0, 6}.
std::pair<int, int> CodeEdit::VisibleBlocks() const {
  const QTextBlock first = firstVisibleBlock();
  QTextBlock last = first;
  const QPointF offset = contentOffset();
  const int bottom = viewport()->height();
  for (QTextBlock b = first; b.isValid(); b = b.next()) {
    if (blockBoundingGeometry(b).translated(offset).top() > bottom) break;
    last = b;
  }
  return {first.blockNumber(), last.blockNumber()};
}

CodeEdit::CodeEdit(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName(QStringLiteral("txtCode"));
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setUndoRedoEnabled(false);  // the document keeps its own history
  setAcceptDrops(true);
  // Without tracking, mouseMoveEvent would run only while a button is held.
  viewport()->setMouseTracking(true);
  // The selection stays visible while the box has no focus.
  QPalette p = palette();
  p.setColor(QPalette::Inactive, QPalette::Highlight,
             p.color(QPalette::Active, QPalette::Highlight));
  p.setColor(QPalette::Inactive, QPalette::HighlightedText,
             p.color(QPalette::Active, QPalette::HighlightedText));
  setPalette(p);
}

bool CodeEdit::event(QEvent* event) {
  // Undo and Redo belong to the document's history, not to the text box: let
  // the menu's shortcuts have these keys.
  if (event->type() == QEvent::ShortcutOverride && IsHistoryKey(static_cast<QKeyEvent*>(event))) {
    // Accepting this event would claim the key for the text box. Returning true keeps the base
    // class from doing so.
    event->ignore();
    return true;
  }
  return QPlainTextEdit::event(event);
}

void CodeEdit::keyPressEvent(QKeyEvent* event) {
  if (IsHistoryKey(event)) {
    event->ignore();
    return;
  }
  // The completer offers keys to this widget first and acts on those left ignored. Passed on to
  // the base class, Enter would break the line instead.
  if (completer_ && completer_->popup()->isVisible() && IsCompletionKey(event->key())) {
    event->ignore();  // the completer chooses or closes
    return;
  }
  if (IsCompletionShortcut(event)) {
    emit CompletionRequested();
    emit Activity();
    return;
  }
  typing_ = true;
  QPlainTextEdit::keyPressEvent(event);
  typing_ = false;
  emit Activity();
  // Sent after the base class has edited, so receivers see the new text and caret. Arrow keys
  // carry no text and send nothing; Backspace arrives as "\b".
  if (!event->text().isEmpty()) emit Typed(event->text());
}

void CodeEdit::inputMethodEvent(QInputMethodEvent* event) {
  typing_ = true;
  QPlainTextEdit::inputMethodEvent(event);
  typing_ = false;
}

void CodeEdit::keyReleaseEvent(QKeyEvent* event) {
  QPlainTextEdit::keyReleaseEvent(event);
  emit Activity();
  // A held key sends auto-repeat releases; only the real one at the end reports the caret as
  // placed.
  if (!event->isAutoRepeat() && IsNavigationKey(event->key())) emit CaretPlaced();
}

void CodeEdit::mousePressEvent(QMouseEvent* event) {
  QPlainTextEdit::mousePressEvent(event);
  emit Activity();
}

void CodeEdit::mouseReleaseEvent(QMouseEvent* event) {
  QPlainTextEdit::mouseReleaseEvent(event);
  emit CaretPlaced();
}

void CodeEdit::mouseMoveEvent(QMouseEvent* event) {
  QPlainTextEdit::mouseMoveEvent(event);
  emit MouseMovedOver();
}

void CodeEdit::dragEnterEvent(QDragEnterEvent* event) {
  // Accepted here because the base class judges a drag by whether it can insert the data as text.
  // dragMoveEvent must give the same answer for the drop to arrive.
  if (CarriesFiles(event->mimeData())) {
    event->acceptProposedAction();
    return;
  }
  QPlainTextEdit::dragEnterEvent(event);
}

void CodeEdit::dragMoveEvent(QDragMoveEvent* event) {
  if (CarriesFiles(event->mimeData())) {
    event->acceptProposedAction();
    return;
  }
  QPlainTextEdit::dragMoveEvent(event);
}

void CodeEdit::dropEvent(QDropEvent* event) {
  if (CarriesFiles(event->mimeData())) {
    event->acceptProposedAction();
    // Returning after this signal keeps the base class from inserting the dropped data into the
    // script.
    emit FileDropped(event->mimeData()->urls().front().toLocalFile());
    return;
  }
  QPlainTextEdit::dropEvent(event);
}

}  // namespace korvex
