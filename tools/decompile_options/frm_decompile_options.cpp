#include "tools/decompile_options/frm_decompile_options.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "tools/common/dialog_buttons.h"
#include "ui_common/offset_field.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

FrmDecompileOptions::FrmDecompileOptions(const QString& settings_path, qint64 rom_size,
                                         QWidget* owner)
    : QDialog(owner, Qt::Tool), settings_(settings_path), model_(rom_size) {
  setObjectName(QStringLiteral("frmDecompileOptions"));
  setWindowTitle(Txt(txt::kDecompileOptions));
  setModal(false);

  auto* fra_mode = new QGroupBox(Txt(txt::kDecompileMode), this);
  fra_mode->setObjectName(QStringLiteral("fraMode"));
  auto* mode_group = new QButtonGroup(this);
  // The order on screen is set here, apart from the enum's values: those serve as button ids and
  // as indexes into opt_mode_, so rows can be moved without changing what a button means.
  const struct {
    DecompileMode mode;
    int number;
    const char* name;
  } modes[] = {{DecompileMode::kEnhanced, txt::kEnhanced, "optEnhanced"},
               {DecompileMode::kNormal, txt::kNormal, "optNormal"},
               {DecompileMode::kStrict, txt::kStrict, "optStrict"}};
  auto* mode_layout = new QVBoxLayout(fra_mode);
  for (const auto& m : modes) {
    auto* option = new QRadioButton(Txt(m.number), fra_mode);
    option->setObjectName(QString::fromLatin1(m.name));
    mode_group->addButton(option, static_cast<int>(m.mode));
    opt_mode_[static_cast<int>(m.mode)] = option;
    mode_layout->addWidget(option);
  }
  chk_comments_ = new QCheckBox(Txt(txt::kComments), fra_mode);
  chk_comments_->setObjectName(QStringLiteral("chkComments"));
  chk_refactoring_ = new QCheckBox(Txt(txt::kRefactoring), fra_mode);
  chk_refactoring_->setObjectName(QStringLiteral("chkRefactoring"));
  mode_layout->addSpacing(6);
  mode_layout->addWidget(chk_comments_);
  mode_layout->addWidget(chk_refactoring_);
  mode_layout->addStretch();

  fra_comments_ = new QGroupBox(Txt(txt::kCommentsToUse), this);
  fra_comments_->setObjectName(QStringLiteral("fraComments"));
  auto* comment_group = new QButtonGroup(this);
  auto* comment_layout = new QHBoxLayout(fra_comments_);
  for (int i = 0; i < DecompileOptionsModel::kCommentChoices; ++i) {
    // The loop index is the comment choice: it picks the caption, the button id and the slot that
    // ShowModel checks.
    opt_comment_[i] = new QRadioButton(DecompileOptionsModel::CommentCaption(i), fra_comments_);
    opt_comment_[i]->setObjectName(QStringLiteral("optComment%1").arg(i));
    comment_group->addButton(opt_comment_[i], i);
    comment_layout->addWidget(opt_comment_[i]);
  }
  comment_layout->addStretch();

  fra_refactoring_ = new QGroupBox(Txt(txt::kRefactoringCheck), this);
  fra_refactoring_->setObjectName(QStringLiteral("fraRefactoring"));
  lbl_dynamic_ = new QLabel(QStringLiteral("#dynamic"), fra_refactoring_);
  lbl_dynamic_->setObjectName(QStringLiteral("lblDynamic"));
  txt_prefix_ = new QLineEdit(QStringLiteral("0x"), fra_refactoring_);
  txt_prefix_->setObjectName(QStringLiteral("txtPrefix"));
  // The prefix is only shown; the stored offset goes without it. As it is disabled by itself, it
  // stays so when its frame is enabled.
  txt_prefix_->setEnabled(false);
  txt_prefix_->setFixedWidth(txt_prefix_->fontMetrics().horizontalAdvance(QStringLiteral("0x")) +
                             16);
  txt_dynamic_ = new OffsetField(fra_refactoring_);
  txt_dynamic_->setObjectName(QStringLiteral("txtDynamic"));
  // The field gets the same ROM size as the model, so that both work with the same length limit.
  txt_dynamic_->SetRomSize(rom_size);
  auto* refactor_layout = new QHBoxLayout(fra_refactoring_);
  refactor_layout->addWidget(lbl_dynamic_);
  refactor_layout->addWidget(txt_prefix_);
  refactor_layout->setSpacing(2);
  refactor_layout->addWidget(txt_dynamic_);
  refactor_layout->addStretch();

  QDialogButtonBox* buttons =
      MakeDialogButtons(this, {Txt(txt::kApply), QStringLiteral("cmdApply")},
                        {Txt(txt::kDecompileOptionsCancel), QStringLiteral("cmdCancel")});

  auto* right = new QVBoxLayout;
  right->addWidget(fra_comments_);
  right->addWidget(fra_refactoring_);
  right->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(fra_mode);
  top->addLayout(right);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(buttons);
  // Keeps the window at the size its contents ask for, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // idClicked comes from user clicks, not from setChecked, so ShowModel does not set off this
  // handler or the next one.
  connect(mode_group, &QButtonGroup::idClicked, this,
          [this](int id) { model_.SetMode(DecompileModeFromSetting(id)); });
  connect(comment_group, &QButtonGroup::idClicked, this,
          [this](int id) { model_.SetCommentChoice(id); });
  // Unlike idClicked, toggled also fires when ShowModel changes the box. The handler then only
  // writes back the value that came from the model.
  connect(chk_comments_, &QCheckBox::toggled, this, [this](bool on) {
    model_.SetComments(on);
    UpdateEnabled();
  });
  connect(chk_refactoring_, &QCheckBox::toggled, this, [this](bool on) {
    model_.SetRefactoring(on);
    UpdateEnabled();
  });
  connect(txt_dynamic_, &OffsetField::Edited, this,
          [this](const QString& text) { model_.SetOffset(text); });
  connect(buttons, &QDialogButtonBox::accepted, this, &FrmDecompileOptions::OnApply);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  // Has to come last: it sets the controls created above, and the toggled handlers should be
  // connected by then.
  Reload();
}

