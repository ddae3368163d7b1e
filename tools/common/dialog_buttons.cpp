/*
 * Builds a dialog's button box from two caption and object-name pairs; the roles make the box emit
 * accepted() or rejected(), which the caller connects, and a non-null `parent` owns the result.
 */
#include "tools/common/dialog_buttons.h"

#include <QDialogButtonBox>
#include <QPushButton>

namespace korvex {

QDialogButtonBox* MakeDialogButtons(QWidget* parent, const DialogButton& accept,
                                    const DialogButton& cancel) {
  auto* buttons = new QDialogButtonBox(parent);
  QPushButton* cmd_accept = buttons->addButton(accept.caption, QDialogButtonBox::AcceptRole);
  cmd_accept->setObjectName(accept.object_name);
  cmd_accept->setDefault(true);
  QPushButton* cmd_cancel = buttons->addButton(cancel.caption, QDialogButtonBox::RejectRole);
  cmd_cancel->setObjectName(cancel.object_name);
  return buttons;
}

}  // namespace korvex
