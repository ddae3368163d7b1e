#pragma once

#include <QDialog>
#include <QSize>

#include "tools/find_replace/find_replace_model.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// frmFind: Find and Replace over the active document. Modeless; the main
// window hands it each document that becomes active.
namespace korvex {

class ScriptDocument;

class FrmFind : public QDialog {
  Q_OBJECT
 public:
  explicit FrmFind(QWidget* owner);

  const FindReplaceModel& Model() const { return model_; }
  void SetDocument(ScriptDocument* model, QPlainTextEdit* box);
  // Edit > Find and Replace: the find box from the document's selection,
  // then the window shown and active.
  void Open();

  QLineEdit* txtFind() const { return txt_find_; }
  QLineEdit* txtReplace() const { return txt_replace_; }

 public slots:
  void reject() override;  // Cancel and Esc: a running Replace All stops

 signals:
  // Find Next, Replace or Replace All ran: the document's caret or text may
  // have moved.
  void Searched();

 protected:
  bool event(QEvent* event) override;

 private:
  void UpdateButtons();
  // A command with the busy pointer over the window.
  void Run(void (FindReplaceModel::*command)());
  void Reset();

  FindReplaceModel model_;
  QLineEdit* txt_find_ = nullptr;
  QLineEdit* txt_replace_ = nullptr;
  QCheckBox* chk_match_case_ = nullptr;
  QPushButton* cmd_find_next_ = nullptr;
  QPushButton* cmd_replace_ = nullptr;
  QPushButton* cmd_replace_all_ = nullptr;
  QPushButton* cmd_reset_ = nullptr;
  QPushButton* cmd_cancel_ = nullptr;
  QProgressBar* prg_replace_ = nullptr;
  QSize size_without_progress_;  // while the progress bar shows
};

}  // namespace korvex
