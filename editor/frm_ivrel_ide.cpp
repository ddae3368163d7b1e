#include "editor/frm_ivrel_ide.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSaveFile>
#include <QToolBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include "core/game.h"
#include "editor/code_edit.h"
#include "editor/document_toolbar.h"
#include "ui_common/editor_font.h"
#include "ui_common/file_kind.h"
#include "editor/ivrel_highlighter.h"
#include "ui_common/message_box.h"
#include "ui_common/settings.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

bool FrmIvrelIDE::loading_ = false;

namespace {

QString& TemplateFolder() {
  static QString folder;
  return folder;
}

// Sets the program-wide loading flag for one scope.
class LoadingScope {
 public:
  explicit LoadingScope(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
  ~LoadingScope() { flag_ = before_; }

 private:
  bool& flag_;
  bool before_;
};

}  // namespace

void FrmIvrelIDE::SetTemplateFolder(const QString& folder) {
  TemplateFolder() = folder;
}

FrmIvrelIDE::FrmIvrelIDE(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmIvrelIDE"));
  setAttribute(Qt::WA_DeleteOnClose, false);

  toolbar_ = new DocumentToolbar(this);
  cbo_file_ = toolbar_->cboFile();
  txt_offset_ = toolbar_->txtOffset();

  txt_code_ = new CodeEdit(this);
  txt_code_->setFont(EditorFont(QString::fromLatin1(kDefaultFontName), kDefaultFontPoints));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolbar_->Bar());
  layout->addWidget(txt_code_, 1);

  QTextDocument* doc = txt_code_->document();
  connect(doc, &QTextDocument::contentsChange, this, &FrmIvrelIDE::OnContentsChange);
  connect(txt_code_, &QPlainTextEdit::textChanged, this, &FrmIvrelIDE::OnTextChanged);
  // Coloured after the history has seen the change: formatting is no edit.
  highlighter_ = new IvrelHighlighter(doc);
  connect(txt_code_, &CodeEdit::CaretPlaced, this, [this] {
    ShowCaretStatus();
    TakeClickState();
  });
  connect(txt_code_, &CodeEdit::Activity, this, &FrmIvrelIDE::ShowCaretStatus);
  connect(txt_code_, &CodeEdit::MouseMovedOver, this, [this] {
    if (!window()->isActiveWindow()) return;
    ShowCaretStatus();
    if (!has_focus_) txt_code_->setFocus();
  });
  connect(txt_code_, &CodeEdit::FileDropped, this, &FrmIvrelIDE::OnFileDropped);
  connect(cbo_file_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index < 0) return;
    file_index_ = index;
    UpdateFileTooltip();
    emit StateChanged();
  });
  for (QWidget* w : {static_cast<QWidget*>(txt_code_), static_cast<QWidget*>(cbo_file_),
                     static_cast<QWidget*>(txt_offset_)}) {
    w->installEventFilter(this);
  }
}

FrmIvrelIDE::~FrmIvrelIDE() = default;

bool FrmIvrelIDE::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) has_focus_ = true;
  if (event->type() == QEvent::FocusOut) has_focus_ = false;
  return QWidget::eventFilter(watched, event);
}

void FrmIvrelIDE::SetFileIndex(int index) {
  file_index_ = index == kRomSlot ? kRomSlot : kScriptSlot;
  cbo_file_->setCurrentIndex(file_index_);
  UpdateFileTooltip();
}

QString FrmIvrelIDE::SlotPath(int slot) const {
  return slots_[slot == kRomSlot ? 1 : 0];
}

void FrmIvrelIDE::SetSlotPath(int slot, const QString& path) {
  const int i = slot == kRomSlot ? 1 : 0;
  slots_[i] = path;
  cbo_file_->setItemText(i, path);
  rom_description_ = slot == kRomSlot ? RomDescription(path) : rom_description_;
  UpdateFileTooltip();
  // Binding a ROM says which game it holds, so a wrong file shows at once.
  if (slot == kRomSlot && !rom_description_.isEmpty()) emit StatusMessage(rom_description_);
}

void FrmIvrelIDE::UpdateFileTooltip() {
  QString tip = FileNameOf(LoadedFile());
  if (CurrentSlotIsRom() && !rom_description_.isEmpty()) tip += u'\n' + rom_description_;
  cbo_file_->setToolTip(tip);
}

bool FrmIvrelIDE::CurrentSlotIsRom() const {
  return file_index_ == kRomSlot;
}

void FrmIvrelIDE::SetCaption(const QString& caption) {
  caption_ = caption;
  setWindowTitle(caption);
  txt_code_->setAccessibleName(caption);  // the text box is named after its document
  emit CaptionChanged(caption);
}

