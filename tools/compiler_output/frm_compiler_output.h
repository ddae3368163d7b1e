#pragma once

#include <QDialog>

#include "tools/compiler_output/compiler_output_model.h"

class QGroupBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// The Compiler Output window: a small fixed-size tool window owned by the main
// window. It keeps its text and lists between compiles; Close only hides it.
namespace korvex {

class FrmCompilerOutput : public QDialog {
  Q_OBJECT
 public:
  explicit FrmCompilerOutput(QWidget* owner);

  // The end of a successful compile: with the log on, fills the window and
  // shows it without blocking; with it off, puts the first placed offset on
  // the clipboard. A failed compile changes nothing.
  void ShowCompileResult(const CompileResult& result,
                         const CompilerOutputModel::CompileContext& context);
  // A batch with the log on starts with empty lists.
  void ClearLists();
  // A batch with the log on starts with an empty log box and empty lists.
  void ClearForBatch();
  // The document window offers Show Log while this holds text.
  bool HasText() const { return model_.HasText(); }

  const CompilerOutputModel& Model() const { return model_; }

 private:
  void Refill();
  void ApplyHeight();
  void OnRowChanged(QListWidget* source, int row);
  void OnScrolled(QListWidget* source);
  void UpdateButtons();
  void CopySelected();
  void SaveLog();
  int TwipsToPixels(int twips) const;

  CompilerOutputModel model_;
  QPlainTextEdit* txt_log_ = nullptr;
  QGroupBox* fra_offsets_ = nullptr;
  bool sized_ = false;  // the user's width is kept from the first showing on
  QListWidget* lst_labels_ = nullptr;
  QListWidget* lst_offsets_ = nullptr;
  QPushButton* cmd_copy_ = nullptr;
  QPushButton* cmd_clear_ = nullptr;
  QPushButton* cmd_close_ = nullptr;
  QPushButton* cmd_save_ = nullptr;
  bool syncing_ = false;
};

// Replaces the clipboard's contents with a text; clipboard failures are ignored.
void PutOnClipboard(const QString& text);

}  // namespace korvex
