#pragma once

#include <QWidget>

class QMenu;
class QVBoxLayout;

// The sidebar beside the documents: the notes (and the calculator once it
// joins). A thin divider is drawn on the edge that faces the documents; any
// mouse button gives it the focus, the right one first opens its popup.
namespace korvex {

class NotesBox;

class Sidebar : public QWidget {
  Q_OBJECT
 public:
  explicit Sidebar(QWidget* parent = nullptr);

  NotesBox* txtNotes() const { return txt_notes_; }
  QVBoxLayout* Layout() const { return layout_; }
  void SetPopup(QMenu* popup) { popup_ = popup; }
  // The side of the main window it is docked to; the divider follows.
  void SetRightSide(bool right);
  bool RightSide() const { return right_side_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QVBoxLayout* layout_ = nullptr;
  NotesBox* txt_notes_ = nullptr;
  QMenu* popup_ = nullptr;
  bool right_side_ = true;
};

}  // namespace korvex
