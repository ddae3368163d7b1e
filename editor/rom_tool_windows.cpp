/*
 * Creates the tool windows around the active document's ROM and keeps them in step with it. Each
 * Ensure method makes its window at first use and returns the same one afterwards.
 * DocumentActivated, DocumentCompiled and the Resizer's signal pass changes on to windows that are
 * on screen. CaretMoved works apart from them: it looks up which map events point to the script on
 * the caret's line and names them in the status bar.
 */
#include "editor/rom_tool_windows.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QTextBlock>

#include "editor/code_edit.h"
#include "editor/document_commands.h"
#include "editor/frm_ivrel_ide.h"
#include "editor/frm_main.h"
#include "editor/status_panels.h"
#include "tools/map_events/map_events_model.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

RomToolWindows::RomToolWindows(FrmMain* main) : QObject(main), main_(main) {}

namespace {

// Without an active document the answer is an empty string, so callers need no null check of their
// own.
QString ActiveFileOf(const FrmMain* main) {
  const FrmIvrelIDE* doc = main->ActiveDocument();
  return doc ? doc->Model()->LoadedFile() : QString();
}

}  // namespace

QString RomToolWindows::ActiveFile() const {
  return ActiveFileOf(main_);
}

FrmHexViewer* RomToolWindows::EnsureHexViewer() {
  if (!hex_viewer_) {
    hex_viewer_ = new FrmHexViewer(
        main_->SettingsFile().Path(), [this] { return ActiveFile(); }, main_);
  }
  return hex_viewer_;
}

FrmRomResizer* RomToolWindows::EnsureRomResizer() {
  if (!rom_resizer_) {
    rom_resizer_ = new FrmRomResizer([main = main_] { return ActiveFileOf(main); }, main_);
    // The document's offset box limit, Decompile Options and the Hex Viewer
    // follow the new length.
    connect(rom_resizer_, &FrmRomResizer::Resized, this, [this] {
      if (FrmIvrelIDE* doc = main_->ActiveDocument()) main_->DocCommands()->RomResized(doc);
      // A viewer that was never made or is hidden is left alone; the resize is no reason to create
      // it.
      if (hex_viewer_ && hex_viewer_->isVisible()) hex_viewer_->DocumentActivated(ActiveFile());
    });
  }
  return rom_resizer_;
}

FrmBatchCompiler* RomToolWindows::EnsureBatchCompiler() {
  if (!batch_compiler_) {
    DocumentCommandHost* commands = main_->DocCommands();
    BatchCompilerHost host;
    host.settings_path = main_->SettingsFile().Path();
    host.program_folder = commands->ProgramFolderPath();
    // This is a pointer into the command host, not a copy, so the state has to live as long as the
    // window uses it.
    host.state = &commands->CompilerStateRef();
    // The log and output functions ask the command host at each call, whereas the two paths above
    // are read once, when the window is made.
    host.log_shown = [commands] { return commands->LogShown(); };
    host.set_log_shown = [commands](bool shown) { commands->SetLogShown(shown); };
    host.output = [commands] { return commands->CompilerOutput(); };
    batch_compiler_ = new FrmBatchCompiler(std::move(host), main_);
    connect(batch_compiler_, &FrmBatchCompiler::StatusMessage, main_->Status(),
            &StatusPanels::ShowMessage);
    connect(batch_compiler_, &FrmBatchCompiler::CompileFailed, main_->Status(),
            &StatusPanels::ShowWelcome);
  }
  return batch_compiler_;
}

void RomToolWindows::ShowBatchCompiler() {
  FrmBatchCompiler* batch = EnsureBatchCompiler();
  batch->Open();
  // DocumentActivated skips this window while it is hidden, so each opening tells it the active
  // file. No ROM is required here.
  batch->DocumentActivated(ActiveFile());
}

FrmMapEvents* RomToolWindows::EnsureMapEvents() {
  if (!map_events_) {
    map_events_ = new FrmMapEvents(main_);
    // Labels from compiles made before the window existed were kept, and are handed over now.
    map_events_->SetLabels(compiled_labels_);
    connect(map_events_, &FrmMapEvents::DecompileRequested, this, &RomToolWindows::DecompileEvent);
  }
  return map_events_;
}

void RomToolWindows::ShowMapEvents() {
  const FrmIvrelIDE* doc = main_->ActiveDocument();
  if (!doc || !doc->Model()->CurrentSlotIsRom()) return;
  FrmMapEvents* window = EnsureMapEvents();
  // TellMapEvents uses map_events_ without a check, so EnsureMapEvents has to come first. Telling
  // the window before show() lets it appear with the active ROM already set.
  TellMapEvents();
  window->show();
  window->raise();
  window->activateWindow();
}

// The window lists the active document's ROM and marks its "#org" offsets.
void RomToolWindows::TellMapEvents() {
  const FrmIvrelIDE* doc = main_->ActiveDocument();
  const bool rom = doc && doc->Model()->CurrentSlotIsRom();
  // The editor's text breaks its lines with paragraph separators.
  QString text = doc ? doc->Model()->Text() : QString();
  text.replace(QChar::ParagraphSeparator, u'\n');
  // Without a ROM slot the file name passed on is empty, while the offsets are still gathered from
  // the text.
  map_events_->DocumentActivated(rom ? doc->Model()->LoadedFile() : QString(),
                                 OrgOffsetsOf(text.toStdString()));
}

