#pragma once

#include <QString>

class QDialogButtonBox;
class QWidget;

// The accept and cancel buttons of the tool dialogs, in the platform's order;
// the accept button is the default one.
namespace korvex {

struct DialogButton {
  QString caption;
  QString object_name;
};

QDialogButtonBox* MakeDialogButtons(QWidget* parent, const DialogButton& accept,
                                    const DialogButton& cancel);

}  // namespace korvex
