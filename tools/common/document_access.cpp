/*
 * Answers queries about a script document and edits it through two weak pointers, either of which
 * turns null when its object is destroyed. The whole text and the undo grouping go through the
 * model; caret, selection, lines and replacing go through the box's QTextCursor. Each call checks
 * the pointer it uses, so callers need not test first.
 */
#include "tools/common/document_access.h"

#include <QPlainTextEdit>
#include <QTextBlock>

#include "ui_common/script_document.h"

namespace korvex {

DocumentAccess::DocumentAccess(ScriptDocument* model, QPlainTextEdit* box)
    : model_(model), box_(box) {}

const QString& DocumentAccess::Text() const {
  // Text() returns a reference, so the empty text has to outlive the call.
  static const QString kNone;
  return model_ ? model_->Text() : kNone;
}

qsizetype DocumentAccess::CaretPosition() const {
  return box_ ? box_->textCursor().position() : 0;
}

qsizetype DocumentAccess::SelectionStart() const {
  return box_ ? box_->textCursor().selectionStart() : 0;
}

qsizetype DocumentAccess::SelectionLength() const {
  if (!box_) return 0;
  const QTextCursor cursor = box_->textCursor();
  return cursor.selectionEnd() - cursor.selectionStart();
}

QString DocumentAccess::SelectedText() const {
  return box_ ? box_->textCursor().selectedText() : QString();
}

QString DocumentAccess::CaretLineText() const {
  return box_ ? box_->textCursor().block().text() : QString();
}

int DocumentAccess::LineCount() const {
  return box_ ? box_->document()->blockCount() : 1;
}

int DocumentAccess::CaretLine() const {
  return box_ ? box_->textCursor().blockNumber() + 1 : 1;
}

qsizetype DocumentAccess::LineStart(int line) const {
  if (!box_) return 0;
  QTextBlock block = box_->document()->findBlockByNumber(std::max(line, 1) - 1);
  if (!block.isValid()) block = box_->document()->lastBlock();
  return block.position();
}

void DocumentAccess::Select(qsizetype start, qsizetype length) {
  if (!box_) return;
  QTextCursor cursor(box_->document());
  // This call moves anchor and caret together, the next one the caret alone, so the caret ends
  // behind the selection.
  cursor.setPosition(static_cast<int>(start));
  cursor.setPosition(static_cast<int>(start + length), QTextCursor::KeepAnchor);
  box_->setTextCursor(cursor);
}

void DocumentAccess::PlaceCaret(qsizetype position) {
  Select(position, 0);
}

void DocumentAccess::ReplaceSelection(const QString& text) {
  if (!box_) return;
  QTextCursor cursor = box_->textCursor();
  cursor.insertText(text);
  box_->setTextCursor(cursor);
}

void DocumentAccess::ReplaceEach(const std::vector<qsizetype>& starts, qsizetype length,
                                 const QString& text) {
  if (!box_ || starts.empty()) return;
  // One edit block: the box reports one change, and the lines between the
  // matches stay as they are instead of being taken down and built again.
  QTextCursor cursor(box_->document());
  cursor.beginEditBlock();
  // `starts` refer to the text before any replacement, so later ones are corrected by the growth
  // so far: with starts 2 and 10, length 3 and a five-character text, shift is 2 and the second
  // match is taken at 12.
  const qsizetype shift = text.size() - length;
  qsizetype moved = 0;
  for (const qsizetype start : starts) {
    cursor.setPosition(static_cast<int>(start + moved));
    cursor.setPosition(static_cast<int>(start + moved + length), QTextCursor::KeepAnchor);
    cursor.insertText(text);
    moved += shift;
  }
  cursor.endEditBlock();
  box_->setTextCursor(cursor);
}

void DocumentAccess::ScrollCaretIntoView() {
  if (box_) box_->ensureCursorVisible();
}

void DocumentAccess::BeginGroup() {
  if (model_) model_->BeginGroupedEdit();
}

void DocumentAccess::EndGroup() {
  if (model_) model_->EndGroupedEdit(HistoryCaret());
}

// The caret as the history keeps it: the line and column of the selection's
// start, both counted from 1.
CaretPos DocumentAccess::HistoryCaret() const {
  if (!box_) return {};
  const QTextCursor cursor = box_->textCursor();
  const QTextBlock block = box_->document()->findBlock(cursor.selectionStart());
  // A selection starting at 12 in a block that starts at 10 gives column 3.
  return {block.blockNumber() + 1, cursor.selectionStart() - block.position() + 1};
}

}  // namespace korvex
