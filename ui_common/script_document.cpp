/*
 * Models an open script without a view: its text, its script and ROM slots, its undo history and
 * the requests built from them. The text lives in a QTextDocument, while text_read_ is a plain
 * copy that SyncText patches from recorded changes when it is asked for. A long script may be
 * placed in part, its tail waiting until PlaceWaiting moves it in, and Text() covers both.
 * TextChanged turns edits into flags and history entries, and loading suspends that. Undo and Redo
 * hand back steps without touching the text.
 */
#include "ui_common/script_document.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <utility>

#include "core/game.h"
#include "ui_common/file_kind.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

// One flag for all documents: while it is set, TextChanged marks nothing dirty and records no
// history.
bool ScriptDocument::loading_ = false;

namespace {

// Lays nothing out: the model needs no fonts, so it works without a screen.
class NoLayout : public QAbstractTextDocumentLayout {
 public:
  using QAbstractTextDocumentLayout::QAbstractTextDocumentLayout;
  void draw(QPainter*, const PaintContext&) override {}
  int hitTest(const QPointF&, Qt::HitTestAccuracy) const override { return -1; }
  int pageCount() const override { return 1; }
  QSizeF documentSize() const override { return {}; }
  QRectF frameBoundingRect(QTextFrame*) const override { return {}; }
  QRectF blockBoundingRect(const QTextBlock&) const override { return {}; }

 protected:
  void documentChanged(int, int, int) override {}
};

}  // namespace

// Undo and redo do not depend on the text, so an emptied script can still be brought back. The
// toolbar's save follows save_wanted instead of dirty, which lets it be offered after
// TakeReplacement, where the text is not dirty.
DocumentStates ComputeDocumentStates(const DocumentFacts& f) {
  DocumentStates s;
  if (!f.text_empty) {
    s.save = f.dirty && !f.rom_slot;
    s.save_as = true;
    s.revert = f.dirty && !f.rom_slot && f.script_file;
    s.toolbar_save = f.save_wanted;
  }
  s.undo = f.can_undo;
  s.redo = f.can_redo;
  return s;
}

QString CaretStatusText(int line, int total_lines, int column, qsizetype selected) {
  return QStringLiteral("Ln %1/%2  Col %3  Sel %4")
      .arg(line)
      .arg(total_lines)
      .arg(column)
      .arg(selected);
}

// Returns -1 when the file fits neither slot.
int SlotForDroppedFile(const QString& path) {
  const QString kind = FileKind(path);
  if (IsScriptKind(kind)) return ScriptDocument::kScriptSlot;
  if (IsRomKind(kind)) return ScriptDocument::kRomSlot;
  return -1;
}

// The title is looked up by the first three code bytes, but all four are shown, with "?" for an
// unprintable one. A file that ends before byte 0xB0 gives an empty description. A size of
// 16777216 reads "16 MB", and 1572864 reads "1.5 MB".
QString RomDescription(const QString& path) {
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
  const qint64 size = file.size();
  QByteArray code;
  if (file.seek(0xAC)) code = file.read(4);
  if (code.size() != 4) return {};
  const std::string_view title = GameTitle(std::string_view(code.constData(), 3));
  QString printable;
  for (char c : code) printable += QChar::fromLatin1(c).isPrint() ? QChar::fromLatin1(c) : u'?';
  const QString game =
      title.empty() ? Txt(txt::kUnknownGame)
                    : QString::fromLatin1(title.data(), static_cast<qsizetype>(title.size()));
  constexpr qint64 kMegabyte = 1 << 20;
  const QString amount = size % kMegabyte == 0 ? QString::number(size / kMegabyte)
                                               : QString::number(double(size) / kMegabyte, 'f', 1);
  return game + QStringLiteral(" (") + printable + QStringLiteral("), ") + amount +
         QStringLiteral(" MB");
}

ScriptDocument::ScriptDocument(QObject* parent) : QObject(parent), text_(new QTextDocument(this)) {
  // Undo steps come from history_, so the document keeps none of its own.
  text_->setUndoRedoEnabled(false);
  // Without a layout the document would not report its changes; a view puts
  // its own in place of this one.
  text_->setDocumentLayout(new NoLayout(text_));
  connect(text_, &QTextDocument::contentsChange, this, &ScriptDocument::OnContentsChange);
}

// --- Slots ---------------------------------------------------------------------------

