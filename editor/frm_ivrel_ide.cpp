/*
 * Ties a text box, a toolbar, a highlighter and a part-by-part text feeder to one ScriptDocument.
 * Edits go from the box through OnTextChanged to the model; undo and redo come back from it as
 * steps that ApplyStep writes into the box with the ignore flag on. LoadFile shows the first part
 * of a large text and leaves the rest to the feeder, so work that addresses positions in the text
 * calls FinishLoading first. GetCount refreshes the line and column handed to the model, which
 * makes the order of status refresh and model call matter.
 */
#include "editor/frm_ivrel_ide.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QToolBar>
#include <QVBoxLayout>

#include "editor/code_edit.h"
#include "editor/document_toolbar.h"
#include "editor/ivrel_highlighter.h"
#include "editor/quick_info_box.h"
#include "editor/text_feeder.h"
#include "ui_common/editor_font.h"
#include "ui_common/file_kind.h"
#include "ui_common/message_box.h"
#include "ui_common/settings.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

namespace {

// One value serves all documents and is built on first use. While it is empty, NewTabTemplate
// falls back to DataFolderPath().
QString& TemplateFolder() {
  static QString folder;
  return folder;
}

}  // namespace

void FrmIvrelIDE::SetTemplateFolder(const QString& folder) {
  TemplateFolder() = folder;
}

FrmIvrelIDE::FrmIvrelIDE(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmIvrelIDE"));
  // Closing the widget only hides it; whoever holds the document decides when it is deleted.
  setAttribute(Qt::WA_DeleteOnClose, false);
  model_ = new ScriptDocument(this);

  toolbar_ = new DocumentToolbar(this);
  txt_code_ = new CodeEdit(this);
  // The box shows and edits the model's text itself; it gets it before its
  // font, so the font reaches that text.
  QTextDocument* text = model_->TextDocument();
  // QPlainTextEdit works only with a document that has a QPlainTextDocumentLayout, so the layout
  // must be in place before setDocument.
  text->setDocumentLayout(new QPlainTextDocumentLayout(text));
  txt_code_->setDocument(text);
  txt_code_->setFont(EditorFont(QString::fromLatin1(kDefaultFontName), kDefaultFontPoints));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolbar_->Bar());
  layout->addWidget(txt_code_, 1);

  connect(txt_code_, &QPlainTextEdit::textChanged, this, &FrmIvrelIDE::OnTextChanged);
  // Coloured after the history has seen the change: formatting is no edit.
  highlighter_ = new IvrelHighlighter(txt_code_);
  pic_quick_info_ = new QuickInfoBox(this, txt_code_);
  feeder_ = new TextFeeder(txt_code_, model_, [this](qsizetype chars) { AppendLoaded(chars); });
  connect(feeder_, &TextFeeder::Finished, this, [this](qint64 ms) {
    ShowLoadTime(ms);
    ShowCaretStatus();
  });
  connect(txt_code_, &CodeEdit::CaretPlaced, this, [this] {
    ShowCaretStatus();
    TakeClickState();
  });
  connect(txt_code_, &CodeEdit::Activity, this, &FrmIvrelIDE::ShowCaretStatus);
  // Moving the mouse over the text takes the focus into it, but only in the active window and only
  // while none of the widgets watched by eventFilter has the focus.
  connect(txt_code_, &CodeEdit::MouseMovedOver, this, [this] {
    if (!window()->isActiveWindow()) return;
    ShowCaretStatus();
    if (!has_focus_) txt_code_->setFocus();
  });
  connect(txt_code_, &CodeEdit::FileDropped, this, &FrmIvrelIDE::OnFileDropped);
  // An emptied list reports -1, and an index the model already holds needs no second change.
  connect(cboFile(), &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0 && index != model_->FileIndex()) model_->SetFileIndex(index);
  });

  // The model speaks; the view shows.
  connect(model_, &ScriptDocument::SlotsChanged, this, &FrmIvrelIDE::ShowSlots);
  connect(model_, &ScriptDocument::RomBound, this, &FrmIvrelIDE::StatusMessage);
  connect(model_, &ScriptDocument::CaptionChanged, this, [this](const QString& caption) {
    setWindowTitle(caption);
    txt_code_->setAccessibleName(caption);  // the text box is named after its document
    emit CaptionChanged(caption);
  });
  connect(model_, &ScriptDocument::DirtyChanged, this, &FrmIvrelIDE::DirtyMarker);
  connect(model_, &ScriptDocument::StateChanged, this, &FrmIvrelIDE::StateChanged);
  connect(model_, &ScriptDocument::SaveAsChosen, this, &FrmIvrelIDE::SaveAsChosen);

  // eventFilter watches these three, so has_focus_ stands for the text, the file list and the
  // offset field together.
  for (QWidget* w : {static_cast<QWidget*>(txt_code_), static_cast<QWidget*>(cboFile()),
                     static_cast<QWidget*>(txtOffset())}) {
    w->installEventFilter(this);
  }
  // The model existed before SlotsChanged was connected, so the list is filled once by hand.
  ShowSlots();
}

