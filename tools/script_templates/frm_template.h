#pragma once

#include <QDialog>

#include "tools/script_templates/script_templates_model.h"
#include "ui_common/ini_file.h"

class QListWidget;
class QPlainTextEdit;
class QPushButton;

// frmTemplate: lists the script templates of a folder with a preview; Insert
// asks the main window to put the chosen one into the active document.
namespace korvex {

class FrmTemplate : public QDialog {
  Q_OBJECT
 public:
  FrmTemplate(const QString& settings_path, const QString& program_folder, QWidget* owner);

  const ScriptTemplatesModel& Model() const { return model_; }
  // F5: the list again from the folder.
  void Refresh();
  // Browse... after the folder dialog.
  void ChooseFolder(const QString& folder);
  void InsertSelected();

 signals:
  // Replace the active document's selection with this text, as an undoable
  // edit (blocks separated by U+2029, as the text box holds them).
  void InsertRequested(const QString& text);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void ShowList();
  void ShowPreview();
  void Browse();

  IniFile settings_;
  ScriptTemplatesModel model_;
  QListWidget* lst_templates_ = nullptr;
  QPlainTextEdit* txt_preview_ = nullptr;
  QPushButton* cmd_browse_ = nullptr;
  QPushButton* cmd_insert_ = nullptr;
};

}  // namespace korvex