void ScriptDocument::SetFileIndex(int index) {
  // An index other than kRomSlot falls back to the script slot, so file_index_ holds one of two
  // values.
  file_index_ = index == kRomSlot ? kRomSlot : kScriptSlot;
  emit SlotsChanged();
  emit StateChanged();
}

QString ScriptDocument::SlotPath(int slot) const {
  return slots_[slot == kRomSlot ? 1 : 0];
}

void ScriptDocument::SetSlotPath(int slot, const QString& path) {
  const bool rom = slot == kRomSlot;
  slots_[rom ? 1 : 0] = path;
  if (rom) rom_description_ = korvex::RomDescription(path);
  emit SlotsChanged();
  // Binding a ROM says which game it holds, so a wrong file shows at once.
  if (rom && !rom_description_.isEmpty()) emit RomBound(rom_description_);
  emit StateChanged();
}

void ScriptDocument::SetCaption(const QString& caption) {
  caption_ = caption;
  emit CaptionChanged(caption);
}

// --- Text ------------------------------------------------------------------------------

void ScriptDocument::OnContentsChange(int position, int removed, int added) {
  // What the model puts in itself keeps Text() as it was: the waiting lines
  // only move into the document, and a whole new text sets Text() at once.
  if (placing_ > 0) return;
  // Several changes are folded into one range in new-text positions plus the net growth. The end
  // of the same range in the old text is then end - growth, which SyncText relies on.
  PendingChange& p = pending_;
  if (!p.any) {
    p = {true, position, position + added, qsizetype(added) - removed};
    return;
  }
  // Grow the range so it covers this change too, in the new text's positions.
  qsizetype end = p.end;
  // An end beyond the change shifts with it; an end inside the removed part moves to the end of
  // the added text. With 10 to 15 pending (growth 5), removing 2 characters at 3 gives 3 to 13 and
  // growth 3, which was 3 to 10 in the old text.
  if (end > position) end = end >= position + removed ? end - removed + added : position + added;
  p.start = std::min<qsizetype>(p.start, position);
  p.end = std::max<qsizetype>(end, position + added);
  p.growth += qsizetype(added) - removed;
}

// Brings Text() up to date; false when the document's changes left it the same
// (colours alone, say). A changed Text() gets a buffer of its own whenever a
// copy of it is held elsewhere, which is how Find and Replace tell a change.
bool ScriptDocument::SyncText() const {
  if (!pending_.any) return false;
  const PendingChange p = pending_;
  pending_ = {};
  // characterCount includes the document's final paragraph separator, which is not part of the
  // script.
  const qsizetype shown = text_->characterCount() - 1;
  const qsizetype length = shown + WaitingText().size();
  const qsizetype end = std::min(p.end, shown);
  // Length of the stretch of text_read_ to be replaced. A range of 3 to 13 with growth 3 gives 13
  // - 3 - 3 = 7 old characters.
  const qsizetype old_length = std::min(p.end - p.growth, text_read_.size()) - p.start;
  bool changed = false;
  // The patch is used when the kept text plus the new stretch adds up to the real length. If the
  // recorded range does not fit, the whole text is read again.
  if (p.start < 0 || old_length < 0 || end < p.start ||
      text_read_.size() - old_length + (end - p.start) != length) {
    QString full = text_->toRawText();
    full += WaitingText();
    changed = full != text_read_;
    if (changed) text_read_ = std::move(full);
  } else {
    // Reading back just the changed stretch spares a long script a full copy after a keystroke.
    // selectedText gives U+2029 between blocks, as toRawText does, so both branches produce the
    // same form.
    QTextCursor range(text_);
    range.setPosition(static_cast<int>(p.start));
    range.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
    const QString inserted = range.selectedText();
    changed = QStringView(text_read_).mid(p.start, old_length) != inserted;
    if (changed) text_read_.replace(p.start, old_length, inserted);
  }
  // Stays set over several syncs until TakeTextChange collects it, so a call to Text() in between
  // loses no change.
  if (changed) edited_ = true;
  return changed;
}

const QString& ScriptDocument::Text() const {
  SyncText();
  return text_read_;
}

bool ScriptDocument::IsEmpty() const {
  return text_->isEmpty() && WaitingText().isEmpty();
}

