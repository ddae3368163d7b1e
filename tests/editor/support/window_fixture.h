#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "editor/frm_ivrel_ide.h"
#include "editor/frm_main.h"

// A main window on its own Settings.ini in a fresh folder, that can exit and
// start again on the same settings, as a user restarting the program.
struct WindowFixture {
  std::unique_ptr<QTemporaryDir> dir;
  std::unique_ptr<korvex::FrmMain> window;

  void Init() {
    dir = std::make_unique<QTemporaryDir>();
    korvex::FrmIvrelIDE::SetTemplateFolder(dir->filePath("templates"));  // none: empty tabs
    Open();
  }
  void Open() {
    window = std::make_unique<korvex::FrmMain>(dir->filePath("Settings.ini"));
    window->show();
    window->Start({});
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  }
  void Restart() {
    QVERIFY(window->close());
    Open();
  }
  void Cleanup() { window.reset(); }

  QString Path(const QString& name) const { return dir->filePath(name); }
  QAction* A(const char* name) const { return window->Action(QString::fromLatin1(name)); }
  korvex::FrmIvrelIDE* Doc() const { return window->ActiveDocument(); }

  static void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  static QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};
