#pragma once

#include <QList>
#include <QMainWindow>

#include "editor/menu_table.h"
#include "editor/recent_files.h"
#include "ui_common/ini_file.h"
#include "ui_common/settings.h"

class QLineEdit;
class QStackedWidget;

// frmMain: the main window with the tab strip, the documents (one per tab,
// always filling the document area), the menus and the status bar.
namespace korvex {

class DocumentCommandHost;
class FileCommands;
class FrmIvrelIDE;
class LiveUpdateWindow;
class LiveChecking;
class RomToolWindows;
class SearchWindows;
class StatusPanels;
class TabStrip;
class TextAdjusterCommands;
class WindowOptions;

// The largest number of tabs for a window this many pixels wide: one tab per
// tenth of the design width, held to 10..20.
int TabLimitForWidth(int width);
// The tab Ctrl+Tab (forward) or Ctrl+Shift+Tab moves to, wrapping around.
int WrappedTab(int current, int count, bool forward);

class FrmMain : public QMainWindow {
  Q_OBJECT
 public:
  static constexpr int kMaxDocuments = 20;

  explicit FrmMain(const QString& settings_path, QWidget* parent = nullptr);
  ~FrmMain() override;

  // Start-up: settings, document 1, the command line (may be empty).
  void Start(const QString& command_line);

  // Creates or fills a document; false when it refused (Part of New Tab, Open,
  // the recent files and the command line).
  bool LoadNewDoc(bool first_time, const QString& path, bool is_text);
  // Closes the active tab after the save question; false when it stayed open.
  bool CloseActiveTab();
  // A command line, as if typed into the hidden command-line box.
  void ProcessCommandLine(const QString& text);
  // Brings the window to the front (a later start handed over).
  void BringToFront();

  FrmIvrelIDE* ActiveDocument() const;
  FrmIvrelIDE* Document(int index) const { return docs_.value(index); }
  int DocumentCount() const { return static_cast<int>(docs_.size()); }
  void SelectTab(int index);
  int TabLimit() const { return tab_limit_; }
  TabStrip* Tabs() const { return tab_strip_; }
  StatusPanels* Status() const { return status_; }
  QLineEdit* txtCommandLine() const { return txt_command_line_; }
  QAction* Action(const QString& name) const { return menus_.Action(name); }
  QMenu* Menu(const QString& name) const { return menus_.Menu(name); }
  const Settings& CurrentSettings() const { return settings_; }
  Settings& EditableSettings() { return settings_; }
  WindowOptions* Options() const { return window_options_; }
  FileCommands* Commands() const { return file_commands_; }
  // The documents' toolbar commands: compile, decompile and the rest.
  DocumentCommandHost* DocCommands() const { return doc_commands_; }
  // The Hex Viewer and the ROM Resizer.
  RomToolWindows* RomTools() const { return rom_tools_; }
  // Find and Replace, Goto.
  SearchWindows* Searches() const { return search_windows_; }
  TextAdjusterCommands* TextAdjusterTool() const { return text_adjuster_; }
  LiveUpdateWindow* LiveUpdate() const { return live_update_; }
  // Underlines, the Problems panel and completion.
  LiveChecking* LiveChecks() const { return live_checking_; }
  // "Notes.txt", beside Settings.ini.
  QString NotesPath() const;
  // The format settings on a document's text box.
  void ApplyFormat(FrmIvrelIDE* doc);
  IniFile& SettingsFile() { return settings_file_; }
  int Answer() const { return answer_; }

 public slots:
  void NewTab();
  void Open();
  void SaveActive(bool same_file);
  void Exit() { close(); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  FrmIvrelIDE* CreateDocument(const QString& caption);
  void AddTab(FrmIvrelIDE* doc);
  void RemoveDocument(int index);
  void OnTabSelected(int index);
  void ActivateDocument(FrmIvrelIDE* doc);
  void RefreshMenus();
  void RefreshEditMenu();
  void RefreshEditItems();
  void RefreshRecentFiles();
  void OpenRecent(int number);
  void ApplyOptions();
  void RestoreWindowSize();
  bool RunExitQuestions();
  bool SaveForExit(FrmIvrelIDE* doc);
  void WriteSettingsAtExit();
  void UpdateTabText(FrmIvrelIDE* doc);
  void OnCommandLineChanged();

  IniFile settings_file_;
  RecentFiles recent_;
  Settings settings_;
  MenuSet menus_;
  WindowOptions* window_options_ = nullptr;
  FileCommands* file_commands_ = nullptr;
  DocumentCommandHost* doc_commands_ = nullptr;
  RomToolWindows* rom_tools_ = nullptr;
  SearchWindows* search_windows_ = nullptr;
  TextAdjusterCommands* text_adjuster_ = nullptr;
  LiveUpdateWindow* live_update_ = nullptr;
  LiveChecking* live_checking_ = nullptr;
  TabStrip* tab_strip_ = nullptr;
  QStackedWidget* documents_ = nullptr;
  StatusPanels* status_ = nullptr;
  QLineEdit* txt_command_line_ = nullptr;
  QList<FrmIvrelIDE*> docs_;
  int tab_limit_ = 10;
  int untitled_ = 0;
  bool format_pending_ = false;
  bool just_loaded_ = false;
  bool processing_command_line_ = false;
  bool exit_confirmed_ = false;
  int answer_ = -1;
};

}  // namespace korvex
