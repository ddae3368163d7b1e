/*
 * Joins the find and replace boxes, the buttons and the progress bar to a FindReplaceModel, which
 * does the searching. Each change in a box goes to the model through a signal, and the buttons are
 * then enabled from the model's answers. A command button runs a model method through Run, and the
 * model calls back through its hooks to show messages, move the bar and let waiting events in.
 * That last hook lets Cancel reach a running Replace All, so slots here can run in the middle of a
 * command.
 */
#include "tools/find_replace/frm_find.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui_common/message_box.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

namespace {

// Returns the widget in its own type, so it can be created, named and assigned in one expression.
template <typename W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// The mnemonic's & is cut from the accessible name, which is meant to be read aloud. Auto-default
// is off because QDialog would otherwise hand the default role to the push button that has the
// focus, and Enter would no longer mean Find Next there.
QPushButton* Button(const QString& caption, const char* name, QWidget* parent) {
  auto* button = Named(new QPushButton(caption, parent), name);
  button->setAccessibleName(QString(caption).remove(u'&'));
  button->setAutoDefault(false);
  return button;
}

}  // namespace

FrmFind::FrmFind(QWidget* owner) : QDialog(owner, Qt::Tool) {
  setObjectName(QStringLiteral("frmFind"));
  setWindowTitle(Txt(txt::kFindAndReplace));
  setModal(false);

  const QString find_caption = Txt(txt::kFindWhat);
  const QString replace_caption = Txt(txt::kReplaceWith);
  auto* lbl_find = Named(new QLabel(find_caption, this), "lblFind");
  auto* lbl_replace = Named(new QLabel(replace_caption, this), "lblReplace");
  txt_find_ = Named(new QLineEdit(this), "txtFind");
  txt_replace_ = Named(new QLineEdit(this), "txtReplace");
  txt_find_->setAccessibleName(find_caption);
  txt_replace_->setAccessibleName(replace_caption);
  lbl_find->setBuddy(txt_find_);
  lbl_replace->setBuddy(txt_replace_);
  txt_find_->setMinimumWidth(240);
  const QString match_caption = Txt(txt::kMatchCase);
  chk_match_case_ = Named(new QCheckBox(match_caption, this), "chkMatchCase");
  chk_match_case_->setAccessibleName(match_caption);

  cmd_find_next_ = Button(Txt(txt::kFindNext), "cmdFindNext", this);
  cmd_replace_ = Button(Txt(txt::kReplace), "cmdReplace", this);
  cmd_replace_all_ = Button(Txt(txt::kReplaceAll), "cmdReplaceAll", this);
  cmd_reset_ = Button(Txt(txt::kReset), "cmdReset", this);
  cmd_cancel_ = Button(Txt(txt::kCancel), "cmdCancel", this);
  // Enter in the find box presses Find Next.
  cmd_find_next_->setDefault(true);

  prg_replace_ = Named(new QProgressBar(this), "prgReplace");
  prg_replace_->setAccessibleName(cmd_replace_all_->accessibleName());
  prg_replace_->setTextVisible(false);
  prg_replace_->hide();

  auto* boxes = new QGridLayout;
  boxes->addWidget(lbl_find, 0, 0);
  boxes->addWidget(txt_find_, 0, 1);
  boxes->addWidget(lbl_replace, 1, 0);
  boxes->addWidget(txt_replace_, 1, 1);
  boxes->addWidget(chk_match_case_, 2, 1);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {cmd_find_next_, cmd_replace_, cmd_replace_all_, cmd_reset_, cmd_cancel_}) {
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addLayout(boxes, 1);
  top->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(prg_replace_);

  model_.SetHooks({
      .message = [this](const QString& text) { ShowMessage(this, text, MsgIcon::kInformation); },
      .show_progress =
          [this](int maximum) {
            // Only a hidden bar records the size: once its row is in the layout, size() can be the
            // taller one.
            if (prg_replace_->isHidden()) size_without_progress_ = size();
            prg_replace_->setRange(0, maximum);
            prg_replace_->setValue(0);
            prg_replace_->show();
          },
      .progress = [this](int value) { prg_replace_->setValue(value); },
      .hide_progress =
          [this] {
            // The bar's row made the window taller; the window gives it back.
            prg_replace_->hide();
            // The layout is redone at once; until then the window's minimum height may still
            // include the bar and keep resize from shrinking it.
            this->layout()->activate();
            if (size_without_progress_.isValid()) resize(size_without_progress_);
            size_without_progress_ = QSize();
          },
      .let_ui_run = [] { QApplication::processEvents(); },
  });

  // textChanged also fires for text set by code, which is how the selection that Open puts in the
  // box reaches the model.
  connect(txt_find_, &QLineEdit::textChanged, this, [this](const QString& text) {
    model_.SetFindText(text);
    UpdateButtons();
  });
  connect(txt_replace_, &QLineEdit::textChanged, this, [this](const QString& text) {
    model_.SetReplaceText(text);
    UpdateButtons();
  });
  connect(chk_match_case_, &QCheckBox::toggled, this, [this](bool on) {
    model_.SetMatchCase(on);
    UpdateButtons();
  });
  connect(cmd_find_next_, &QPushButton::clicked, this,
          [this] { Run(&FindReplaceModel::FindNext); });
  connect(cmd_replace_, &QPushButton::clicked, this, [this] { Run(&FindReplaceModel::Replace); });
  connect(cmd_replace_all_, &QPushButton::clicked, this,
          [this] { Run(&FindReplaceModel::ReplaceAll); });
  connect(cmd_reset_, &QPushButton::clicked, this, &FrmFind::Reset);
  connect(cmd_cancel_, &QPushButton::clicked, this, &FrmFind::reject);
  UpdateButtons();
}

