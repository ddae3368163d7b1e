#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>

#include "compiler/compiler.h"
#include "decompiler/decompiler.h"
#include "editor/emulator_launcher.h"
#include "tools/common/document_access.h"

class QAction;
class QKeyEvent;
class QMainWindow;
class QMenu;

// The commands of a script document: its toolbar, compile and debug compile
// through the compiler with the text handed over in memory, decompile into the
// document, Browse, the Save commands, the context menu, the keyboard commands,
// the character filter and the label jump.
namespace korvex {

class DocumentToolbar;
class FrmCompilerOutput;
class FrmDecompileOptions;
class FrmHelp;
class FrmIvrelIDE;
class IniFile;
struct Settings;

// What the documents share for the whole run: the compiler's and decompiler's
// state, the decompile options, the level-script switch, the log switch and the
// Compiler Output window. Owned by the main window.
class DocumentCommandHost : public QObject {
  Q_OBJECT
 public:
  DocumentCommandHost(QMainWindow* main, Settings& settings, IniFile& settings_file);
  ~DocumentCommandHost() override;

  // Gives a new document its toolbar buttons and commands.
  void Attach(FrmIvrelIDE* doc);

  // The document commands (they do nothing when their conditions are not met).
  bool Compile(FrmIvrelIDE* doc, bool debug);
  // Decompiles the document's ROM at the offset in its offset box (the command
  // line's "ROM offset" start calls this with any offset).
  bool Decompile(FrmIvrelIDE* doc);
  // Enter in the offset box and Ctrl+Shift+D: only with a usable offset.
  void DecompileAtOffset(FrmIvrelIDE* doc);
  // File > Export > Decompilation project script: what Decompile would read, in
  // the decompilation projects' assembly, to a file the user names.
  bool ExportPretScript(FrmIvrelIDE* doc);
  void Browse(FrmIvrelIDE* doc);
  void SaveCommand(FrmIvrelIDE* doc);
  void SaveAsCommand(FrmIvrelIDE* doc);
  void RunInEmulator(FrmIvrelIDE* doc);
  // Ctrl+click and Ctrl+Alt+click on the text.
  bool JumpToLabel(FrmIvrelIDE* doc);
  bool JumpBack(FrmIvrelIDE* doc);

  bool LogShown() const;
  void SetLogShown(bool shown);
  bool LevelScript() const { return level_script_; }
  void SetLevelScript(bool on);
  const DecompileOptions& Options() const;
  void SetOptions(const DecompileOptions& options);
  // Ctrl+Alt+R: refactoring flips and is written to the settings at once.
  void ToggleRefactoring();
  // The Decompile Options dialog (Options menu, Ctrl+D), for the active document.
  void ShowDecompileOptions(FrmIvrelIDE* doc);
  // The document's ROM has a new length (ROM Resizer): its offset box limit and
  // the open Decompile Options follow it.
  void RomResized(FrmIvrelIDE* doc);

  // The Compiler Output window, created on first use.
  FrmCompilerOutput* CompilerOutput();
  bool HasCompilerOutput() const { return !output_.isNull(); }
  // The Command Help window, created on first use.
  FrmHelp* CommandHelp();
  // F1: the Command Help window at the command of the caret's line.
  void ShowCommandHelp(const DocumentAccess& doc);
  CompilerState& CompilerStateRef() { return compiler_state_; }
  void SetEmulatorLauncher(EmulatorLauncher launcher) { launcher_ = std::move(launcher); }
  // The folder the standard headers are read from (the program folder).
  void SetProgramFolder(const QString& folder) { program_folder_ = folder; }
  QString ProgramFolderPath() const;

  // Every document's toolbar follows the program-wide switches.
  void RefreshAll();
  void Refresh(FrmIvrelIDE* doc);

 signals:
  // The menus may have to follow a command (Save, slot switch).
  void DocumentChanged(korvex::FrmIvrelIDE* doc);
  // A failed compile: the status bar goes back to its welcome text.
  void CompileFailed();
  // A compile wrote the ROM: lists of its scripts read it again.
  void Compiled(korvex::FrmIvrelIDE* doc, const std::vector<korvex::DynamicLabel>& labels);
  // Ctrl+Shift+H on a selected offset or ROM pointer: the Hex Viewer shows it.
  void HexViewerRequested(std::uint32_t offset);

 public:
  // How the documents find the main window's menu items (menu:: names); the
  // main window hands it over, so nobody searches its children by name.
  void SetActionLookup(std::function<QAction*(const char*)> lookup) {
    action_lookup_ = std::move(lookup);
  }
  // Ctrl+Shift+A hands the document to the Text Adjuster through this.
  void SetTextAdjusterLoader(std::function<void(DocumentAccess)> loader) {
    text_adjuster_loader_ = std::move(loader);
  }

 private:
  QAction* MainAction(const char* name) const;
  std::function<QAction*(const char*)> action_lookup_;
  std::function<void(DocumentAccess)> text_adjuster_loader_;

  QMainWindow* main_;
  Settings& settings_;
  IniFile& settings_file_;
  CompilerState compiler_state_;
  DecompilerState decompiler_state_;
  bool level_script_ = false;
  QString program_folder_;
  EmulatorLauncher launcher_;
  QPointer<FrmCompilerOutput> output_;
  QPointer<FrmDecompileOptions> options_dialog_;
  QPointer<FrmHelp> help_;
  QList<QPointer<FrmIvrelIDE>> docs_;
  friend class DocumentCommands;
};

// The commands of one document: its toolbar, context menu, keys and mouse.
class DocumentCommands : public QObject {
  Q_OBJECT
 public:
  DocumentCommands(FrmIvrelIDE* doc, DocumentCommandHost* host);

  DocumentToolbar* Toolbar() const { return toolbar_; }
  void Refresh();
  // The jump-back position: line and column, both 0 before the first jump.
  int JumpBackLine() const { return jump_back_line_; }
  int JumpBackColumn() const { return jump_back_column_; }
  void SetJumpBack(int line, int column) {
    jump_back_line_ = line;
    jump_back_column_ = column;
  }
  // The context menu as it would open now (its items enabled by the rules).
  QMenu* BuildContextMenu(QWidget* parent);
  // "Always on Top" comes back when this document next loses the focus.
  void RestoreTopmostOnFocusLoss() { restore_topmost_ = true; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnSlotSwitch();
  bool FilterCharacter(QObject* watched, QKeyEvent* key);
  bool HandleKeyRelease(QKeyEvent* key);
  void RunCtrlShiftCommand(int key);
  bool ZoomKey(QKeyEvent* key);
  void ReplaceSelection(const QString& text);

  FrmIvrelIDE* doc_;
  DocumentCommandHost* host_;
  DocumentToolbar* toolbar_;
  int jump_back_line_ = 0;
  int jump_back_column_ = 0;
  bool restore_topmost_ = false;
};

}  // namespace korvex