FrmIvrelIDE::~FrmIvrelIDE() {
  // Nothing more goes into a box that is on its way out.
  feeder_->Cancel();
  // What shows the text goes before the model that holds it (the model, made
  // first, would otherwise go first).
  delete pic_quick_info_;
  delete txt_code_;
}

DocumentAccess FrmIvrelIDE::Access() const {
  return DocumentAccess(Model(), txt_code_);
}

QComboBox* FrmIvrelIDE::cboFile() const {
  return toolbar_->cboFile();
}

OffsetField* FrmIvrelIDE::txtOffset() const {
  return toolbar_->txtOffset();
}

bool FrmIvrelIDE::eventFilter(QObject* watched, QEvent* event) {
  // When the focus moves between two watched widgets, Qt sends FocusOut before FocusIn, so the
  // flag ends up true. The event is passed on in either case.
  if (event->type() == QEvent::FocusIn) has_focus_ = true;
  if (event->type() == QEvent::FocusOut) has_focus_ = false;
  return QWidget::eventFilter(watched, event);
}

void FrmIvrelIDE::ShowSlots() {
  QComboBox* list = cboFile();
  // Without the block, setCurrentIndex would run the currentIndexChanged handler. The slot
  // constants double as row numbers, so the list's rows must keep the same order as the slots.
  const QSignalBlocker block(list);
  for (int slot : {ScriptDocument::kScriptSlot, ScriptDocument::kRomSlot})
    list->setItemText(slot, model_->SlotPath(slot));
  list->setCurrentIndex(model_->FileIndex());
  QString tip = FileNameOf(model_->LoadedFile());
  if (model_->CurrentSlotIsRom() && !model_->RomDescription().isEmpty())
    tip += u'\n' + model_->RomDescription();
  list->setToolTip(tip);
}

// --- Text changes and history --------------------------------------------------

CaretPos FrmIvrelIDE::Caret() {
  // This is the position found by the last GetCount call, not the live cursor. A caller that needs
  // the present caret has to refresh the status first.
  return {actual_line_, actual_column_};
}

void FrmIvrelIDE::OnTextChanged() {
  // Text the model puts in itself (a file, a replacement) is no edit.
  if (!model_->TakeTextChange()) return;
  // This refresh comes before TextChanged because it updates what Caret() returns. During ignored
  // or loading changes it is skipped, and the model then gets the position from the last refresh.
  if (!model_->IgnoreChanges() && !ScriptDocument::Loading()) ShowCaretStatus();
  model_->TextChanged(Caret(), txt_code_->IsTyping());
}

void FrmIvrelIDE::UpdateStack() {
  model_->UpdateStack(Caret());
}

void FrmIvrelIDE::TakeClickState() {
  // Reached from CaretPlaced after ShowCaretStatus, so Caret() already gives the clicked position.
  model_->TakeClickState(Caret());
}

// Swaps delta.removed for delta.inserted at delta.position, then puts the caret where the step
// says. With position 10, "bar" removed and "x" inserted, characters 10 to 12 are selected and "x"
// takes their place.
void FrmIvrelIDE::ApplyStep(const UndoHistory::Step& step) {
  txt_code_->setUpdatesEnabled(false);
  // While the flag is on, OnTextChanged leaves the caret status alone; SetCaretPos reports it once
  // the step's caret is in place.
  model_->SetIgnoreChanges(true);
  QTextCursor cursor(txt_code_->document());
  cursor.setPosition(static_cast<int>(step.delta.position));
  cursor.setPosition(static_cast<int>(step.delta.position + step.delta.removed.size()),
                     QTextCursor::KeepAnchor);
  // insertText first deletes the selection. An empty `inserted` therefore only deletes, and an
  // empty `removed` selects nothing and only inserts.
  cursor.insertText(step.delta.inserted);
  SetCaretPos(step.caret.line, step.caret.column);
  model_->SetIgnoreChanges(false);
  txt_code_->setUpdatesEnabled(true);
}

void FrmIvrelIDE::Undo() {
  pic_quick_info_->HideBox();
  // Step positions count through the whole text, so waiting lines must be in the box before a step
  // is applied. With no step to take, nothing else happens.
  FinishLoading();
  if (const auto step = model_->Undo()) ApplyStep(*step);
}

void FrmIvrelIDE::Redo() {
  FinishLoading();
  if (const auto step = model_->Redo()) ApplyStep(*step);
}

// --- Caret status -------------------------------------------------------------

