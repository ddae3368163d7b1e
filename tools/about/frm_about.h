#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "tools/about/credits_scroller.h"

class QPushButton;
class QTimer;

// The About window: a fixed-size dialog with a painted background, the
// scrolling credits and the version in its lower right corner.
namespace korvex {

class FrmAbout : public QDialog {
  Q_OBJECT
 public:
  explicit FrmAbout(QWidget* owner);

  const CreditsScroller& Scroller() const { return *scroller_; }
  const std::vector<CreditLine>& Lines() const { return lines_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void OnStep();
  void ScheduleNext();
  QFont LineFont(CreditLine::Style style) const;

  std::vector<CreditLine> lines_;
  std::unique_ptr<CreditsScroller> scroller_;
  QTimer* tmr_scroll_ = nullptr;
  QPushButton* cmd_yay_ = nullptr;
  bool mouse_down_ = false;
};

}  // namespace korvex
