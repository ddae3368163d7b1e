#pragma once

#include <QDialog>

#include "tools/live_update/update_wizard.h"

class QLabel;
class QPushButton;
class QStackedWidget;

// frmUpdate: the Live Update window, holding the wizard. Esc closes it,
// except while a downloaded update waits for Finish.
namespace korvex {

class FrmUpdate : public QDialog {
  Q_OBJECT
 public:
  FrmUpdate(UpdateTarget target, QWidget* owner);

  UpdateWizard* Wizard() const { return wizard_; }
  bool IsUpdateReady() const { return wizard_->IsUpdateReady(); }

 signals:
  // The replacement script runs and waits for this program to end.
  void InstallStarted();

 public slots:
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowWizard();
  void OnCloseRequest(const QString& downloaded);

  UpdateWizard* wizard_ = nullptr;
  QStackedWidget* frames_ = nullptr;
  QLabel* lbl_check_progress_ = nullptr;
  QLabel* lbl_version_ = nullptr;
  QLabel* lbl_availability_ = nullptr;
  QLabel* lbl_downloading_ = nullptr;
  QLabel* lbl_destination_ = nullptr;
  QLabel* lbl_download_progress_ = nullptr;
  QPushButton* cmd_cancel_ = nullptr;
  QPushButton* cmd_next_ = nullptr;
};

}  // namespace korvex
