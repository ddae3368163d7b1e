#pragma once

#include <QDialog>
#include <QMetaObject>

#include "tools/goto_line/goto_line_model.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// frmGoto: moves the active document's caret to the start of a line.
// Modeless; the main window hands it each document that becomes active.
namespace korvex {

class ScriptDocument;

class FrmGoto : public QDialog {
  Q_OBJECT
 public:
  explicit FrmGoto(QWidget* owner);

  const GotoLineModel& Model() const { return model_; }
  void SetDocument(ScriptDocument* model, QPlainTextEdit* box);
  // Edit > Goto: the box on the caret's line, the window shown and active.
  void Open();

  QLineEdit* txtLineNum() const { return txt_line_num_; }

 signals:
  // OK moved the document's caret.
  void CaretMoved();

 private:
  void Refresh();
  void OnEdited(const QString& text);
  void OnOk();

  GotoLineModel model_;
  QMetaObject::Connection text_watch_;
  QLineEdit* txt_line_num_ = nullptr;
  QPushButton* cmd_ok_ = nullptr;
};

}  // namespace korvex
