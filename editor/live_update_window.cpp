/*
 * Runs the update window in two ways: shown at once when the user asks, or hidden at start-up and
 * shown only if the wizard reports an update. Both paths build it through Create, which puts the
 * settings' address, the public key, the folder and the limits into one target. window_ is a
 * QPointer, so a closed or deleted window reads as null and the next request builds a new one.
 */
#include "editor/live_update_window.h"

#include <QAction>

#include "editor/frm_main.h"
#include "editor/menu_names.h"
#include "tools/live_update/update_package.h"

namespace korvex {

namespace {
// The key update archives must be signed with; the build sets it.
constexpr char kPublicKey[] = KORVEX_UPDATE_PUBLIC_KEY;
}  // namespace

LiveUpdateWindow::LiveUpdateWindow(FrmMain* main) : QObject(main), main_(main) {
  connect(main_->Action(menu::kCheckNow), &QAction::triggered, this, &LiveUpdateWindow::CheckNow);
}

QString LiveUpdateWindow::ConfigFileURL() const {
  return main_->SettingsFile()
      .Load()
      .Value(QStringLiteral("LiveUpdate"), QStringLiteral("ConfigFileURL"))
      .value_or(QString())
      .trimmed();
}

FrmUpdate* LiveUpdateWindow::Create() {
  UpdateTarget target = UpdateTarget::ThisProgram(
      ConfigFileURL(), UpdatePublicKeyFromHex(QString::fromLatin1(kPublicKey)));
  if (!program_folder_.isEmpty()) target.program_folder = program_folder_;
  target.limits = limits_;
  window_ = new FrmUpdate(std::move(target), main_);
  window_->setAttribute(Qt::WA_DeleteOnClose);
  // The script waits for this process; closing asks the usual save questions.
  connect(window_, &FrmUpdate::InstallStarted, main_, &FrmMain::close, Qt::QueuedConnection);
  return window_;
}

void LiveUpdateWindow::CheckNow() {
  FrmUpdate* window = window_ ? window_.data() : Create();
  window->show();
  window->raise();
  window->activateWindow();
}

void LiveUpdateWindow::StartUpCheck() {
  QAction* check_now = main_->Action(menu::kCheckNow);
  // Without an address there is nothing to ask, and nothing is said.
  if (!main_->CurrentSettings().auto_update_check || ConfigFileURL().isEmpty()) {
    check_now->setEnabled(true);
    return;
  }
  FrmUpdate* window = Create();
  UpdateWizard* wizard = window->Wizard();
  wizard->SetAutoCheck(true);
  connect(wizard, &UpdateWizard::UpdateAvailable, this, [this, check_now, wizard](bool available) {
    // The connection lasts as long as the wizard, so this test limits the handler to the silent
    // check: the first answer clears the flag, and later checks in the same window neither show
    // nor delete it.
    if (!wizard->AutoCheck()) return;
    wizard->SetAutoCheck(false);
    check_now->setEnabled(true);
    if (available) {
      window_->show();
    } else {
      window_->deleteLater();
    }
  });
  wizard->NextStep();
}

}  // namespace korvex