QString FrmIvrelIDE::GetCount() {
  const QTextCursor cursor = txt_code_->textCursor();
  // The start of the selection is reported, whichever end the caret is on. Position 25 in a block
  // that starts at 20 gives column 6, since both numbers count from 1.
  const QTextBlock block = txt_code_->document()->findBlock(cursor.selectionStart());
  actual_line_ = block.blockNumber() + 1;
  actual_column_ = cursor.selectionStart() - block.position() + 1;
  qsizetype selected = cursor.selectionEnd() - cursor.selectionStart();
  // Selecting "ab", a line break and "c" is 4 characters in the box but 5 in a CR LF file.
  if (selected > 0 && model_->FileLineBreak() == LineBreak::kCrLf) {
    // A line break is two characters of the file.
    selected += cursor.selectedText().count(QChar(kBlockSeparator));
  }
  return CaretStatusText(actual_line_, txt_code_->document()->blockCount(), actual_column_,
                         selected);
}

void FrmIvrelIDE::ShowCaretStatus() {
  emit CaretStatus(GetCount());
}

void FrmIvrelIDE::SetCaretPos(int line, int column) {
  FinishLoading();
  QTextDocument* doc = txt_code_->document();
  // A line below 1 means the first line, and one past the end means the last.
  QTextBlock block = doc->findBlockByNumber(std::max(line, 1) - 1);
  if (!block.isValid()) block = doc->lastBlock();
  // A block's length includes its separator: "abc" has length 4, so offsets run from 0 to 3 and
  // column 9 lands after the "c".
  const int offset = std::clamp(column - 1, 0, block.length() - 1);
  QTextCursor cursor(block);
  cursor.setPosition(block.position() + offset);
  txt_code_->setTextCursor(cursor);
  txt_code_->ensureCursorVisible();
  ShowCaretStatus();
}

// --- Files --------------------------------------------------------------------

bool FrmIvrelIDE::LoadFile() {
  // Each failure returns before the box or the model's text is touched, so the old text stays. A
  // missing file is the one failure without a message.
  const QString path = model_->LoadedFile();
  const ScriptDocument::LoadResult read = ScriptDocument::ReadScriptFile(path);
  switch (read.status) {
    case ScriptDocument::LoadStatus::kMissing:
      return false;
    case ScriptDocument::LoadStatus::kEmpty:
      ShowMessage(this, Txt(txt::kFileEmpty), MsgIcon::kWarning);
      return false;
    case ScriptDocument::LoadStatus::kUnreadable:
      ShowMessage(this, Txt(txt::kFileNotRead), MsgIcon::kError);
      return false;
    case ScriptDocument::LoadStatus::kLoaded:
      break;
  }

  QApplication::setOverrideCursor(Qt::WaitCursor);
  QElapsedTimer timer;
  timer.start();
  // An earlier load may still be feeding lines; it has to stop before the model takes in the new
  // text.
  feeder_->Cancel();
  // A large file shows its first lines at once; the rest follows between
  // events (the model has it all now).
  txt_code_->setUpdatesEnabled(false);
  model_->TakeLoaded(path, read.script, TextFeeder::FirstPart(read.script.text));
  CaretToStart();
  // When part of the text was held back, the running timer goes to the feeder and its Finished
  // signal reports the time. Otherwise the load is already over and is reported here.
  if (feeder_->Active()) {
    feeder_->Start(timer);
  } else {
    ShowLoadTime(timer.elapsed());
  }
  txt_code_->setUpdatesEnabled(true);
  txt_code_->viewport()->update();
  ShowCaretStatus();
  QApplication::restoreOverrideCursor();
  // Sent even while the feeder still has lines to add, so a receiver must not take it as the end
  // of loading.
  emit FileLoaded(path);
  return true;
}

bool FrmIvrelIDE::TextStillLoading() const {
  return feeder_->Active();
}

void FrmIvrelIDE::FinishLoading() {
  feeder_->Finish();
}

void FrmIvrelIDE::AppendLoaded(qsizetype chars) {
  QTextCursor end(txt_code_->document());
  end.movePosition(QTextCursor::End);
  // A caret at the end stays where the user put it, not after the new lines.
  const QTextCursor caret = txt_code_->textCursor();
  const int caret_at = caret.position();
  const bool caret_at_end = !caret.hasSelection() && caret_at == end.position();
  model_->PlaceWaiting(chars);
  if (caret_at_end) {
    QTextCursor back = txt_code_->textCursor();
    back.setPosition(caret_at);
    // The box's signals are held so that putting the caret back isn't reported as a move or a
    // change of selection.
    const QSignalBlocker quiet(txt_code_);
    txt_code_->setTextCursor(back);
  }
  ShowCaretStatus();
}

void FrmIvrelIDE::ShowLoadTime(qint64 ms) {
  // The added millisecond keeps a very fast load from showing zero: 0 ms gives 0.001 seconds and
  // 249 ms gives 0.25.
  emit StatusMessage(TimedStatus(txt::kFileLoadedIn, (ms + 1) / 1000.0));
}

