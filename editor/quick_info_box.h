#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <functional>

#include "core/quick_info.h"

class QKeyEvent;
class QLabel;
class QTimer;

// picQuickInfo: the small box that floats over a script document's text while
// a statement is typed, listing the statement's parameters with the one being
// typed in bold. Filled only on a key let go in the text box; hidden by its
// timer, a double-click on it, the text losing the focus, a click in the text,
// Undo and the keys and lines that no longer call for it.
namespace korvex {

class CodeEdit;

class QuickInfoBox : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kLineCount = 6;
  static constexpr int kSecondsPerLine = 10;
  static constexpr int kShadow = 2;

  // A child of the document view, over its text box `code`.
  QuickInfoBox(QWidget* document, CodeEdit* code);

  // Where the "Inline Command Help" option is read (on by default).
  void SetEnabledCheck(std::function<bool()> enabled) { enabled_ = std::move(enabled); }
  // Makes the box invisible and stops its timer.
  void HideBox();
  bool Shown() const { return !isHidden(); }

  QLabel* lblParams(int index) const { return lbl_params_[static_cast<std::size_t>(index)]; }
  QTimer* tmrQuickInfo() const { return tmr_quick_info_; }
  // Lines filled in last (the first ones of the six).
  int LinesShown() const { return lines_shown_; }
  QString LastCommandWord() const { return last_word_; }

  static QuickInfoKey KeyOf(const QKeyEvent* key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void OnKeyReleased(const QKeyEvent* key);
  void Apply(const QuickInfoStep& step);
  void SetLines(const std::vector<std::string>& lines, int bold);
  int WidestLine() const;
  void PlaceAtCaret();

  CodeEdit* code_;
  std::array<QLabel*, kLineCount> lbl_params_{};
  QTimer* tmr_quick_info_ = nullptr;
  std::function<bool()> enabled_ = [] { return true; };
  int lines_shown_ = 0;
  QString last_word_;
};

}  // namespace korvex
