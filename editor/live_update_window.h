#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "tools/live_update/frm_update.h"

// The main window's Live Update: Help > Live Update > Check Now... opens it,
// the silent start-up check runs it hidden and shows it only for an update,
// and while a downloaded update waits for Finish the program does not exit.
namespace korvex {

class FrmMain;

class LiveUpdateWindow : public QObject {
  Q_OBJECT
 public:
  explicit LiveUpdateWindow(FrmMain* main);

  // The end of start-up: with "Automatically Check" on and an address set, the
  // silent check; otherwise Check Now... is enabled at once.
  void StartUpCheck();
  void CheckNow();
  bool IsUpdateReady() const { return window_ && window_->IsUpdateReady(); }
  FrmUpdate* Window() const { return window_; }
  // The folder an update replaces; the program's own unless set.
  void SetProgramFolder(const QString& folder) { program_folder_ = folder; }
  void SetLimits(const UpdateLimits& limits) { limits_ = limits; }

 private:
  FrmUpdate* Create();
  QString ConfigFileURL() const;

  FrmMain* main_;
  QPointer<FrmUpdate> window_;
  QString program_folder_;
  UpdateLimits limits_;
};

}  // namespace korvex
