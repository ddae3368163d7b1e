#include "ui_common/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace korvex {

MsgAnswer ShowMessage(QWidget* parent, const QString& text, MsgIcon icon, MsgButtons buttons) {
  QMessageBox box(parent);
  box.setWindowTitle(QString::fromLatin1(kProgramTitle));
  switch (icon) {
    case MsgIcon::kError:
      box.setIcon(QMessageBox::Critical);
      break;
    case MsgIcon::kWarning:
      box.setIcon(QMessageBox::Warning);
      break;
    case MsgIcon::kQuestion:
      box.setIcon(QMessageBox::Question);
      break;
    case MsgIcon::kInformation:
      box.setIcon(QMessageBox::Information);
      break;
  }
  const qsizetype brk = text.indexOf(u'\n');
  if (brk >= 0) {
    box.setText(text.left(brk).remove(u'\r'));
    box.setInformativeText(text.mid(brk + 1));
  } else {
    box.setText(text);
  }
  switch (buttons) {
    case MsgButtons::kOk:
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case MsgButtons::kYesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    case MsgButtons::kYesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
  }
  // The window that was active before the message gets the keyboard back, so a
  // tool window's next Enter goes to the tool window, not to the main window
  // that some window managers activate when the message closes.
  const QPointer<QWidget> was_active = QApplication::activeWindow();
  const int answer = box.exec();
  if (was_active && was_active->isVisible()) {
    was_active->raise();
    was_active->activateWindow();
  }
  switch (answer) {
    case QMessageBox::Yes:
      return MsgAnswer::kYes;
    case QMessageBox::No:
      return MsgAnswer::kNo;
    case QMessageBox::Ok:
      return MsgAnswer::kOk;
    default:
      return buttons == MsgButtons::kOk ? MsgAnswer::kOk : MsgAnswer::kCancel;
  }
}

}  // namespace korvex
