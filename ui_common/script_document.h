#pragma once

#include <QObject>
#include <QString>
#include <QStringView>
#include <optional>

#include "compiler/check.h"
#include "compiler/compiler.h"
#include "decompiler/decompiler.h"
#include "ui_common/script_codec.h"
#include "ui_common/undo_history.h"

class QTextDocument;

// One script document as a model, apart from any widget: its two file slots,
// the text (its one home: a view shows and edits it), the unsaved-changes flag, the history, what
// the toolbar and the menus may offer, loading and saving with their outcomes
// as values, and the compile and decompile requests built from it. A view puts
// the text on screen and shows the messages; tool windows attach here.
namespace korvex {

// What the menus and the toolbar may offer for a document, as a pure function
// of its state.
struct DocumentStates {
  bool save = false;          // File > Save
  bool save_as = false;       // File > Save As, and Print
  bool revert = false;        // Edit > Revert
  bool toolbar_save = false;  // the toolbar's Save button
  bool undo = false;
  bool redo = false;
};

struct DocumentFacts {
  bool text_empty = true;
  bool dirty = false;
  bool rom_slot = false;
  bool script_file = false;  // the current slot names a script file
  bool save_wanted = false;  // the last change left the text to be saved
  bool can_undo = false;
  bool can_redo = false;
};

DocumentStates ComputeDocumentStates(const DocumentFacts& facts);

// The caret status: "Ln 3/120  Col 14  Sel 0".
QString CaretStatusText(int line, int total_lines, int column, qsizetype selected);

// The slot a file dropped on a document goes to: the script slot for a script
// file, the ROM slot for a ROM, -1 for anything else.
int SlotForDroppedFile(const QString& path);

// "FireRed (BPRE), 16 MB": the game of a ROM file by its code, and its size;
// empty when the file cannot be read as one.
QString RomDescription(const QString& path);

class ScriptDocument : public QObject {
  Q_OBJECT
 public:
  static constexpr int kScriptSlot = 0;
  static constexpr int kRomSlot = 1;

  explicit ScriptDocument(QObject* parent = nullptr);

  // Program-wide: while set, text put into any document neither marks it dirty
  // nor updates the status nor enters the history.
  static bool Loading() { return loading_; }
  class LoadingScope {
   public:
    LoadingScope() : before_(loading_) { loading_ = true; }
    ~LoadingScope() { loading_ = before_; }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

   private:
    bool before_;
  };

  // --- The two file slots -----------------------------------------------------
  int FileIndex() const { return file_index_; }
  void SetFileIndex(int index);
  QString LoadedFile() const { return SlotPath(file_index_); }
  void SetLoadedFile(const QString& path) { SetSlotPath(file_index_, path); }
  QString SlotPath(int slot) const;
  void SetSlotPath(int slot, const QString& path);
  bool CurrentSlotIsRom() const { return file_index_ == kRomSlot; }
  // The game and size of the ROM in the ROM slot; empty without one.
  QString RomDescription() const { return rom_description_; }
  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);

  // --- Text ---------------------------------------------------------------------
  // The text itself, which a view shows and edits in place. Its own undo
  // stack is off: the history below is the one.
  QTextDocument* TextDocument() const { return text_; }
  // Lines separated by kBlockSeparator: the document's, then those of a large
  // file still waiting to go in. Follows the document's changes when read, so
  // a reader in the middle of an edit already sees it.
  const QString& Text() const;
  bool IsEmpty() const;
  LineBreak FileLineBreak() const { return line_break_; }
  // Replaces `removed` characters at `start`; false when the text came out the
  // same or the range lies outside it.
  bool ReplaceRange(qsizetype start, qsizetype removed, const QString& inserted);
  // True once after the text changed by an edit (not by the model putting a
  // file, a replacement or waiting lines in): a view asks this when its box
  // reports a change, whoever read the text in between.
  bool TakeTextChange();

  // A large file's lines after the first ones wait here and go in a piece at
  // a time (see TextFeeder), so the first lines show at once.
  QStringView WaitingText() const { return QStringView(waiting_).mid(waiting_from_); }
  // Puts the next `chars` waiting characters at the end of the document.
  void PlaceWaiting(qsizetype chars);
  // The waiting lines are given up: the text is about to be replaced.
  void DropWaiting();
  // What follows a change of the text, with the caret where it stands now:
  // the dirty state, the Save button, the history. `typed`: the change came
  // from a key, and may join the run of typing before it; any other change
  // is a step of its own.
  void TextChanged(CaretPos caret, bool typed = false);

