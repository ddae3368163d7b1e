#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <vector>

#include "ui_common/script_document.h"

// What the Find and Goto windows may see and do of a script document: its
// text, caret, selection and lines, selecting, replacing as an undoable edit
// and the undo group around replacements. Holds the document's model and its
// text box weakly: a closed tab leaves an access that does nothing.
namespace korvex {

class DocumentAccess {
 public:
  DocumentAccess() = default;
  DocumentAccess(ScriptDocument* model, QPlainTextEdit* box);

  bool IsAttached() const { return model_ && box_; }
  ScriptDocument* Model() const { return model_; }
  QPlainTextEdit* Box() const { return box_; }

  // Lines separated by U+2029, as the text box holds them.
  const QString& Text() const;
  // Characters before the caret.
  qsizetype CaretPosition() const;
  qsizetype SelectionStart() const;
  qsizetype SelectionLength() const;
  // Lines separated by U+2029.
  QString SelectedText() const;
  // The caret's line, without its line break.
  QString CaretLineText() const;
  // Counted from 1; an empty text has one line.
  int LineCount() const;
  int CaretLine() const;
  // Characters before the first one of `line` (counted from 1).
  qsizetype LineStart(int line) const;

  void Select(qsizetype start, qsizetype length);
  // The caret at `position` with nothing selected.
  void PlaceCaret(qsizetype position);
  // Replaces the selection; the caret ends after the inserted text.
  void ReplaceSelection(const QString& text);
  // Replaces the `length` characters at each of `starts` (ascending, not
  // overlapping, in the text as it is now) by `text`, as one edit of the
  // box; the caret ends after the last inserted text.
  void ReplaceEach(const std::vector<qsizetype>& starts, qsizetype length, const QString& text);
  void ScrollCaretIntoView();

  // Replacements between the two are one step of the document's history.
  void BeginGroup();
  void EndGroup();

 private:
  CaretPos HistoryCaret() const;

  QPointer<ScriptDocument> model_;
  QPointer<QPlainTextEdit> box_;
};

}  // namespace korvex
