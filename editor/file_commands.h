#pragma once

#include <QDateTime>
#include <QFont>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <functional>

// The smaller commands around the active document and the main window:
// Backup, Revert, Read Only, Insert Date/Time, Print, Auto Save, Script
// Templates, the Format menu, the About window and the sibling programs.
namespace korvex {

class AutoSaveTimer;
class FrmAbout;
class FrmAssociate;
class FrmAutoSave;
class FrmIvrelIDE;
class FrmMain;
class FrmTemplate;
struct Settings;

// The backup of a file: its last three characters replaced by "bak".
QString BackupPath(const QString& path);
enum class BackupResult { kWritten, kKept, kFailed };
// Copies the file byte for byte to its backup path; an existing backup is
// overwritten only when `overwrite` says yes.
BackupResult WriteBackup(const QString& path, const std::function<bool()>& overwrite);

// A comment line start, the time in the locale's format and the date as
// dd/MM/yyyy: "'14:05:09 07/03/2009".
QString DateTimeStamp(const QDateTime& when, const QLocale& locale = QLocale());

// Zoom steps stop at these sizes (points).
inline constexpr double kZoomOutLimit = 8.25;
inline constexpr double kZoomInLimit = 72;
struct ZoomItems {
  bool zoom_in = true;
  bool zoom_out = true;
};
// The Format menu's limits for a font of `points`; other sizes keep `current`.
ZoomItems ZoomLimits(double points, ZoomItems current);

class FileCommands : public QObject {
  Q_OBJECT
 public:
  static constexpr int kCustomColors = 16;
  static constexpr int kMinFontPoints = 8;
  static constexpr int kMaxFontPoints = 72;

  FileCommands(FrmMain* main, Settings& settings);
  ~FileCommands() override;

  // Start-up: the auto-save timer from the settings file.
  void Start();
  // The items the active document decides: Revert, Backup, Read Only, Print,
  // and Undo/Redo held off while the text is read-only.
  void RefreshDocumentItems(FrmIvrelIDE* doc);
  // The File menu opens: Print stays off without a printer.
  void RefreshFileMenu();
  // The Format menu opens: the zoom limits.
  void RefreshFormatMenu();

  void Backup();
  void Revert();
  void SetReadOnly(bool on);
  void InsertDateTime();
  void Print();
  void ChooseColor(bool background);
  void ResetColors();
  void ChooseFont();
  void Zoom(int points);
  void ResetFont();
  void OpenAutoSave();
  void OpenTemplates();
  void OpenAbout();
  void OpenAssociate();

  AutoSaveTimer* Timer() const { return auto_save_; }
  FrmAutoSave* AutoSaveDialog() const;
  FrmTemplate* TemplatesWindow() const;
  FrmAssociate* AssociateDialog() const;

 private:
  void Connect(const char* action, void (FileCommands::*command)());
  void ApplyFontToAll(const QFont& font, bool keep_sizes);
  void StoreFont(const QFont& font);
  void RebuildGutter(FrmIvrelIDE* doc);
  void ReplaceSelection(const QString& text);

  FrmMain* main_;
  Settings& settings_;
  AutoSaveTimer* auto_save_ = nullptr;
  bool no_printer_ = false;  // found when the File menu last opened
  QPointer<FrmAutoSave> frm_auto_save_;
  QPointer<FrmTemplate> frm_template_;
  QPointer<FrmAbout> frm_about_;
  QPointer<FrmAssociate> frm_associate_;
};

}  // namespace korvex
