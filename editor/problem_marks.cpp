/*
 * Turns compiler problems into wavy underlines in the text box and finds the messages under a text
 * position. Show rebuilds two parallel lists, one of marks and one of messages, and hands the
 * marks to the editor. MessagesAt pairs them again by index, so the two lists must grow and be
 * cleared together.
 */
#include "editor/problem_marks.h"

#include <QTextBlock>

#include "editor/code_edit.h"

namespace korvex {

ProblemMarks::ProblemMarks(CodeEdit* code) : QObject(code), code_(code) {}

void ProblemMarks::Show(const std::vector<Problem>& problems, const std::string& script_file) {
  marks_.clear();
  messages_.clear();
  QTextDocument* doc = code_->document();
  for (const Problem& p : problems) {
    if (marks_.size() >= kMostMarks) break;
    if (p.file != script_file || p.line <= 0) continue;
    const QTextBlock block = doc->findBlockByNumber(p.line - 1);
    if (!block.isValid()) continue;
    const int text_length = block.length() - 1;
    if (text_length <= 0) continue;  // nothing on an empty line to underline
    int start = std::clamp(p.column - 1, 0, text_length - 1);
    // Column 5 and length 3 on a line of 6 characters give start 4 and end 6. A length of 0 still
    // marks one character, and a column past the end marks the last one.
    const int end = std::clamp(start + std::max(p.length, 1), start + 1, text_length);
    QTextEdit::ExtraSelection mark;
    mark.cursor = QTextCursor(doc);
    mark.cursor.setPosition(block.position() + start);
    mark.cursor.setPosition(block.position() + end, QTextCursor::KeepAnchor);
    mark.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    mark.format.setUnderlineColor(p.severity == Severity::kError ? kErrorMarkColor
                                                                 : kWarningMarkColor);
    marks_.append(mark);
    messages_.append(QString::fromStdString(p.message));
  }
  code_->setExtraSelections(marks_);
}

QStringList ProblemMarks::MessagesAt(int position) const {
  QStringList found;
  for (qsizetype i = 0; i < marks_.size(); ++i) {
    const QTextCursor& c = marks_[i].cursor;
    // Both ends count, so a caret just behind the last marked character still finds the message.
    if (position >= c.selectionStart() && position <= c.selectionEnd() &&
        !found.contains(messages_[i]))
      found.append(messages_[i]);
  }
  return found;
}

}  // namespace korvex