QString FrmIvrelIDE::AskSaveAsPath() {
  QFileDialog dialog(this);
  dialog.setObjectName(QStringLiteral("dlgSaveAs"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(
      {Txt(txt::kIvrelCodeFiles), Txt(txt::kIvrelHeaderFiles), Txt(txt::kIvrelTemplateFiles)});
  dialog.setDefaultSuffix(QStringLiteral("ivc"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString chosen = dialog.selectedFiles().front();
  // A name in a folder that doesn't exist counts as no choice, so Save returns false without a
  // message, just as after Cancel.
  if (!QFileInfo(QFileInfo(chosen).absolutePath()).isDir()) return {};
  return chosen;
}

bool FrmIvrelIDE::Save(bool same_file) {
  // An empty target covers both a Save As and a document whose model names no file for a direct
  // save; both lead to the dialog.
  QString target = same_file ? model_->DirectSaveTarget() : QString();
  if (target.isEmpty()) {
    target = AskSaveAsPath();
    if (target.isEmpty()) {
      txt_code_->setFocus();
      return false;
    }
  }
  const ScriptDocument::SaveResult result = model_->SaveTo(target);
  switch (result.status) {
    case ScriptDocument::SaveStatus::kWritten:
      return true;
    case ScriptDocument::SaveStatus::kFailed:
      ShowMessage(this, Txt(txt::kFileNotSaved), MsgIcon::kError);
      return false;
    case ScriptDocument::SaveStatus::kUnstorable: {
      ShowMessage(this, Txt(txt::kTextNotStorable), MsgIcon::kError);
      QTextCursor cursor(txt_code_->document());
      // Selects the single character at bad_index, to show the user where the save stopped.
      cursor.setPosition(static_cast<int>(result.bad_index));
      cursor.setPosition(static_cast<int>(result.bad_index + 1), QTextCursor::KeepAnchor);
      txt_code_->setTextCursor(cursor);
      return false;
    }
  }
  return false;
}

bool FrmIvrelIDE::OfferToSave() {
  if (!model_->IsDirty()) return true;
  const MsgAnswer answer =
      ShowMessage(this, Txt(txt::kSaveChanges), MsgIcon::kWarning, MsgButtons::kYesNoCancel);
  if (answer == MsgAnswer::kCancel) return false;
  // After No the document is left dirty; the caller goes on and replaces or drops it.
  if (answer != MsgAnswer::kYes) return true;
  return Save(false);
}

void FrmIvrelIDE::NewTabTemplate() {
  const QString folder = TemplateFolder().isEmpty() ? DataFolderPath() : TemplateFolder();
  QFile file(folder + QStringLiteral("/new.ivt"));
  // Without a readable template the new document simply stays as it is, with no message.
  if (!file.exists() || !file.open(QIODevice::ReadOnly)) return;
  const DecodedScript decoded = DecodeScript(file.readAll());
  {
    // The braces end the scope right after the insertion, so the status call below runs with the
    // flag already off.
    ScriptDocument::LoadingScope loading;
    txt_code_->textCursor().insertText(decoded.text);
  }
  txt_code_->ensureCursorVisible();
  // The loading flag kept the change from the status; the lines are new.
  ShowCaretStatus();
}

void FrmIvrelIDE::ReplaceText(const QString& text) {
  feeder_->Cancel();
  model_->TakeReplacement(text);
  CaretToStart();
  ShowCaretStatus();
}

void FrmIvrelIDE::CaretToStart() {
  // A new cursor stands at position 0 with no selection, so this also drops whatever was selected.
  txt_code_->setTextCursor(QTextCursor(txt_code_->document()));
  txt_code_->ensureCursorVisible();
}

void FrmIvrelIDE::OnFileDropped(const QString& path) {
  // A negative slot leaves the document alone, though CommandLineCleared still goes out. A script
  // is read at once; for the other slot only the path is stored.
  const int slot = SlotForDroppedFile(path);
  if (slot >= 0) {
    model_->SetFileIndex(slot);
    model_->SetSlotPath(slot, path);
    if (slot == ScriptDocument::kScriptSlot) LoadFile();
    txt_code_->setFocus();
  }
  emit CommandLineCleared();
}

void FrmIvrelIDE::ApplyFormat(const QColor& background, const QColor& foreground,
                              const QFont& font) {
  QPalette p = txt_code_->palette();
  // Setting both groups keeps the chosen colours when the window loses the focus.
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(group, QPalette::Base, background);
    p.setColor(group, QPalette::Text, foreground);
  }
  txt_code_->setPalette(p);
  txt_code_->setFont(font);
  highlighter_->SetBackground(background);
}

}  // namespace korvex
