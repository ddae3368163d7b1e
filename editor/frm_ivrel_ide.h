#pragma once

#include <QString>
#include <QWidget>

#include "ui_common/script_codec.h"
#include "editor/undo_history.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTextDocument;

// frmIvrelIDE: one script document, one tab of the main window. It holds the
// source in txtCode, the two file slots of cboFile (0 the script, 1 the ROM),
// the unsaved-changes flag and the undo history.
namespace korvex {

class CodeEdit;
class DocumentToolbar;
class IvrelHighlighter;

// "FireRed (BPRE), 16 MB": the game of a ROM file by its code, and its size;
// empty when the file cannot be read as one.
QString RomDescription(const QString& path);

class FrmIvrelIDE : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kScriptSlot = 0;
  static constexpr int kRomSlot = 1;

  explicit FrmIvrelIDE(QWidget* parent = nullptr);
  ~FrmIvrelIDE() override;

  // Program-wide: while set, text put into any document neither marks it dirty
  // nor updates the status nor enters the history.
  static bool Loading() { return loading_; }

  CodeEdit* txtCode() const { return txt_code_; }
  DocumentToolbar* Toolbar() const { return toolbar_; }
  QComboBox* cboFile() const { return cbo_file_; }
  QLineEdit* txtOffset() const { return txt_offset_; }

  int FileIndex() const { return file_index_; }
  // Selects that slot in the file list too.
  void SetFileIndex(int index);
  QString LoadedFile() const { return SlotPath(file_index_); }
  void SetLoadedFile(const QString& path) { SetSlotPath(file_index_, path); }
  QString SlotPath(int slot) const;
  void SetSlotPath(int slot, const QString& path);
  bool CurrentSlotIsRom() const;

  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);

  bool IsDirty() const { return is_dirty_; }
  void SetDirty(bool dirty);
  bool IgnoreChanges() const { return ignore_changes_; }
  void SetReplacing(bool replacing) { is_replacing_ = replacing; }
  bool HasFocus() const { return has_focus_; }
  int ActualLine() const { return actual_line_; }
  int ActualColumn() const { return actual_column_; }
  bool IsEmpty() const;
  // The text of the box, lines separated by kBlockSeparator.
  QString Text() const { return text_; }
  LineBreak FileLineBreak() const { return line_break_; }

  // History.
  int StackIndex() const { return history_.StackIndex(); }
  int MaxRedo() const { return history_.MaxRedo(); }
  bool CanUndo() const { return can_undo_; }
  bool CanRedo() const { return can_redo_; }
  const UndoHistory& History() const { return history_; }

  // Menu and toolbar states the document sets; the main window mirrors them.
  bool SaveEnabled() const { return save_enabled_; }
  bool SaveAsEnabled() const { return save_as_enabled_; }
  bool PrintEnabled() const { return print_enabled_; }
  bool RevertEnabled() const;
  bool ToolbarSaveEnabled() const { return toolbar_save_enabled_; }

  bool LoadFile();
  // Writes the text to a script file; same_file false asks for the name. Returns
  // true when written; sets same_file to false when it had to ask.
  bool Save(bool& same_file);
  // Before the text is replaced or dropped: a dirty document asks whether to
  // save it first. Yes saves through Save As, No goes on; returns false when
  // the caller must stop (Cancel, or a save that wrote nothing).
  bool OfferToSave();
  void Undo();
  void Redo();
  void UpdateStack();
  void ClearUndoBuffer();
  QString GetCount();
  void SetCaretPos(int line, int column);
  void NewTabTemplate();
  // Replaces the whole text as a clean document with a fresh history (the
  // decompiler's output).
  void ReplaceText(const QString& text);
  // Colours and font of the text box.
  void ApplyFormat(const QColor& background, const QColor& foreground, const QFont& font);

  // The folder "new.ivt" is read from (the program folder).
  static void SetTemplateFolder(const QString& folder);

 signals:
  void StatusMessage(const QString& text);  // status panel 1
  void CaretStatus(const QString& text);    // status panel 2
  void DirtyMarker(bool on);                // status panel 4
  void StateChanged();                      // menu items and buttons to refresh
  void CaptionChanged(const QString& caption);
  void FileLoaded(const QString& path);
  void SaveAsChosen(const QString& old_path, const QString& new_path);
  void CommandLineCleared();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnContentsChange(int position, int removed, int added);
  void OnTextChanged();
  bool SyncText();
  void TakeClickState();
  void ShowCaretStatus();
  void ApplyStep(const UndoHistory::Step& step);
  void OnFileDropped(const QString& path);
  void UpdateFileTooltip();
  bool WriteTo(const QString& path, const QByteArray& bytes);
  QString AskSaveAsPath();

  static bool loading_;

  CodeEdit* txt_code_ = nullptr;
  DocumentToolbar* toolbar_ = nullptr;
  QComboBox* cbo_file_ = nullptr;
  QLineEdit* txt_offset_ = nullptr;
  IvrelHighlighter* highlighter_ = nullptr;

  QString slots_[2];
  int file_index_ = 0;
  QString caption_;
  QString rom_description_;
  LineBreak line_break_ = LineBreak::kCrLf;

  bool is_dirty_ = false;
  bool ignore_changes_ = false;
  bool is_replacing_ = false;
  bool has_focus_ = false;
  int actual_line_ = 0;
  int actual_column_ = 0;

  UndoHistory history_;
  bool can_undo_ = false;
  bool can_redo_ = false;

  bool save_enabled_ = false;
  bool save_as_enabled_ = false;
  bool print_enabled_ = false;
  bool toolbar_save_enabled_ = false;

  // The text box's text kept beside it, updated from each change's range, so
  // recording a state never copies the whole document out of the box.
  QString text_;
  struct PendingChange {
    bool any = false;
    qsizetype start = 0;
    qsizetype end = 0;     // end of the changed range in the new text
    qsizetype growth = 0;  // new length minus old length
  } pending_;
};

}  // namespace korvex