void FrmIvrelIDE::SetDirty(bool dirty) {
  is_dirty_ = dirty;
  emit DirtyMarker(dirty);
  emit StateChanged();
}

bool FrmIvrelIDE::RevertEnabled() const {
  // Follows the state it depends on, so a Revert, a save or a slot switch can
  // never leave it standing.
  return is_dirty_ && !CurrentSlotIsRom() && IsScriptKind(FileKind(LoadedFile()));
}

bool FrmIvrelIDE::IsEmpty() const {
  return txt_code_->document()->isEmpty();
}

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
  const QString game = title.empty()
                           ? Txt(txt::kUnknownGame, QStringLiteral("Unknown game"))
                           : QString::fromLatin1(title.data(), static_cast<qsizetype>(title.size()));
  const double megabytes = size / double(1 << 20);
  const QString amount = size % (1 << 20) == 0 ? QString::number(size >> 20)
                                               : QString::number(megabytes, 'f', 1);
  return game + QStringLiteral(" (") + printable + QStringLiteral("), ") + amount +
         QStringLiteral(" MB");
}

// --- Keeping text_ in step with the box -------------------------------------

void FrmIvrelIDE::OnContentsChange(int position, int removed, int added) {
  PendingChange& p = pending_;
  if (!p.any) {
    p = {true, position, position + added, qsizetype(added) - removed};
    return;
  }
  // Grow the range so it covers this change too, in the new text's positions.
  qsizetype end = p.end;
  if (end > position) end = end >= position + removed ? end - removed + added : position + added;
  p.start = std::min<qsizetype>(p.start, position);
  p.end = std::max<qsizetype>(end, position + added);
  p.growth += qsizetype(added) - removed;
}

// Brings text_ up to the box's text; false when the text did not change.
bool FrmIvrelIDE::SyncText() {
  if (!pending_.any) return false;
  const PendingChange p = pending_;
  pending_ = {};
  QTextDocument* doc = txt_code_->document();
  const qsizetype length = doc->characterCount() - 1;
  qsizetype end = std::min(p.end, length);
  qsizetype old_length = std::min(p.end - p.growth, text_.size()) - p.start;
  if (p.start < 0 || old_length < 0 || end < p.start ||
      text_.size() - old_length + (end - p.start) != length) {
    const QString full = doc->toRawText();
    if (full == text_) return false;
    text_ = full;
    return true;
  }
  QTextCursor range(doc);
  range.setPosition(static_cast<int>(p.start));
  range.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
  const QString inserted = range.selectedText();
  if (QStringView(text_).mid(p.start, old_length) == inserted) return false;
  text_.replace(p.start, old_length, inserted);
  return true;
}

// --- Text changes and history --------------------------------------------------

void FrmIvrelIDE::OnTextChanged() {
  if (!SyncText()) return;
  if (!ignore_changes_ && !loading_) ShowCaretStatus();
  if (!text_.isEmpty()) {
    if (!loading_) {
      is_dirty_ = true;
      emit DirtyMarker(true);
      toolbar_save_enabled_ = true;
    }
    save_as_enabled_ = true;
    print_enabled_ = true;
    if (!CurrentSlotIsRom()) {
      save_enabled_ = is_dirty_;
    } else {
      save_enabled_ = false;
    }
  } else {
    is_dirty_ = false;
    emit DirtyMarker(false);
    save_enabled_ = save_as_enabled_ = print_enabled_ = false;
  }
  if (!loading_) {
    if (!ignore_changes_ && !is_replacing_) UpdateStack();
    if (!can_undo_ && history_.StackIndex() > 1) can_undo_ = true;
  }
  emit StateChanged();
}

void FrmIvrelIDE::UpdateStack() {
  SyncText();
  history_.Record(text_, {actual_line_, actual_column_});
}

void FrmIvrelIDE::ClearUndoBuffer() {
  history_.Clear();
  can_undo_ = can_redo_ = false;
  emit StateChanged();
}

void FrmIvrelIDE::TakeClickState() {
  SyncText();
  history_.SetClickState(text_, {actual_line_, actual_column_});
}

void FrmIvrelIDE::ApplyStep(const UndoHistory::Step& step) {
  txt_code_->setUpdatesEnabled(false);
  ignore_changes_ = true;
  QTextCursor cursor(txt_code_->document());
  cursor.setPosition(static_cast<int>(step.delta.position));
  cursor.setPosition(static_cast<int>(step.delta.position + step.delta.removed.size()),
                     QTextCursor::KeepAnchor);
  cursor.insertText(step.delta.inserted);
  SetCaretPos(step.caret.line, step.caret.column);
}

