#pragma once

#include <QSet>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

// Colours Ivrel source: commands of the command table and the compiler's own
// words, directives, numbers, dynamic labels, text lines and comments. The
// colours follow the text box's background so they stay readable on dark and
// light backgrounds alike.
namespace korvex {

class IvrelHighlighter : public QSyntaxHighlighter {
  Q_OBJECT
 public:
  explicit IvrelHighlighter(QTextDocument* document);

  // Picks the colour set for this background and colours the text again.
  void SetBackground(const QColor& background);

 protected:
  void highlightBlock(const QString& text) override;

 private:
  enum State { kNormal = -1, kInBlockComment = 1 };
  void HighlightCode(const QString& text, qsizetype from, qsizetype to);

  QSet<QString> commands_;
  QTextCharFormat command_;
  QTextCharFormat directive_;
  QTextCharFormat number_;
  QTextCharFormat label_;
  QTextCharFormat text_line_;
  QTextCharFormat comment_;
};

}  // namespace korvex
