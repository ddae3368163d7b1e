#pragma once

#include <QObject>
#include <QPointer>

#include "tools/find_replace/frm_find.h"
#include "tools/goto_line/frm_goto.h"

// Edit > Find and Replace and Edit > Goto: opens the two windows, owned by the
// main window, and keeps them on the active document.
namespace korvex {

class FrmIvrelIDE;
class FrmMain;

class SearchWindows : public QObject {
  Q_OBJECT
 public:
  explicit SearchWindows(FrmMain* main);

  void OpenFind();
  void OpenGoto();
  // Another document became active.
  void Follow(FrmIvrelIDE* doc);

  FrmFind* FindWindow() const { return frm_find_; }
  FrmGoto* GotoWindow() const { return frm_goto_; }

 private:
  FrmMain* main_;
  QPointer<FrmFind> frm_find_;
  QPointer<FrmGoto> frm_goto_;
};

}  // namespace korvex