void FrmIvrelIDE::Undo() {
  can_redo_ = true;
  if (history_.StackIndex() > 1) {
    if (auto step = history_.Undo()) ApplyStep(*step);
    if (history_.StackIndex() == 1) can_undo_ = false;
    ignore_changes_ = false;
    txt_code_->setUpdatesEnabled(true);
  }
  emit StateChanged();
}

void FrmIvrelIDE::Redo() {
  can_undo_ = true;
  if (history_.StackIndex() < history_.MaxRedo()) {
    if (auto step = history_.Redo()) ApplyStep(*step);
    if (history_.StackIndex() == history_.MaxRedo()) can_redo_ = false;
    ignore_changes_ = false;
    txt_code_->setUpdatesEnabled(true);
  }
  emit StateChanged();
}

// --- Caret status -------------------------------------------------------------

QString FrmIvrelIDE::GetCount() {
  const QTextCursor cursor = txt_code_->textCursor();
  const QTextBlock block = txt_code_->document()->findBlock(cursor.selectionStart());
  actual_line_ = block.blockNumber() + 1;
  actual_column_ = cursor.selectionStart() - block.position() + 1;
  qsizetype selected = cursor.selectionEnd() - cursor.selectionStart();
  if (selected > 0 && line_break_ == LineBreak::kCrLf) {
    // A line break is two characters of the file.
    selected += cursor.selectedText().count(QChar(kBlockSeparator));
  }
  return QStringLiteral("Ln %1/%2  Col %3  Sel %4")
      .arg(actual_line_)
      .arg(txt_code_->document()->blockCount())
      .arg(actual_column_)
      .arg(selected);
}

void FrmIvrelIDE::ShowCaretStatus() {
  emit CaretStatus(GetCount());
}

void FrmIvrelIDE::SetCaretPos(int line, int column) {
  QTextDocument* doc = txt_code_->document();
  QTextBlock block = doc->findBlockByNumber(std::max(line, 1) - 1);
  if (!block.isValid()) block = doc->lastBlock();
  const int offset = std::clamp(column - 1, 0, block.length() - 1);
  QTextCursor cursor(block);
  cursor.setPosition(block.position() + offset);
  txt_code_->setTextCursor(cursor);
  txt_code_->ensureCursorVisible();
  ShowCaretStatus();
}

// --- Files --------------------------------------------------------------------

bool FrmIvrelIDE::LoadFile() {
  const QString path = LoadedFile();
  const QFileInfo info(path);
  if (path.isEmpty() || !info.exists() || info.isDir()) return false;
  if (info.size() == 0) {
    ShowMessage(this, Txt(txt::kFileEmpty, QStringLiteral("The specified file is empty.")),
                MsgIcon::kWarning);
    return false;
  }
  QFile file(path);
  QByteArray bytes;
  if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
  if (!file.isOpen() || file.error() != QFileDevice::NoError || bytes.size() != info.size()) {
    ShowMessage(this, Txt(txt::kFileNotRead, QStringLiteral("The file could not be read.")),
                MsgIcon::kError);
    return false;
  }
  file.close();

  QApplication::setOverrideCursor(Qt::WaitCursor);
  QElapsedTimer timer;
  timer.start();
  {
    LoadingScope loading(loading_);
    txt_code_->setUpdatesEnabled(false);
    ClearUndoBuffer();
    DecodedScript decoded = DecodeScript(bytes);
    line_break_ = decoded.line_break;
    txt_code_->setPlainText(decoded.text);
    SyncText();
    GetCount();
    UpdateStack();
  }
  is_dirty_ = false;
  save_enabled_ = false;
  emit DirtyMarker(false);
  SetCaption(FileNameOf(path));
  const double seconds = (timer.elapsed() + 1) / 1000.0;
  emit StatusMessage(Txt(txt::kFileLoadedIn, QStringLiteral("File loaded in ")) +
                     QString::number(seconds, 'f', 3) +
                     Txt(txt::kSeconds, QStringLiteral(" seconds.")));
  txt_code_->setUpdatesEnabled(true);
  txt_code_->viewport()->update();
  ShowCaretStatus();
  QApplication::restoreOverrideCursor();
  emit StateChanged();
  emit FileLoaded(path);
  return true;
}

