#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTextEdit>
#include <vector>

#include "compiler/check.h"

// The wavy underlines of a document's problems: red for errors, amber for
// warnings. They sit in the text box's extra selections, whose cursors follow
// edits, so a mark stays on its token until the next check replaces it.
namespace korvex {

class CodeEdit;

inline constexpr QColor kErrorMarkColor{0xE0, 0x20, 0x20};
inline constexpr QColor kWarningMarkColor{0xE8, 0xA0, 0x00};

class ProblemMarks : public QObject {
  Q_OBJECT
 public:
  // Every mark is a cursor the text document moves on each edit; past this many
  // that cost would be felt per keystroke. The Problems panel lists them all.
  static constexpr int kMostMarks = 1000;

  explicit ProblemMarks(CodeEdit* code);

  // The problems of the script whose file is script_file; others are not in
  // this text and are not marked.
  void Show(const std::vector<Problem>& problems, const std::string& script_file);
  void Clear() { Show({}, {}); }

  const QList<QTextEdit::ExtraSelection>& Marks() const { return marks_; }
  // The messages of the marks that cover a character position.
  QStringList MessagesAt(int position) const;

 private:
  CodeEdit* code_;
  QList<QTextEdit::ExtraSelection> marks_;
  QStringList messages_;  // one per mark
};

}  // namespace korvex
