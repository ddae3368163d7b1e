/*
 * Shows two check boxes, one for script files and one for ROM files, over an AssociationModel that
 * holds their state. Reload carries the model's state into the boxes, the toggled handlers carry
 * each click back, and OnApply has the model act on it. The dialog is modeless and can be shown
 * again, so each show that the program itself asks for starts with a Reload.
 */
#include "tools/associate/frm_associate.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "tools/common/dialog_buttons.h"
#include "ui_common/message_box.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {
namespace {

ScriptTypeNames TypeNames() {
  return {.code = Txt(txt::kIvrelCodeFile),
          .header = Txt(txt::kIvrelHeaderFile),
          .template_file = Txt(txt::kScriptTemplateFile)};
}

QCheckBox* MakeCheckBox(QWidget* parent, const QString& caption, const char* name) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QLatin1String(name));
  // The ampersand marks the shortcut letter in the visible caption and has no place in the name a
  // screen reader speaks.
  box->setAccessibleName(QString(caption).remove(u'&'));
  return box;
}

}  // namespace

FrmAssociate::FrmAssociate(const AssociationPlaces& places, QWidget* owner)
    : QDialog(owner, Qt::Tool), model_(places, TypeNames()) {
  setObjectName(QStringLiteral("frmAssociate"));
  setWindowTitle(Txt(txt::kAssociate));
  setModal(false);

  chk_assoc_ = MakeCheckBox(this, Txt(txt::kAssociateScripts), "chkAssoc");
  chk_integrate_ = MakeCheckBox(this, Txt(txt::kAssociateRoms), "chkIntegrate");
  QDialogButtonBox* buttons =
      MakeDialogButtons(this, {Txt(txt::kApply), QStringLiteral("cmdApply")},
                        {Txt(txt::kCancel), QStringLiteral("cmdCancel")});
  for (QPushButton* button : buttons->findChildren<QPushButton*>()) {
    button->setAccessibleName(button->text().remove(u'&'));
  }

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(chk_assoc_);
  layout->addWidget(chk_integrate_);
  layout->addSpacing(8);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(chk_assoc_, &QCheckBox::toggled, this, [this](bool on) { model_.SetScripts(on); });
  connect(chk_integrate_, &QCheckBox::toggled, this, [this](bool on) { model_.SetRoms(on); });
  connect(buttons, &QDialogButtonBox::accepted, this, &FrmAssociate::OnApply);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  Reload();
}

void FrmAssociate::Reload() {
  model_.Load();
  // Without the blockers setChecked would emit toggled and send the values just loaded back into
  // the model.
  const QSignalBlocker block_assoc(chk_assoc_);
  const QSignalBlocker block_integrate(chk_integrate_);
  chk_assoc_->setChecked(model_.Boxes().scripts);
  chk_integrate_->setChecked(model_.Boxes().roms);
}

void FrmAssociate::showEvent(QShowEvent* event) {
  // Spontaneous show events come from the window system, such as a restore after minimising;
  // reloading then would throw away ticks not yet applied.
  if (!event->spontaneous()) Reload();
  QDialog::showEvent(event);
}

void FrmAssociate::OnApply() {
  model_.Apply();
  ShowMessage(this,
              AssociationMessage(model_.Boxes(), Txt(txt::kAssociatedSuccessfully),
                                 Txt(txt::kDisassociatedSuccessfully)),
              MsgIcon::kInformation);
  accept();
}

}  // namespace korvex