void FrmDecompileOptions::Reload() {
  // Replaces all choices in the model, including those not yet applied.
  model_.Load(settings_);
  ShowModel();
}

void FrmDecompileOptions::SetRomSize(qint64 rom_size) {
  // The model may shorten its offset for the new limit, so ShowModel runs last to display the
  // result. Nothing is loaded here, so choices not yet applied survive, apart from digits that no
  // longer fit.
  model_.SetRomSize(rom_size);
  txt_dynamic_->SetRomSize(rom_size);
  ShowModel();
}

void FrmDecompileOptions::showEvent(QShowEvent* event) {
  // Spontaneous show events come from the window system, such as when a minimized window is
  // restored; reloading then would throw away choices the user is still making.
  if (!event->spontaneous()) Reload();
  QDialog::showEvent(event);
}

void FrmDecompileOptions::ShowModel() {
  // The buttons of a group are exclusive, so checking one unchecks the others.
  opt_mode_[static_cast<int>(model_.Mode())]->setChecked(true);
  chk_comments_->setChecked(model_.Comments());
  chk_refactoring_->setChecked(model_.Refactoring());
  opt_comment_[model_.CommentChoice()]->setChecked(true);
  {
    // The text comes from the model, so the field's signals are held back until the end of this
    // block and do not report it as an edit.
    const QSignalBlocker block(txt_dynamic_);
    txt_dynamic_->setText(model_.Offset());
  }
  UpdateEnabled();
}

void FrmDecompileOptions::UpdateEnabled() {
  // Disabling a frame disables the controls inside it, so the radio buttons and the offset field
  // need no calls of their own.
  fra_comments_->setEnabled(model_.CommentFrameEnabled());
  fra_refactoring_->setEnabled(model_.RefactoringFrameEnabled());
}

void FrmDecompileOptions::OnApply() {
  // The settings are written before Applied goes out, and the dialog closes after that, so
  // directly connected receivers run while it is still open.
  const DecompileOptions options = model_.Apply(settings_);
  emit Applied(options);
  accept();
}

}  // namespace korvex
