#pragma once

#include <QDialog>

#include "tools/decompile_options/decompile_options_model.h"
#include "ui_common/ini_file.h"
#include "ui_common/offset_field.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The Decompile Options dialog: a tool window owned by the main window, not
// modal. It reads Settings.ini when it opens and writes it on Apply.
namespace korvex {

class FrmDecompileOptions : public QDialog {
  Q_OBJECT
 public:
  // rom_size: the size of the current document's ROM, 0 for none.
  FrmDecompileOptions(const QString& settings_path, qint64 rom_size, QWidget* owner);

  // Reads the settings again and sets the controls (done on every opening).
  void Reload();
  void SetRomSize(qint64 rom_size);
  const DecompileOptionsModel& Model() const { return model_; }

 signals:
  // Apply: these are now the current options; the settings file holds them.
  void Applied(const korvex::DecompileOptions& options);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowModel();
  void UpdateEnabled();
  void OnApply();

  IniFile settings_;
  DecompileOptionsModel model_;
  QRadioButton* opt_mode_[3] = {};  // Strict, Normal, Enhanced by mode value
  QCheckBox* chk_comments_ = nullptr;
  QCheckBox* chk_refactoring_ = nullptr;
  QGroupBox* fra_comments_ = nullptr;
  QRadioButton* opt_comment_[DecompileOptionsModel::kCommentChoices] = {};
  QGroupBox* fra_refactoring_ = nullptr;
  QLabel* lbl_dynamic_ = nullptr;
  QLineEdit* txt_prefix_ = nullptr;
  OffsetField* txt_dynamic_ = nullptr;
};

}  // namespace korvex
