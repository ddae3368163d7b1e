#pragma once

#include <QObject>

// Edit ▸ Undo Last Compile and Redo Last Compile: the undo history of the
// active document's ROM (core/undo_history.h), stepped after a question that
// names the script, the time and the byte count.
namespace korvex {

class FrmMain;

class CompileUndo : public QObject {
  Q_OBJECT
 public:
  explicit CompileUndo(FrmMain* main);

  // The items follow the history of the active document's ROM; the Edit menu
  // asks as it opens.
  void Refresh();
  void Step(bool undo);

 private:
  FrmMain* main_;
};

}  // namespace korvex
