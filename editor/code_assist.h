#pragma once

#include <QAbstractTableModel>
#include <QObject>
#include <QString>
#include <string>
#include <vector>

#include "compiler/language_assist.h"

class QCompleter;
class QPoint;
class QTimer;

// Completion and hover in a script document's text box. Ctrl+Space, or a pause
// after two characters of a statement's first word, opens a list of the words that fit:
// commands with their parameters, directives, macro words, and further on the
// labels and defines the last check found. Resting the mouse on a command word
// shows its reference card; on an underlined token, the problem's message.
namespace korvex {

class CodeEdit;
class LiveChecker;
class ProblemMarks;

// The open list: the name in column 0, its parameters or value in column 1.
class CompletionModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kInsertRole = Qt::UserRole;

  using QAbstractTableModel::QAbstractTableModel;
  void Set(std::vector<Completion> items);
  const std::vector<Completion>& Items() const { return items_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::vector<Completion> items_;
};

// A text box line as the script bytes it stands for; a character without a
// Windows-1252 byte becomes "?", which no word holds.
std::string LineBytes(const QString& line);

class CodeAssist : public QObject {
  Q_OBJECT
 public:
  // Characters of a statement word after which the list opens by itself.
  static constexpr int kAutoOpenLength = 2;
  static constexpr int kAutoOpenPauseMs = 150;

  CodeAssist(CodeEdit* code, const LiveChecker* checker, const ProblemMarks* marks);

  QCompleter* Completer() const { return completer_; }
  CompletionModel* Model() const { return model_; }
  // Opens (or refreshes) the list for the word before the caret. `asked`: by
  // Ctrl+Space, which opens it even on a word that is complete already.
  void Complete(bool asked);
  // The tooltip for a point of the viewport; empty where there is none.
  QString TooltipAt(const QPoint& viewport_point) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnTyped(const QString& text);
  void Insert(const QModelIndex& index);
  // Characters of the word between its start and the caret; -1 inside a selection.
  int TypedLength(bool* statement_word = nullptr) const;

  CodeEdit* code_;
  const LiveChecker* checker_;
  const ProblemMarks* marks_;
  QCompleter* completer_ = nullptr;
  CompletionModel* model_ = nullptr;
  QTimer* tmr_auto_open_ = nullptr;
};

}  // namespace korvex