// Positions are those of Text(), which match the document's because a block separator counts as
// one character. False means nothing was touched: the range lies outside the text or already holds
// the replacement. The insertion is reported like a typed edit and reaches text_read_ at the next
// sync.
bool ScriptDocument::ReplaceRange(qsizetype start, qsizetype removed, const QString& inserted) {
  const QString& text = Text();
  if (start < 0 || removed < 0 || start + removed > text.size()) return false;
  if (QStringView(text).mid(start, removed) == inserted) return false;
  // A range reaching into the waiting lines needs them in the document first.
  if (start + removed > text.size() - WaitingText().size()) PlaceWaiting(WaitingText().size());
  QTextCursor range(text_);
  range.setPosition(static_cast<int>(start));
  range.setPosition(static_cast<int>(start + removed), QTextCursor::KeepAnchor);
  range.insertText(inserted);
  return true;
}

// Reading the answer resets it: a second call gives false until the text changes again.
bool ScriptDocument::TakeTextChange() {
  SyncText();
  return std::exchange(edited_, false);
}

template <typename Put>
void ScriptDocument::Place(Put put) {
  // Pending edits must be read first, because OnContentsChange ignores what put() does and their
  // recorded positions would no longer fit the document.
  SyncText();
  LoadingScope loading;
  ++placing_;
  put();
  --placing_;
}

// Moves up to this many waiting characters to the end of the document; a larger number takes what
// is left, and zero or less does nothing.
void ScriptDocument::PlaceWaiting(qsizetype chars) {
  chars = std::min(chars, WaitingText().size());
  if (chars <= 0) return;
  const QString piece = WaitingText().left(chars).toString();
  Place([&] {
    QTextCursor end(text_);
    end.movePosition(QTextCursor::End);
    end.insertText(piece);
  });
  // The start index advances and waiting_ itself is not cut, so the remaining text is not shifted
  // for each piece. From 4000, placing 3000 characters moves it to 7000. The string is released
  // once the index reaches its end.
  waiting_from_ += chars;
  if (waiting_from_ >= waiting_.size()) {
    waiting_.clear();
    waiting_from_ = 0;
  }
}

void ScriptDocument::DropWaiting() {
  if (WaitingText().isEmpty()) return;
  // Pending edits go into text_read_ first, so that its tail is exactly the waiting text. The tail
  // is chopped by hand because the document does not change here and reports nothing, and before
  // waiting_ is cleared because its length is needed.
  SyncText();
  text_read_.chop(WaitingText().size());
  waiting_.clear();
  waiting_from_ = 0;
}

// Called after an edit with the caret's place; typed selects RecordTyping, which is kept apart
// from whole steps. While text is being loaded, non-empty text leaves the flags alone.
void ScriptDocument::TextChanged(CaretPos caret, bool typed) {
  if (!IsEmpty()) {
    if (!loading_) {
      dirty_ = true;
      save_wanted_ = true;
      emit DirtyChanged(true);
    }
  } else {
    // A document whose text is emptied counts as unchanged.
    dirty_ = false;
    emit DirtyChanged(false);
  }
  if (!loading_) {
    // During a grouped replacement nothing is recorded here; EndGroupedEdit adds the whole group
    // as one step.
    if (!ignore_changes_ && !replacing_) {
      if (typed) {
        history_.RecordTyping(Text(), caret);
      } else {
        UpdateStack(caret);
      }
    }
    // Entry 1 is the text as loaded, so there is something to undo from index 2 on. This has to
    // follow the recording above, which may move the index.
    if (!can_undo_ && history_.StackIndex() > 1) can_undo_ = true;
  }
  emit StateChanged();
}

void ScriptDocument::SetDirty(bool dirty) {
  dirty_ = dirty;
  emit DirtyChanged(dirty);
  emit StateChanged();
}

DocumentStates ScriptDocument::States() const {
  DocumentFacts f;
  f.text_empty = IsEmpty();
  f.dirty = dirty_;
  f.rom_slot = CurrentSlotIsRom();
  f.script_file = IsScriptKind(FileKind(LoadedFile()));
  f.save_wanted = save_wanted_;
  f.can_undo = can_undo_;
  f.can_redo = can_redo_;
  return ComputeDocumentStates(f);
}

// --- History -------------------------------------------------------------------------

void ScriptDocument::UpdateStack(CaretPos caret) {
  history_.Record(Text(), caret);
}

