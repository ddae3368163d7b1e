#pragma once

#include <QWidget>

class QMenu;
class QVBoxLayout;

// The sidebar beside the documents: the calculator above the notes. While it
// has the focus, the keys the calculator knows go to it, ahead of the menus'
// shortcuts. A thin divider is drawn on the edge that faces the documents;
// any mouse button gives it the focus, the right one first opens its popup.
namespace korvex {

class CalculatorPanel;
class NotesBox;

class Sidebar : public QWidget {
  Q_OBJECT
 public:
  explicit Sidebar(QWidget* parent = nullptr);

  CalculatorPanel* Calculator() const { return calculator_; }
  NotesBox* txtNotes() const { return txt_notes_; }
  QVBoxLayout* Layout() const { return layout_; }
  void SetPopup(QMenu* popup) { popup_ = popup; }
  // The side of the main window it is docked to; the divider follows.
  void SetRightSide(bool right);
  bool RightSide() const { return right_side_; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QVBoxLayout* layout_ = nullptr;
  CalculatorPanel* calculator_ = nullptr;
  NotesBox* txt_notes_ = nullptr;
  QMenu* popup_ = nullptr;
  bool right_side_ = true;
};

}  // namespace korvex
