/*
 * Feeds a completion popup and hover tooltips to a script text box. Typed text reaches OnTyped,
 * which refreshes or hides an open list, or starts the pause timer; Complete then turns the
 * caret's line into items that CompletionModel hands to the QCompleter. Choosing a row runs
 * Insert, which replaces the typed part of the word. Hovering takes its own path, from the
 * viewport's tooltip events through eventFilter to TooltipAt. Both paths convert the line with
 * LineBytes, one byte for each QChar, so caret columns index the bytes directly.
 */
#include "editor/code_assist.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>

#include "core/windows1252.h"
#include "editor/code_edit.h"
#include "editor/live_checker.h"
#include "editor/problem_marks.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

namespace {

QString AsTooltip(const QString& plain) {
  // Rich text keeps the card's line breaks and shows "<" and "&" as they are.
  return QStringLiteral("<p style='white-space:pre-wrap'>") + plain.toHtmlEscaped() +
         QStringLiteral("</p>");
}

}  // namespace

// --- The list ---------------------------------------------------------------------

void CompletionModel::Set(std::vector<Completion> items) {
  // The reset brackets the swap, so attached views drop their indexes into the old items before
  // they read the new ones.
  beginResetModel();
  items_ = std::move(items);
  endResetModel();
}

int CompletionModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell of this flat table and has no children; only the root has rows.
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

int CompletionModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 2;
}

QVariant CompletionModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Completion& item = items_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return QString::fromStdString(index.column() == 0 ? item.label : item.detail);
    case Qt::ToolTipRole:
      return QString::fromStdString(item.detail);
    case kInsertRole:
      return QString::fromStdString(item.insert_text);
    case Qt::ForegroundRole:
      // Dims the parameters beside the name, with the application palette's placeholder colour.
      if (index.column() == 1) return QPalette().brush(QPalette::PlaceholderText);
      return {};
    default:
      return {};
  }
}

std::string LineBytes(const QString& line) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(line.size()));
  for (const QChar c : line) {
    // Works on UTF-16 units, so a surrogate pair yields two bytes and the result stays as long as
    // the line. Complete's substr at caret columns depends on that.
    const std::optional<std::uint8_t> byte = CodePointToCp1252(c.unicode());
    bytes.push_back(byte ? static_cast<char>(*byte) : '?');
  }
  return bytes;
}

// --- Completion -------------------------------------------------------------------

CodeAssist::CodeAssist(CodeEdit* code, const LiveChecker* checker, const ProblemMarks* marks)
    : QObject(code), code_(code), checker_(checker), marks_(marks) {
  model_ = new CompletionModel(this);
  completer_ = new QCompleter(this);
  completer_->setObjectName(QStringLiteral("cmpCode"));
  completer_->setWidget(code);
  completer_->setCompletionMode(QCompleter::PopupCompletion);
  completer_->setCaseSensitivity(Qt::CaseInsensitive);
  completer_->setModelSorting(QCompleter::UnsortedModel);
  completer_->setModel(model_);
  auto* popup = new QTreeView;
  // A tree view in place of the completer's default one-column list, so that the detail column
  // shows too.
  popup->setObjectName(QStringLiteral("lstCompletions"));
  popup->setAccessibleName(Txt(txt::kCompletions));
  popup->setHeaderHidden(true);
  popup->setRootIsDecorated(false);
  popup->setUniformRowHeights(true);
  popup->setAllColumnsShowFocus(true);
  completer_->setPopup(popup);  // the completer owns it from here
  code->SetCompleter(completer_);

  // The list opens once the typing pauses, so fast typing runs on unhindered.
  tmr_auto_open_ = new QTimer(this);
  // Starting a running timer restarts it, so the pause counts from the last key typed.
  tmr_auto_open_->setSingleShot(true);
  tmr_auto_open_->setInterval(kAutoOpenPauseMs);
  connect(tmr_auto_open_, &QTimer::timeout, this, [this] {
    bool statement_word = false;
    // Measured again here, because the caret may have moved or a selection begun during the pause.
    if (TypedLength(&statement_word) >= kAutoOpenLength && statement_word) Complete(false);
  });
  connect(code, &CodeEdit::CompletionRequested, this, [this] { Complete(true); });
  connect(code, &CodeEdit::Typed, this, &CodeAssist::OnTyped);
  // The index overload is needed, not the string one: Insert reads kInsertRole from the chosen
  // row.
  connect(completer_, qOverload<const QModelIndex&>(&QCompleter::activated), this,
          &CodeAssist::Insert);
  code->viewport()->installEventFilter(this);
}

// Only a space bounds a word. With "  msg" and the caret at 5, start stops at 2, the result is 3,
// and the blank text before it makes statement_word true. With "msgbox 0x" and the caret at 9 the
// result is 2 and statement_word is false. A selection returns before statement_word is written,
// so callers set it to false first.
int CodeAssist::TypedLength(bool* statement_word) const {
  const QTextCursor cursor = code_->textCursor();
  if (cursor.hasSelection()) return -1;
  const QString line = cursor.block().text();
  const int column = cursor.positionInBlock();
  int start = column;
  while (start > 0 && line[start - 1] != u' ') --start;
  if (statement_word) *statement_word = line.left(start).trimmed().isEmpty();
  return column - start;
}