void ScriptDocument::EndGroupedEdit(CaretPos caret) {
  // Cleared before the early return, so a group that replaced nothing still lets later edits be
  // recorded.
  replacing_ = false;
  if (Text() == history_.CurrentText()) return;  // nothing was replaced
  UpdateStack(caret);
  // The group may be the first change since loading: Undo is offered now.
  if (!can_undo_ && history_.StackIndex() > 1) can_undo_ = true;
  emit StateChanged();
}

// Leaves the history without its base entry; TakeLoaded and TakeReplacement record the new text
// straight afterwards to supply it.
void ScriptDocument::ClearUndoBuffer() {
  history_.Clear();
  can_undo_ = can_redo_ = false;
  emit StateChanged();
}

void ScriptDocument::TakeClickState(CaretPos caret) {
  history_.SetClickState(Text(), caret);
}

// The caller puts the returned step into the view. It is empty when the index is already at the
// base entry, and reaching that entry withdraws the undo offer.
std::optional<UndoHistory::Step> ScriptDocument::Undo() {
  can_redo_ = true;
  std::optional<UndoHistory::Step> step;
  if (history_.StackIndex() > 1) {
    step = history_.Undo();
    if (history_.StackIndex() == 1) can_undo_ = false;
  }
  emit StateChanged();
  return step;
}

// Mirrors Undo, with MaxRedo as the upper bound: a step exists below it, and arriving there
// withdraws the redo offer.
std::optional<UndoHistory::Step> ScriptDocument::Redo() {
  can_undo_ = true;
  std::optional<UndoHistory::Step> step;
  if (history_.StackIndex() < history_.MaxRedo()) {
    step = history_.Redo();
    if (history_.StackIndex() == history_.MaxRedo()) can_redo_ = false;
  }
  emit StateChanged();
  return step;
}

// --- Files -------------------------------------------------------------------------------

ScriptDocument::LoadResult ScriptDocument::ReadScriptFile(const QString& path) {
  LoadResult result;
  const QFileInfo info(path);
  if (path.isEmpty() || !info.exists() || info.isDir()) return result;
  if (info.size() == 0) {
    result.status = LoadStatus::kEmpty;
    return result;
  }
  QFile file(path);
  QByteArray bytes;
  if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
  // Comparing with the size seen before opening also catches a read that stopped short without an
  // error.
  if (!file.isOpen() || file.error() != QFileDevice::NoError || bytes.size() != info.size()) {
    result.status = LoadStatus::kUnreadable;
    return result;
  }
  result.status = LoadStatus::kLoaded;
  result.script = DecodeScript(bytes);
  return result;
}

// A negative shown_chars places the whole text. Caption and flags are set here, but the slots are
// left as they are.
void ScriptDocument::TakeLoaded(const QString& path, const DecodedScript& script,
                                qsizetype shown_chars) {
  {
    LoadingScope loading;
    ClearUndoBuffer();
    const QString& text = script.text;
    const qsizetype shown = shown_chars < 0 ? text.size() : std::min(shown_chars, text.size());
    // Must run before waiting_ changes, because SyncText measures the old text together with the
    // old waiting lines.
    SyncText();
    edited_ = false;  // whatever was typed before is gone with the old text
    // Holds the whole text and not just the tail, so the string shares its buffer with the script.
    // For 10000 characters with 4000 shown, waiting_from_ is 4000 and the remaining 6000 wait.
    waiting_ = shown < text.size() ? text : QString();
    waiting_from_ = shown < text.size() ? shown : 0;
    Place([&] { text_->setPlainText(shown < text.size() ? text.left(shown) : text); });
    // The file's lines are in the document as they are: no copy back out.
    text_read_ = text;
    edited_ = false;
    line_break_ = script.line_break;
    // Becomes the base entry for undo, and has to follow the assignment to text_read_ because it
    // records Text().
    UpdateStack({});
  }
  dirty_ = false;
  save_wanted_ = false;
  emit DirtyChanged(false);
  SetCaption(FileNameOf(path));
  emit StateChanged();
}

void ScriptDocument::TakeReplacement(const QString& text) {
  {
    LoadingScope loading;
    ClearUndoBuffer();
    SyncText();
    edited_ = false;
    waiting_.clear();
    waiting_from_ = 0;
    Place([&] { text_->setPlainText(text); });
    // Read back: the document decides how each kind of line break becomes one.
    text_read_ = text_->toRawText();
    edited_ = false;
    UpdateStack({});
  }
  dirty_ = false;
  // The new text counts as unchanged yet unsaved: the toolbar offers to save it, while the plain
  // save stays off until an edit.
  save_wanted_ = true;
  emit DirtyChanged(false);
  emit StateChanged();
}

