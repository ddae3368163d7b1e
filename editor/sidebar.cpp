/*
 * Stacks the calculator above the notes in a column of fixed width and routes keys to the
 * calculator. A key first arrives in event() as a shortcut override; once accepted there, Qt
 * delivers it as an ordinary key press, which keyPressEvent hands to the calculator.
 */
#include "editor/sidebar.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "editor/notes_box.h"
#include "tools/calculator/calculator_panel.h"

namespace korvex {

namespace {
constexpr int kDividerWidth = 1;
constexpr int kSidebarWidth = 180;
}  // namespace

Sidebar::Sidebar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("picSidebar"));
  setFocusPolicy(Qt::ClickFocus);
  setMinimumWidth(kSidebarWidth);
  setMaximumWidth(kSidebarWidth);
  layout_ = new QVBoxLayout(this);
  calculator_ = new CalculatorPanel(this, this);
  layout_->addWidget(calculator_);
  txt_notes_ = new NotesBox(this);
  // The stretch of 1 gives the notes all the height the calculator leaves.
  layout_->addWidget(txt_notes_, 1);
  SetRightSide(true);
}

void Sidebar::SetRightSide(bool right) {
  // Kept for paintEvent, which picks the divider's edge by it.
  right_side_ = right;
  // Room for the divider on the documents' side.
  const int m = layout_->spacing() > 0 ? layout_->spacing() : 4;
  // With a spacing of 6 and the sidebar on the right, the left margin is 7 and the others are 6,
  // so no child covers the divider.
  layout_->setContentsMargins(right ? m + kDividerWidth : m, m, right ? m : m + kDividerWidth, m);
  update();
}

void Sidebar::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::Mid));
  const int x = right_side_ ? 0 : width() - kDividerWidth;
  painter.drawLine(x, 0, x, height());
}

void Sidebar::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (event->button() == Qt::RightButton && popup_) {
    popup_->popup(event->globalPosition().toPoint());
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

bool Sidebar::event(QEvent* event) {
  // Ctrl+C, Ctrl+V and Del are also menu shortcuts of the documents.
  if (event->type() == QEvent::ShortcutOverride &&
      calculator_->TakesKey(*static_cast<QKeyEvent*>(event))) {
    // Without this the menu shortcut would fire and keyPressEvent would never see the key.
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

void Sidebar::keyPressEvent(QKeyEvent* event) {
  if (calculator_->HandleKey(*event)) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace korvex