  bool IsDirty() const { return dirty_; }
  void SetDirty(bool dirty);
  bool IgnoreChanges() const { return ignore_changes_; }
  void SetIgnoreChanges(bool on) { ignore_changes_ = on; }
  bool IsReplacing() const { return replacing_; }
  void SetReplacing(bool on) { replacing_ = on; }
  // Find and Replace: the changes made between the two calls record nothing;
  // the end records one state, so the whole group is one Undo step.
  void BeginGroupedEdit() { replacing_ = true; }
  void EndGroupedEdit(CaretPos caret);
  DocumentStates States() const;

  // --- History ------------------------------------------------------------------
  const UndoHistory& History() const { return history_; }
  int StackIndex() const { return history_.StackIndex(); }
  int MaxRedo() const { return history_.MaxRedo(); }
  bool CanUndo() const { return can_undo_; }
  bool CanRedo() const { return can_redo_; }
  void UpdateStack(CaretPos caret);
  void ClearUndoBuffer();
  void TakeClickState(CaretPos caret);
  // The step the view applies to the text (so its caret and scrolling follow);
  // nothing when there is none.
  std::optional<UndoHistory::Step> Undo();
  std::optional<UndoHistory::Step> Redo();

  // --- Files ----------------------------------------------------------------------
  enum class LoadStatus { kLoaded, kMissing, kEmpty, kUnreadable };
  struct LoadResult {
    LoadStatus status = LoadStatus::kMissing;
    DecodedScript script;
  };
  static LoadResult ReadScriptFile(const QString& path);
  // Takes a file read by ReadScriptFile as the document's text: a fresh history
  // holding it, clean, captioned with the file's name. Characters from
  // `shown_chars` on wait (see WaitingText); -1 shows them all.
  void TakeLoaded(const QString& path, const DecodedScript& script, qsizetype shown_chars = -1);
  // Replaces the text from outside as a clean document with a fresh history
  // (the decompiler's output); the toolbar's Save is offered.
  void TakeReplacement(const QString& text);

  // Where Save writes without asking: the script file in the current slot when
  // there is one that may be written; empty when the user must name a file.
  QString DirectSaveTarget() const;
  enum class SaveStatus { kWritten, kUnstorable, kFailed };
  struct SaveResult {
    SaveStatus status = SaveStatus::kFailed;
    qsizetype bad_index = -1;  // kUnstorable: the first character a file cannot hold
  };
  // Writes the text to `target`, replacing the file atomically. A target the
  // user named becomes the script slot. Clears the dirty state on success.
  SaveResult SaveTo(const QString& target);

  // --- Requests --------------------------------------------------------------------
  // Nothing when the text holds a character a script file cannot store.
  std::optional<CompileRequest> MakeCompileRequest(bool debug, bool log_enabled,
                                                   const QString& program_folder) const;
  // A check of the text as the compile would see it: the script's folder for
  // includes, the ROM of the ROM slot (only read). The text itself is left for
  // the caller to encode, so that can happen off the user-interface thread.
  CheckRequest MakeCheckRequest(const QString& program_folder) const;
  DecompileRequest MakeDecompileRequest(const QString& offset_text, const DecompileOptions& options,
                                        bool level_script, const QString& program_folder) const;

 signals:
  void SlotsChanged();  // the file slots or the current one
  void RomBound(const QString& description);
  void CaptionChanged(const QString& caption);
  void DirtyChanged(bool dirty);
  void StateChanged();  // menu items and buttons to refresh
  void SaveAsChosen(const QString& old_path, const QString& new_path);

 private:
  std::string IncludeBase() const;
  void OnContentsChange(int position, int removed, int added);
  bool SyncText() const;
  // Puts text in without it counting as an edit.
  template <typename Put>
  void Place(Put put);

  static bool loading_;

  QString slots_[2];
  int file_index_ = kScriptSlot;
  QString caption_;
  QString rom_description_;
  QTextDocument* text_;
  // Text() as last read, brought up to date with the document's changes since
  // then, which are held as one range so an edit costs what it changed.
  mutable QString text_read_;
  mutable struct PendingChange {
    bool any = false;
    qsizetype start = 0;
    qsizetype end = 0;     // end of the changed range in the new text
    qsizetype growth = 0;  // new length minus old length
  } pending_;
  mutable bool edited_ = false;  // an edit changed the text since TakeTextChange
  int placing_ = 0;              // the model puts text in itself: no edit
  QString waiting_;
  qsizetype waiting_from_ = 0;
  LineBreak line_break_ = LineBreak::kCrLf;
  bool dirty_ = false;
  bool save_wanted_ = false;
  bool ignore_changes_ = false;
  bool replacing_ = false;
  UndoHistory history_;
  bool can_undo_ = false;
  bool can_redo_ = false;
};

}  // namespace korvex