void CodeAssist::Complete(bool asked) {
  QAbstractItemView* popup = completer_->popup();
  const int typed = TypedLength();
  if (typed < 0) {
    popup->hide();
    return;
  }
  const QTextCursor cursor = code_->textCursor();
  const std::string line = LineBytes(cursor.block().text());
  static const std::vector<Symbol> kNone;
  std::vector<Completion> items =
      Completions(line, cursor.positionInBlock(), checker_ ? checker_->Symbols() : kNone);
  // The typed part only: with the caret at 9 and 2 characters typed, this takes bytes 7 and 8.
  const std::string_view word = std::string_view(line).substr(
      static_cast<std::size_t>(cursor.positionInBlock() - typed), static_cast<std::size_t>(typed));
  // A word typed out in full needs no list, unless asked for.
  const bool complete_already =
      items.size() == 1 && QString::fromStdString(items.front().label)
                                   .compare(QString::fromLatin1(word), Qt::CaseInsensitive) == 0;
  // No match closes the list even when asked for; a lone exact match closes it only while typing.
  if (items.empty() || (complete_already && !asked)) {
    popup->hide();
    return;
  }
  // Moves the items away, so the checks that read them must stay above.
  model_->Set(std::move(items));
  completer_->setCompletionPrefix(QString());  // the list is filtered already
  // The reset cleared the current row; picking the first again lets Enter accept it straight away.
  popup->setCurrentIndex(completer_->completionModel()->index(0, 0));
  auto* tree = static_cast<QTreeView*>(popup);
  tree->resizeColumnToContents(0);
  tree->resizeColumnToContents(1);
  QRect place = code_->cursorRect();
  // cursorRect is in viewport coordinates but complete() expects those of the completer's widget,
  // the edit itself, so the rectangle is shifted by the viewport's offset.
  place.translate(code_->viewport()->mapTo(code_, QPoint()));
  // Columns of 120 and 200 with a scroll bar of 17 give 120 + 200 + 17 + 8 = 345, cut to the width
  // of the edit if that is less.
  place.setWidth(std::min(tree->columnWidth(0) + tree->columnWidth(1) +
                              tree->verticalScrollBar()->sizeHint().width() + 8,
                          code_->width()));
  completer_->complete(place);
}

void CodeAssist::OnTyped(const QString& text) {
  const bool wordy = text.size() == 1 && (text[0].isLetterOrNumber() || text[0] == u'#' ||
                                          text[0] == u'@' || text[0] == u'_');
  const bool backspace = text == QStringLiteral("\b");
  if (completer_->popup()->isVisible()) {
    // An open list follows each character at once, without the pause; other text, such as a space,
    // closes it.
    if (wordy || backspace)
      Complete(false);
    else
      completer_->popup()->hide();
    return;
  }
  bool statement_word = false;
  if (wordy && TypedLength(&statement_word) >= kAutoOpenLength && statement_word) {
    tmr_auto_open_->start();
  } else {
    // Cancels a pending opening, for example when a space ends the word within the pause. A
    // backspace also lands here, so deleting does not open the list.
    tmr_auto_open_->stop();
  }
}

void CodeAssist::Insert(const QModelIndex& index) {
  const int typed = TypedLength();
  if (typed < 0) return;
  // The chosen index may lie in either column; the insert text is read through column 0.
  const QString text = index.sibling(index.row(), 0).data(CompletionModel::kInsertRole).toString();
  QTextCursor cursor = code_->textCursor();
  // Selects the typed characters so that insertText replaces them. Text after the caret stays.
  cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, typed);
  cursor.insertText(text);
  code_->setTextCursor(cursor);
}

// --- Hover ------------------------------------------------------------------------

QString CodeAssist::TooltipAt(const QPoint& viewport_point) const {
  // cursorForPosition returns the nearest position even for a point far from any text, hence the
  // bounds checked below.
  const QTextCursor at = code_->cursorForPosition(viewport_point);
  const QTextBlock block = at.block();
  // Past the end of a line's text, or below the last line, nothing is meant.
  QTextCursor line_end(block);
  line_end.movePosition(QTextCursor::EndOfBlock);
  const QRect end_rect = code_->cursorRect(line_end);
  const QRect first_rect = code_->cursorRect(QTextCursor(block));
  if (viewport_point.x() > end_rect.right() + code_->fontMetrics().averageCharWidth() / 2 ||
      viewport_point.y() > end_rect.bottom() || viewport_point.y() < first_rect.top())
    return {};

  QStringList parts;
  // Marks are looked up by position in the whole document, the card by column in the line. Problem
  // messages come first.
  if (marks_) parts = marks_->MessagesAt(at.position());
  const std::optional<std::string> card = HoverText(LineBytes(block.text()), at.positionInBlock());
  if (card) parts.append(QString::fromStdString(*card));
  return parts.join(QStringLiteral("\n\n"));
}

bool CodeAssist::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ToolTip && watched == code_->viewport()) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString text = TooltipAt(help->pos());
    // Tested before AsTooltip wraps the text, since the wrapped string is never empty.
    if (text.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), AsTooltip(text), code_->viewport());
    // Consumes the tooltip event; other events go on to the base class and the viewport.
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace korvex
