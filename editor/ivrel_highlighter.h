#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTextCharFormat>
#include <QTextLayout>

class QTextBlock;
class QTextDocument;
class QTimer;

// Colours Ivrel source: commands of the command table and the compiler's own
// words, directives, numbers, dynamic labels, text lines and comments. The
// colours follow the text box's background so they stay readable on dark and
// light backgrounds alike.
//
// A large text is coloured a slice at a time between events, the lines on
// screen first, so a 5 MB script shows and takes keys at once; a typed change
// is coloured at once, with the lines a block comment carries it into.
namespace korvex {

class CodeEdit;

enum class IvrelColour { kCommand, kDirective, kNumber, kLabel, kTextLine, kComment };

struct ColourRange {
  int start = 0;
  int length = 0;
  IvrelColour colour = IvrelColour::kCommand;
  friend bool operator==(const ColourRange&, const ColourRange&) = default;
};

// The coloured ranges of one line (when `out` is given) and whether a block
// comment runs on past its end.
bool ColourLine(const QString& text, bool in_comment, const QSet<QString>& commands,
                QList<ColourRange>* out);

class IvrelHighlighter : public QObject {
  Q_OBJECT
 public:
  explicit IvrelHighlighter(CodeEdit* view);

  // Picks the colour set for this background and colours the text again.
  void SetBackground(const QColor& background);
  // Lines wait to be coloured.
  bool Pending() const;
  // Colours everything that waits, now.
  void Finish();
  const QSet<QString>& Commands() const { return commands_; }

 private:
  void OnContentsChange(int position, int removed, int added);
  void Schedule();
  // Colours for about `budget_ms`; false when lines still wait.
  bool Work(qint64 budget_ms);
  // Colours one line after a line that leaves a block comment open or not;
  // returns whether its own end leaves one open.
  bool ColourBlock(const QTextBlock& block, bool in_comment);

  CodeEdit* view_;
  QTextDocument* doc_;
  QTimer* tmr_slice_;
  QSet<QString> commands_;
  QTextCharFormat formats_[6];
  int pending_from_;  // the first block that may wait; INT_MAX when none
  bool applying_ = false;
  QList<ColourRange> ranges_;  // kept between lines to spare allocations
  QList<QTextLayout::FormatRange> formats_in_use_;
};

}  // namespace korvex
