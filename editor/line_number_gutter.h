#pragma once

#include <QWidget>

// The line-number gutter left of a script's text: each visible line's number,
// zero-padded to four digits (more when the line count has more), centred on
// the button face colour, with the lines holding the selection highlighted.
namespace korvex {

class CodeEdit;

// The number as the gutter shows it for a text of `line_count` lines.
QString GutterNumber(int line, int line_count);
// How many digits the gutter pads to: at least four.
int GutterDigits(int line_count);

class LineNumberGutter : public QWidget {
  Q_OBJECT
 public:
  // Puts a gutter on the text box, or returns the one it already has.
  static LineNumberGutter* Attach(CodeEdit* code);
  // Takes the gutter off again; the text keeps its full width.
  static void Detach(CodeEdit* code);
  static LineNumberGutter* Of(const CodeEdit* code);

  // The width of the padded zeros in the text box's font plus 20 pixels.
  int GutterWidth() const;
  // Rebuilt for a new font or line count.
  void Rebuild();
  QSize sizeHint() const override { return {GutterWidth(), 0}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit LineNumberGutter(CodeEdit* code);
  void PlaceOnEditor();

  CodeEdit* code_;
};

}  // namespace korvex
