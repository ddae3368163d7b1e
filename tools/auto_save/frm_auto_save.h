#pragma once

#include <QDialog>

#include "tools/auto_save/auto_save_model.h"
#include "ui_common/ini_file.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QScrollBar;

// frmAutoSave: whether and how often script files are saved on their own.
namespace korvex {

class FrmAutoSave : public QDialog {
  Q_OBJECT
 public:
  FrmAutoSave(const QString& settings_path, QWidget* owner);

  const AutoSaveModel& Model() const { return model_; }
  void Reload();

 signals:
  // OK: the settings file holds the choice; the main window starts or stops
  // its timer and sets the check mark of Options > Auto Save.
  void Accepted(const korvex::AutoSaveChoice& choice);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowModel();
  void UpdateEnabled();
  void ShowBox();
  void OnOk();

  IniFile settings_;
  AutoSaveModel model_;
  QCheckBox* chk_auto_save_ = nullptr;
  QScrollBar* scr_interval_ = nullptr;
  QLineEdit* txt_interval_ = nullptr;
  QLabel* lbl_seconds_ = nullptr;
};

}  // namespace korvex
