/*
 * Ties a check box, a scroll bar and a number box to an AutoSaveModel. User actions go to the
 * model first, and ShowBox or UpdateEnabled then copies its answer back to the widgets, so the
 * model decides what they show. Reload reads the settings at construction and at each show the
 * program asks for, which drops edits left by Cancel. OnOk saves the choice, announces it through
 * Accepted and closes.
 */
#include "tools/auto_save/frm_auto_save.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include "tools/common/dialog_buttons.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

FrmAutoSave::FrmAutoSave(const QString& settings_path, QWidget* owner)
    : QDialog(owner, Qt::Tool), settings_(settings_path) {
  setObjectName(QStringLiteral("frmAutoSave"));
  setWindowTitle(Txt(txt::kAutoSave));
  setModal(false);

  chk_auto_save_ = new QCheckBox(Txt(txt::kAutoSaveEvery), this);
  chk_auto_save_->setObjectName(QStringLiteral("chkAutoSave"));
  scr_interval_ = new QScrollBar(Qt::Horizontal, this);
  scr_interval_->setObjectName(QStringLiteral("scrInterval"));
  scr_interval_->setRange(AutoSaveModel::kMinSeconds, AutoSaveModel::kMaxSeconds);
  scr_interval_->setSingleStep(AutoSaveModel::kStepSeconds);
  scr_interval_->setPageStep(AutoSaveModel::kStepSeconds);
  scr_interval_->setMinimumWidth(160);
  txt_interval_ = new QLineEdit(this);
  txt_interval_->setObjectName(QStringLiteral("txtInterval"));
  txt_interval_->setMaxLength(AutoSaveModel::kBoxLength);
  txt_interval_->setAlignment(Qt::AlignRight);
  txt_interval_->setFixedWidth(
      txt_interval_->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
  txt_interval_->installEventFilter(this);
  lbl_seconds_ = new QLabel(Txt(txt::kSeconds), this);
  lbl_seconds_->setObjectName(QStringLiteral("lblSeconds"));
  // The box and the bar are read out as the sentence they stand in.
  const QString spoken = chk_auto_save_->text().remove(u'&') + lbl_seconds_->text();
  txt_interval_->setAccessibleName(spoken);
  scr_interval_->setAccessibleName(spoken);

  QDialogButtonBox* buttons = MakeDialogButtons(this, {Txt(txt::kOK), QStringLiteral("cmdOk")},
                                                {Txt(txt::kCancel), QStringLiteral("cmdCancel")});

  auto* interval = new QHBoxLayout;
  interval->addSpacing(20);
  interval->addWidget(scr_interval_, 1);
  interval->addWidget(txt_interval_);
  interval->addWidget(lbl_seconds_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(chk_auto_save_);
  layout->addLayout(interval);
  layout->addSpacing(8);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(chk_auto_save_, &QCheckBox::toggled, this, [this](bool on) {
    model_.SetEnabled(on);
    UpdateEnabled();
  });
  connect(scr_interval_, &QScrollBar::valueChanged, this, [this](int value) {
    model_.SetScrollValue(value);
    ShowBox();
  });
  // textEdited fires for typing but not for setText, so ShowBox can rewrite the box without coming
  // back here.
  connect(txt_interval_, &QLineEdit::textEdited, this, [this](const QString& text) {
    model_.SetBoxText(text);
    ShowBox();
  });
  connect(txt_interval_, &QLineEdit::editingFinished, this, [this] {
    model_.LeaveBox();
    ShowBox();
  });
  connect(buttons, &QDialogButtonBox::accepted, this, &FrmAutoSave::OnOk);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  Reload();
}

void FrmAutoSave::Reload() {
  model_.Load(settings_);
  ShowModel();
}

void FrmAutoSave::showEvent(QShowEvent* event) {
  // A restore by the window system is spontaneous and must not overwrite what the user has typed.
  if (!event->spontaneous()) Reload();
  QDialog::showEvent(event);
}

bool FrmAutoSave::eventFilter(QObject* watched, QEvent* event) {
  // editingFinished may call LeaveBox for the same departure; the second call finds a number in
  // range and changes nothing. The event still goes on to the line edit, which needs it too.
  if (watched == txt_interval_ && event->type() == QEvent::FocusOut) {
    model_.LeaveBox();
    ShowBox();
  }
  return QDialog::eventFilter(watched, event);
}

void FrmAutoSave::ShowModel() {
  {
    // With toggled held back, the other controls follow only through the UpdateEnabled call below.
    const QSignalBlocker block(chk_auto_save_);
    chk_auto_save_->setChecked(model_.Enabled());
  }
  ShowBox();
  UpdateEnabled();
}

void FrmAutoSave::UpdateEnabled() {
  const bool on = model_.ControlsEnabled();
  scr_interval_->setEnabled(on);
  txt_interval_->setEnabled(on);
  lbl_seconds_->setEnabled(on);
}

void FrmAutoSave::ShowBox() {
  {
    // Typing "012" sets the scroll value to 12 but keeps the text; an unblocked valueChanged would
    // call SetScrollValue and turn the box into "12" while the user types.
    const QSignalBlocker block(scr_interval_);
    scr_interval_->setValue(model_.ScrollValue());
  }
  // setText moves the cursor to the end, so an unchanged text is left alone and can be edited in
  // the middle.
  if (txt_interval_->text() != model_.BoxText()) {
    txt_interval_->setText(model_.BoxText());
    txt_interval_->setCursorPosition(static_cast<int>(model_.BoxText().size()));
  }
  QPalette colours = txt_interval_->palette();
  // The normal colour comes from the dialog's palette, since the box's own may still hold the red
  // set earlier.
  colours.setColor(QPalette::Text,
                   model_.BoxOutOfRange() ? QColor(Qt::red) : palette().color(QPalette::Text));
  txt_interval_->setPalette(colours);
}

void FrmAutoSave::OnOk() {
  // With "5" in the box and the bar at 60, this makes OK save 10 instead of 60. An empty box saves
  // the bar's last value.
  model_.LeaveBox();
  const AutoSaveChoice choice = model_.Accept(settings_);
  emit Accepted(choice);
  accept();
}

}  // namespace korvex
