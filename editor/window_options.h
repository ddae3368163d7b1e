#pragma once

#include <QObject>

#include "editor/menu_table.h"

class QDockWidget;
class QSystemTrayIcon;

// The window options of the Options menu and the sidebar popup: tray icon,
// menu bar, status bar, sidebar with its side and notes, line numbers and the
// check marks read elsewhere. Every toggle lands in the main window's settings,
// which are written at exit.
namespace korvex {

class FrmIvrelIDE;
class FrmMain;
class Sidebar;
struct Settings;

class WindowOptions : public QObject {
  Q_OBJECT
 public:
  WindowOptions(FrmMain* main, Settings& settings);

  // Start-up and after a change: check marks from the settings, then the
  // menu bar, status bar, sidebar, its side and the notes shown accordingly.
  void Apply();
  // A new document: the gutter when line numbers are on, and again whenever
  // its text changes while they are on.
  void WatchDocument(FrmIvrelIDE* doc);

  Sidebar* SidebarWidget() const { return sidebar_; }
  QDockWidget* SidebarDock() const { return dock_; }
  QSystemTrayIcon* TrayIcon() const { return tray_; }
  QAction* PopupAction(const QString& name) const { return popups_.Action(name); }
  QMenu* Popup(const QString& name) const { return popups_.Menu(name); }

  void SetMenuBarShown(bool on);
  void SetSidebarShown(bool on);
  void SetSidebarRight(bool right);
  void SetNotesShown(bool on);
  void SetLineNumbers(bool on);

  // The window as the tray's "Open Korvex" and double-click bring it back.
  void RestoreFromTray();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Toggle(const char* action, void (WindowOptions::*apply)(bool));
  void OnMinimizedChanged();
  void ShowTrayIcon();
  void RemoveTrayIcon();
  void ExitFromTray();

  FrmMain* main_;
  Settings& settings_;
  MenuSet popups_;
  Sidebar* sidebar_ = nullptr;
  QDockWidget* dock_ = nullptr;
  QSystemTrayIcon* tray_ = nullptr;
};

}  // namespace korvex