// An empty result means the script cannot go straight back to its file: a ROM is current, nothing
// is loaded or the file is read-only. A path whose file no longer exists is still returned.
QString ScriptDocument::DirectSaveTarget() const {
  if (CurrentSlotIsRom() || LoadedFile().isEmpty()) return {};
  const QFileInfo current(LoadedFile());
  // Read-only by its attribute, even for a user (root) who could write it anyway.
  const bool read_only = current.exists() && (!current.isWritable() ||
                                              !(current.permissions() & QFileDevice::WriteOwner));
  return read_only ? QString() : LoadedFile();
}

ScriptDocument::SaveResult ScriptDocument::SaveTo(const QString& target) {
  SaveResult result;
  QByteArray bytes;
  // Encoding comes before the target is opened, so a character that cannot be stored leaves the
  // file untouched and bad_index tells where it is.
  if (!EncodeScript(Text(), line_break_, &bytes, &result.bad_index)) {
    result.status = SaveStatus::kUnstorable;
    return result;
  }
  // Written beside the file and renamed over it: a failure leaves the old file.
  QSaveFile file(target);
  // Returning without a successful commit discards the temporary file; a short write counts as a
  // failure too.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    result.status = SaveStatus::kFailed;
    return result;
  }
  if (target != LoadedFile() || CurrentSlotIsRom()) {
    // Sent before the slot changes, while LoadedFile() still gives the old path.
    emit SaveAsChosen(LoadedFile(), target);
    slots_[0] = target;
    file_index_ = kScriptSlot;
    emit SlotsChanged();
    SetCaption(FileNameOf(target));
  }
  // Cleared before SetDirty, whose StateChanged signal may lead listeners to read States() at
  // once.
  save_wanted_ = false;
  result.status = SaveStatus::kWritten;
  SetDirty(false);
  return result;
}

// --- Requests ------------------------------------------------------------------------------

std::optional<CompileRequest> ScriptDocument::MakeCompileRequest(
    bool debug, bool log_enabled, const QString& program_folder) const {
  QByteArray bytes;
  // The compiler gets CR LF whatever line break the file uses. Text that Windows-1252 cannot hold
  // gives no request.
  if (!EncodeScript(Text(), LineBreak::kCrLf, &bytes)) return std::nullopt;
  CompileRequest request;
  request.debug = debug;
  // A debug request carries no ROM path.
  if (!debug) request.rom_path = LocalPath(LoadedFile());
  request.script_text = bytes.toStdString();
  request.script_origin = LocalPath(SlotPath(kScriptSlot));
  request.include_base = IncludeBase();
  request.log_enabled = log_enabled;
  request.program_folder = LocalPath(program_folder);
  return request;
}

std::string ScriptDocument::IncludeBase() const {
  // #include with a folder resolves against the script file's folder first.
  const QString script = SlotPath(kScriptSlot);
  return script.isEmpty() ? std::string() : LocalPath(QFileInfo(script).absolutePath());
}

// Passes the script's path and not its text, unlike the compile request, so edits not yet saved
// are not part of it.
CheckRequest ScriptDocument::MakeCheckRequest(const QString& program_folder) const {
  CheckRequest request;
  request.script_path = LocalPath(SlotPath(kScriptSlot));
  const QString rom = SlotPath(kRomSlot);
  // A ROM path that no longer names a file is left out, and the request is made without it.
  if (!rom.isEmpty() && QFileInfo(rom).isFile()) request.rom_path = LocalPath(rom);
  request.include_base = IncludeBase();
  request.program_folder = LocalPath(program_folder);
  return request;
}

DecompileRequest ScriptDocument::MakeDecompileRequest(const QString& offset_text,
                                                      const DecompileOptions& options,
                                                      bool level_script,
                                                      const QString& program_folder) const {
  DecompileRequest request;
  // Text that is not hexadecimal converts to 0, so it should pass OffsetUsable first. "0A1B2C"
  // becomes 0xA1B2C.
  request.offset = offset_text.toUInt(nullptr, 16);
  request.options = options;
  request.level_script = level_script;
  request.program_folder = LocalPath(program_folder);
  return request;
}

}  // namespace korvex