void FrmFind::SetDocument(ScriptDocument* model, QPlainTextEdit* box) {
  model_.SetDocument(DocumentAccess(model, box));
}

// Without a selection the find box keeps its last text.
void FrmFind::Open() {
  if (const std::optional<QString> text = model_.FindTextOnOpening()) {
    txt_find_->setText(*text);
  }
  txt_find_->setCursorPosition(static_cast<int>(txt_find_->text().size()));
  show();
  raise();
  activateWindow();
  txt_find_->setFocus();
}

// Activation moves the start of the next search to the caret. The model skips this once after a
// message of its own, since closing the message activates the window again.
bool FrmFind::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) model_.Activated();
  return QDialog::event(event);
}

// Only sets a flag, which ReplaceAll looks at after every 256th match; the matches gathered by
// then are still replaced. Outside a run it has no effect, as ReplaceAll clears the flag when it
// starts.
void FrmFind::reject() {
  model_.Cancel();
  QDialog::reject();
}

void FrmFind::UpdateButtons() {
  cmd_find_next_->setEnabled(model_.FindNextEnabled());
  cmd_replace_->setEnabled(model_.ReplaceEnabled());
  cmd_replace_all_->setEnabled(model_.ReplaceEnabled());
  cmd_reset_->setEnabled(model_.ResetEnabled());
}

void FrmFind::Run(void (FindReplaceModel::*command)()) {
  setCursor(Qt::BusyCursor);
  (model_.*command)();
  unsetCursor();
  emit Searched();
}

void FrmFind::Reset() {
  model_.Reset();
  {
    // The model is already reset, so the boxes are emptied without telling it again; the one
    // UpdateButtons below serves all three.
    const QSignalBlocker find(txt_find_);
    const QSignalBlocker replace(txt_replace_);
    const QSignalBlocker match(chk_match_case_);
    txt_find_->clear();
    txt_replace_->clear();
    chk_match_case_->setChecked(false);
  }
  txt_find_->setFocus();
  UpdateButtons();
}

}  // namespace korvex