QString FrmIvrelIDE::AskSaveAsPath() {
  QFileDialog dialog(this);
  dialog.setObjectName(QStringLiteral("dlgSaveAs"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(
      {Txt(txt::kIvrelCodeFiles, QStringLiteral("Ivrel Code Files (*.ivc)")),
       Txt(txt::kIvrelHeaderFiles, QStringLiteral("Ivrel Header Files (*.ivh)")),
       Txt(txt::kIvrelTemplateFiles, QStringLiteral("Ivrel Template Files (*.ivt)"))});
  dialog.setDefaultSuffix(QStringLiteral("ivc"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString chosen = dialog.selectedFiles().front();
  if (!QFileInfo(QFileInfo(chosen).absolutePath()).isDir()) return {};
  return chosen;
}

bool FrmIvrelIDE::WriteTo(const QString& path, const QByteArray& bytes) {
  // Written beside the file and renamed over it: a failure leaves the old file.
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
    return true;
  ShowMessage(this, Txt(txt::kFileNotSaved, QStringLiteral("The file could not be saved.")),
              MsgIcon::kError);
  return false;
}

bool FrmIvrelIDE::Save(bool& same_file) {
  SyncText();
  QByteArray bytes;
  qsizetype bad = -1;
  if (!EncodeScript(text_, line_break_, &bytes, &bad)) {
    ShowMessage(
        this,
        Txt(txt::kTextNotStorable, QStringLiteral("The text holds characters that a script file "
                                                  "cannot store.\nNothing was written.")),
        MsgIcon::kError);
    QTextCursor cursor(txt_code_->document());
    cursor.setPosition(static_cast<int>(bad));
    cursor.setPosition(static_cast<int>(bad + 1), QTextCursor::KeepAnchor);
    txt_code_->setTextCursor(cursor);
    return false;
  }
  QString target;
  const QFileInfo current(LoadedFile());
  // Read-only by its attribute, even for a user (root) who could write it anyway.
  const bool read_only = current.exists() && (!current.isWritable() ||
                                              !(current.permissions() & QFileDevice::WriteOwner));
  if (same_file && !CurrentSlotIsRom() && !LoadedFile().isEmpty() && !read_only) {
    target = LoadedFile();
  } else {
    same_file = false;
    target = AskSaveAsPath();
    if (target.isEmpty()) {
      txt_code_->setFocus();
      return false;
    }
  }
  if (!WriteTo(target, bytes)) return false;
  if (!same_file) {
    emit SaveAsChosen(LoadedFile(), target);
    SetSlotPath(kScriptSlot, target);
    SetFileIndex(kScriptSlot);
    SetCaption(FileNameOf(target));
  }
  save_enabled_ = false;
  toolbar_save_enabled_ = false;
  emit StateChanged();
  return true;
}

bool FrmIvrelIDE::OfferToSave() {
  if (!is_dirty_) return true;
  const MsgAnswer answer = ShowMessage(
      this,
      Txt(txt::kSaveChanges, QStringLiteral("Do you want to save the changes made to the file?")),
      MsgIcon::kWarning, MsgButtons::kYesNoCancel);
  if (answer == MsgAnswer::kCancel) return false;
  if (answer != MsgAnswer::kYes) return true;
  bool same_file = false;
  if (!Save(same_file)) return false;
  SetDirty(false);
  return true;
}

void FrmIvrelIDE::NewTabTemplate() {
  const QString folder = TemplateFolder().isEmpty() ? ProgramFolder() : TemplateFolder();
  QFile file(folder + QStringLiteral("/new.ivt"));
  if (!file.exists() || !file.open(QIODevice::ReadOnly)) return;
  const DecodedScript decoded = DecodeScript(file.readAll());
  {
    LoadingScope loading(loading_);
    txt_code_->textCursor().insertText(decoded.text);
  }
  txt_code_->ensureCursorVisible();
  // The loading flag kept the change from the status; the lines are new.
  ShowCaretStatus();
}

void FrmIvrelIDE::ReplaceText(const QString& text) {
  {
    LoadingScope loading(loading_);
    ClearUndoBuffer();
    txt_code_->setPlainText(text);
    SyncText();
    UpdateStack();
  }
  is_dirty_ = false;
  save_enabled_ = false;
  emit DirtyMarker(false);
  toolbar_save_enabled_ = true;
  ShowCaretStatus();
  emit StateChanged();
}

void FrmIvrelIDE::OnFileDropped(const QString& path) {
  const QString kind = FileKind(path);
  if (IsScriptKind(kind)) {
    SetFileIndex(kScriptSlot);
    SetSlotPath(kScriptSlot, path);
    LoadFile();
    txt_code_->setFocus();
  } else if (IsRomKind(kind)) {
    SetFileIndex(kRomSlot);
    SetSlotPath(kRomSlot, path);
    txt_code_->setFocus();
  }
  emit CommandLineCleared();
}

void FrmIvrelIDE::ApplyFormat(const QColor& background, const QColor& foreground,
                              const QFont& font) {
  QPalette p = txt_code_->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(group, QPalette::Base, background);
    p.setColor(group, QPalette::Text, foreground);
  }
  txt_code_->setPalette(p);
  txt_code_->setFont(font);
  highlighter_->SetBackground(background);
}

}  // namespace korvex