void RomToolWindows::DocumentCompiled(const std::vector<DynamicLabel>& labels) {
  // Only the latest compile counts. If a label name occurs twice, the later offset replaces the
  // earlier one.
  compiled_labels_.clear();
  for (const DynamicLabel& label : labels)
    compiled_labels_[QString::fromStdString(label.label)] = label.offset;
  // A hidden window gets the labels too, because ShowMapEvents does not pass them to a window that
  // already exists.
  if (map_events_) map_events_->SetLabels(compiled_labels_);
  if (!map_events_ || !map_events_->isVisible()) return;
  map_events_->Reload();
  TellMapEvents();
}

// As Enter in the offset box: the same checks and the same question about
// unsaved edits.
void RomToolWindows::DecompileEvent(std::uint32_t offset) {
  FrmIvrelIDE* doc = main_->ActiveDocument();
  if (!doc || !doc->Model()->CurrentSlotIsRom()) return;
  // Offset 0x1A2B is written as "001A2B"; a number of more than six digits keeps them all.
  doc->txtOffset()->setText(QString::number(offset, 16).toUpper().rightJustified(6, u'0'));
  // The call takes the document but no offset, so the offset box must be filled before it.
  main_->DocCommands()->DecompileAtOffset(doc);
  TellMapEvents();
}

void RomToolWindows::ShowHexViewer() {
  const FrmIvrelIDE* doc = main_->ActiveDocument();
  if (!doc || !doc->Model()->CurrentSlotIsRom()) return;
  EnsureHexViewer()->Open(doc->txtOffset()->text());
}

void RomToolWindows::ShowHexViewerAt(std::uint32_t offset) {
  // Unlike ShowHexViewer this does not ask whether the active document holds a ROM; the offset
  // comes from the caller, not from the offset box.
  EnsureHexViewer()->OpenAt(offset);
}

void RomToolWindows::ShowRomResizer() {
  const FrmIvrelIDE* doc = main_->ActiveDocument();
  if (!doc || !doc->Model()->CurrentSlotIsRom()) return;
  EnsureRomResizer()->Open();
}

void RomToolWindows::CaretMoved() {
  const FrmIvrelIDE* doc = main_->ActiveDocument();
  // This runs at every move of the caret, so the cheap tests come first and the file is looked at
  // only when the line holds an "#org" offset.
  if (!doc || !doc->Model()->CurrentSlotIsRom() || doc->Model()->LoadedFile().isEmpty()) return;
  const std::set<std::uint32_t> offsets =
      OrgOffsetsOf(doc->txtCode()->textCursor().block().text().toStdString());
  if (offsets.empty()) return;
  // Read once per file state, not per keystroke.
  const QFileInfo info(doc->Model()->LoadedFile());
  // Path, time and size together stand for one state of the file: another ROM, or the same one
  // with a new time or length, is loaded anew.
  if (cached_tables_.RomPath() != doc->Model()->LoadedFile() ||
      cached_time_ != info.lastModified() || cached_size_ != info.size()) {
    cached_tables_.Load(doc->Model()->LoadedFile());
    cached_time_ = info.lastModified();
    cached_size_ = info.size();
  }
  if (!cached_tables_.Tables()) return;
  QStringList users;
  for (const maps::MapEntry& map : cached_tables_.Tables()->maps) {
    for (const maps::MapEvent& event : map.events) {
      // An event without a script has no offset to compare. If the line holds several offsets, a
      // match with one of them is enough.
      if (event.script && offsets.count(*event.script))
        users << MapEventsModel::EventLabel(map, event);
    }
  }
  // Without a match no message is sent, so the caret's move does not replace the status text with
  // an empty list.
  if (!users.isEmpty())
    main_->Status()->ShowMessage(Txt(txt::kPointedToBy) + u' ' + users.join(QStringLiteral("; ")));
}

void RomToolWindows::DocumentActivated() {
  // A document can be activated many times; UniqueConnection keeps one caret move from calling
  // CaretMoved more than once. It works with member function pointers but not with a lambda.
  if (FrmIvrelIDE* doc = main_->ActiveDocument())
    connect(doc->txtCode(), &QPlainTextEdit::cursorPositionChanged, this,
            &RomToolWindows::CaretMoved, Qt::UniqueConnection);
  // Both are told: a Resizer left enabled for a script document would offer
  // buttons that cannot act.
  const QString file = ActiveFile();
  if (hex_viewer_ && hex_viewer_->isVisible()) hex_viewer_->DocumentActivated(file);
  if (rom_resizer_ && rom_resizer_->isVisible()) rom_resizer_->DocumentActivated(file);
  if (batch_compiler_ && batch_compiler_->isVisible()) batch_compiler_->DocumentActivated(file);
  if (map_events_ && map_events_->isVisible()) TellMapEvents();
}

}  // namespace korvex
