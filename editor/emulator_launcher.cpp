/*
 * Finds a program for a ROM and starts it. Run holds the order of the attempts and reaches the
 * desktop only through the functions in Platform, so they can be replaced; DesktopPlatform fills
 * them with xdg-mime, a file dialog and a detached process.
 */
#include "editor/emulator_launcher.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

namespace {

// The desktop entry the desktop would open this file with, "" for none.
QString AssociatedApplication(const QString& path) {
  // Without xdg-mime the answer is "no association", and Run moves on to the stored program.
  const QString xdg_mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (xdg_mime.isEmpty()) return {};
  const QString mime = QMimeDatabase().mimeTypeForFile(path).name();
  QProcess query;
  query.start(xdg_mime, {QStringLiteral("query"), QStringLiteral("default"), mime});
  // This blocks the caller for up to three seconds. A query that hangs is killed and then waited
  // for, so the QProcess is not destroyed while its process still runs.
  if (!query.waitForFinished(3000)) {
    query.kill();
    query.waitForFinished(1000);
    return {};
  }
  if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) return {};
  return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

QString AskProgram(QWidget* parent) {
  QFileDialog dialog(parent, Txt(txt::kSelectEmulator));
  dialog.setObjectName(QStringLiteral("dlgEmulator"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  QString filter = Txt(txt::kProgramFiles);
#ifndef Q_OS_WIN
  // Programs here carry no extension.
  filter.replace(QStringLiteral("*.exe"), QStringLiteral("*"));
#endif
  dialog.setNameFilter(filter);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

}  // namespace

EmulatorLauncher::Platform EmulatorLauncher::DesktopPlatform() {
  Platform p;
  p.open_with_associated = [](const QString& rom_path) {
    // The association is checked before openUrl, so a ROM type with no program reports false and
    // Run can fall back.
    if (AssociatedApplication(rom_path).isEmpty()) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(rom_path));
  };
  p.ask_program = AskProgram;
  p.start = [](const QString& program, const QString& rom_path) {
    // Detached, so the emulator keeps running after this program closes; true means only that it
    // started.
    return QProcess::startDetached(program, {rom_path});
  };
  return p;
}

bool EmulatorLauncher::Run(const QString& rom_path, QString& emulator_path, QWidget* parent) const {
  if (platform_.open_with_associated(rom_path)) return true;
  const QFileInfo stored(emulator_path);
  // A folder exists too, hence the separate isDir test.
  if (emulator_path.isEmpty() || !stored.exists() || stored.isDir()) {
    const QString chosen = platform_.ask_program(parent);
    if (chosen.isEmpty()) return false;
    // Stored before the start is tried, so the choice is kept even if the program then fails to
    // start.
    emulator_path = chosen;
  }
  return platform_.start(emulator_path, rom_path);
}

}  // namespace korvex
