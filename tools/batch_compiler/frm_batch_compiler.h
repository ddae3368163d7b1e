#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

#include "tools/batch_compiler/batch_compiler_model.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

// frmBatch: compiles the ticked scripts of a folder into one ROM, one after
// another, with the chosen headers in effect for each. A modeless tool window
// owned by the main window.
namespace korvex {

class FrmCompilerOutput;

// What the window needs of the program around it.
struct BatchCompilerHost {
  QString settings_path;   // Settings.ini
  QString program_folder;  // the standard headers; the default script folder
  // Of the editor's compiles too, so a #clean after a batch erases its blocks.
  CompilerState* state = nullptr;
  std::function<bool()> log_shown;          // !NoLog
  std::function<void(bool)> set_log_shown;  // switches NoLog
  std::function<FrmCompilerOutput*()> output;
};

class FrmBatchCompiler : public QDialog {
  Q_OBJECT
 public:
  FrmBatchCompiler(BatchCompilerHost host, QWidget* owner);
  // A window still open when the program ends keeps its settings too.
  ~FrmBatchCompiler() override;

  // Reads section Batch and shows the window (again) with it.
  void Open();
  // The active document changed: its ROM fills an empty ROM box.
  void DocumentActivated(const QString& loaded_file);

  // What the "..." and "Browse..." dialogs do with a choice.
  void SetRomPath(const QString& path);
  void SetFolder(const QString& folder);
  // F5: the lists again from the folder.
  void FillLists();
  // Compiles every ticked script; returns when the batch has ended or was cancelled.
  void Compile();
  // Stops a running batch after the script being compiled.
  void Cancel();
  bool Running() const { return running_; }

  // Of the last batch: the scripts that compiled and those that failed.
  const QStringList& Compiled() const { return compiled_; }
  const QStringList& Failed() const { return failed_; }

  QLineEdit* txtRom() const { return txt_rom_; }
  QListWidget* lstScripts() const { return lst_scripts_; }
  QListWidget* lstHeaders() const { return lst_headers_; }
  QPushButton* cmdCompile() const { return cmd_compile_; }
  QPushButton* cmdCancel() const { return cmd_cancel_; }
  QCheckBox* chkSelectAll() const { return chk_select_all_; }
  QCheckBox* chkInclude(StdHeader header) const { return chk_include_[static_cast<int>(header)]; }
  QCheckBox* chkShowLog() const { return chk_show_log_; }
  QProgressBar* prgBatch() const { return prg_batch_; }
  const QString& Folder() const { return folder_; }

 signals:
  // "Script compiled in ... seconds." after each script that compiled.
  void StatusMessage(const QString& text);
  void CompileFailed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void done(int result) override;

 private:
  void ChooseRom();
  void ChooseFolder();
  void SelectAll(bool on);
  void SyncSelectAll();
  void ShowSelectAll(bool all_ticked);
  void UpdateCompileButton();
  void SetRunning(bool running);
  void WriteSettings();
  static QStringList Ticked(const QListWidget* list);

  BatchCompilerHost host_;
  QString folder_;
  QStringList compiled_;
  QStringList failed_;
  bool running_ = false;
  bool cancel_requested_ = false;
  bool close_when_done_ = false;
  bool settings_written_ = true;

  QLabel* lbl_rom_ = nullptr;
  QLineEdit* txt_rom_ = nullptr;
  QPushButton* cmd_rom_ = nullptr;
  QLabel* lbl_files_ = nullptr;
  QListWidget* lst_scripts_ = nullptr;
  QListWidget* lst_headers_ = nullptr;
  QPushButton* cmd_browse_ = nullptr;
  QPushButton* cmd_compile_ = nullptr;
  QPushButton* cmd_cancel_ = nullptr;
  QCheckBox* chk_select_all_ = nullptr;
  QGroupBox* fra_options_ = nullptr;
  QCheckBox* chk_include_[kStdHeaderCount] = {};
  QCheckBox* chk_show_log_ = nullptr;
  QProgressBar* prg_batch_ = nullptr;
};

}  // namespace korvex
