/*
 * Keeps the line box in step with a GotoLineModel, which holds the limits and moves the caret.
 * Refresh fills the box from the document when the window opens and, while it is visible, when
 * another document arrives or the text is edited. OnEdited passes typing to the model and shows
 * its correction; OnOk makes the move and closes the window.
 */
#include "tools/goto_line/frm_goto.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTextDocument>
#include <QVBoxLayout>

#include "tools/common/dialog_buttons.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

FrmGoto::FrmGoto(QWidget* owner) : QDialog(owner, Qt::Tool) {
  setObjectName(QStringLiteral("frmGoto"));
  setWindowTitle(Txt(txt::kGotoLine));
  setModal(false);

  const QString caption = Txt(txt::kLineNumber);
  auto* lbl_line_num = new QLabel(caption, this);
  lbl_line_num->setObjectName(QStringLiteral("lblLineNum"));
  txt_line_num_ = new QLineEdit(this);
  txt_line_num_->setObjectName(QStringLiteral("txtLineNum"));
  txt_line_num_->setAccessibleName(caption);
  txt_line_num_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
  lbl_line_num->setBuddy(txt_line_num_);

  const QString ok = Txt(txt::kOK);
  const QString cancel = Txt(txt::kCancel);
  QDialogButtonBox* buttons =
      MakeDialogButtons(this, {ok, QStringLiteral("cmdOk")}, {cancel, QStringLiteral("cmdCancel")});
  cmd_ok_ = buttons->findChild<QPushButton*>(QStringLiteral("cmdOk"));
  cmd_ok_->setAccessibleName(ok);
  buttons->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->setAccessibleName(cancel);

  auto* row = new QHBoxLayout;
  row->addWidget(lbl_line_num);
  row->addWidget(txt_line_num_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // textEdited fires only for the user's input, so the setText calls in Refresh and OnEdited don't
  // come back here.
  connect(txt_line_num_, &QLineEdit::textEdited, this, &FrmGoto::OnEdited);
  connect(buttons, &QDialogButtonBox::accepted, this, &FrmGoto::OnOk);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void FrmGoto::SetDocument(ScriptDocument* model, QPlainTextEdit* box) {
  // Drops the watch on the former document, whose edits would otherwise still refresh the box.
  disconnect(text_watch_);
  model_.SetDocument(DocumentAccess(model, box));
  if (box) {
    // Only edits count: a change of colours alone leaves the box alone, so
    // what the user is typing there stays.
    text_watch_ =
        connect(box->document(), &QTextDocument::contentsChange, this,
                [this, box](int, int removed, int added) {
                  if (!isVisible()) return;
                  // Replacing one letter by a line break removes 1 and adds 1, so equal lengths
                  // alone don't prove that the lines are the same; the block count catches this.
                  if (removed != added || box->document()->blockCount() != model_.LineCount())
                    Refresh();
                });
  }
  if (isVisible()) Refresh();
}

void FrmGoto::Open() {
  Refresh();
  show();
  raise();
  activateWindow();
  txt_line_num_->setFocus();
}

void FrmGoto::Refresh() {
  model_.Refresh();
  // The limit goes first because setText cuts to it: when a document grows from 9 to 10 lines, the
  // old limit of 1 would turn "10" into "1".
  txt_line_num_->setMaxLength(model_.MaxDigits());
  txt_line_num_->setText(model_.BoxText());
  txt_line_num_->selectAll();
  cmd_ok_->setEnabled(model_.OkEnabled());
}

// In a document of 250 lines, 999 becomes 250 and 0 becomes 1. Text that needs no correction isn't
// set again, so the cursor stays where the user is typing.
void FrmGoto::OnEdited(const QString& text) {
  if (model_.Edit(text)) {
    txt_line_num_->setText(model_.BoxText());
    txt_line_num_->setCursorPosition(static_cast<int>(model_.BoxText().size()));
  }
  cmd_ok_->setEnabled(model_.OkEnabled());
}

void FrmGoto::OnOk() {
  if (model_.Go()) emit CaretMoved();
  accept();
}

}  // namespace korvex
