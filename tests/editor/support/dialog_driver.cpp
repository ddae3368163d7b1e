/*
 * Answers modal dialogs while a test is blocked inside them. A 10 ms timer looks for the active
 * modal widget, notes its text or object name, and hands it to the action at the front of the
 * queue. The static functions merely build such actions, which do nothing to a widget of another
 * type. Nothing is answered unless the event loop runs, which a dialog's exec loop provides.
 */
#include "support/dialog_driver.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

DialogDriver::DialogDriver() {
  timer_.setInterval(10);
  connect(&timer_, &QTimer::timeout, this, &DialogDriver::Poll);
  timer_.start();
}

void DialogDriver::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  // A dialog stays open over several ticks, and last_ keeps it from using up a second action.
  // QPointer turns null when the dialog is destroyed, so a later dialog at the same address still
  // gets its answer.
  if (!modal || modal == last_ || actions_.empty() || !modal->isVisible()) return;
  last_ = modal;
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    seen_.push_back(box->text() + (box->informativeText().isEmpty()
                                       ? QString()
                                       : u'\n' + box->informativeText()));
  } else {
    seen_.push_back(modal->objectName());
  }
  Action action = std::move(actions_.front());
  actions_.pop_front();
  // Act from a fresh event so the dialog's own exec loop is running.
  QTimer::singleShot(0, modal, [modal, action] { action(modal); });
}

DialogDriver::Action DialogDriver::Click(int standard_button) {
  return [standard_button](QWidget* w) {
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
      box->button(static_cast<QMessageBox::StandardButton>(standard_button))->click();
    }
  };
}

DialogDriver::Action DialogDriver::ClickNamed(const QString& object_name) {
  return [object_name](QWidget* w) {
    if (auto* button = w->findChild<QPushButton*>(object_name)) button->click();
  };
}

DialogDriver::Action DialogDriver::SaveAs(const QString& path) {
  return [path](QWidget* w) {
    if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
      // As the user would: pick the folder, type the name, press Save.
      const QFileInfo info(path);
      dialog->setDirectory(info.absolutePath());
      if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(info.fileName());
      static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, by its public base
    }
  };
}

DialogDriver::Action DialogDriver::Cancel() {
  return [](QWidget* w) {
    if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->reject();
  };
}
