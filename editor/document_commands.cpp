#include "editor/document_commands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSaveFile>
#include <QTextBlock>
#include <QUrl>

#include "core/error_numbers.h"
#include "core/hex_view.h"
#include "decompiler/pret_export.h"
#include "editor/code_edit.h"
#include "editor/document_toolbar.h"
#include "editor/frm_ivrel_ide.h"
#include "editor/label_jump.h"
#include "editor/live_checker.h"
#include "editor/menu_names.h"
#include "editor/open_dialog.h"
#include "tools/command_help/frm_help.h"
#include "tools/compiler_output/frm_compiler_output.h"
#include "tools/decompile_options/decompile_options_model.h"
#include "tools/decompile_options/frm_decompile_options.h"
#include "ui_common/file_kind.h"
#include "ui_common/ini_file.h"
#include "ui_common/message_box.h"
#include "ui_common/offset_field.h"
#include "ui_common/settings.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

namespace {

// Shows the wait cursor for one scope, whichever way it is left.
class WaitCursor {
 public:
  // Qt stacks override cursors, so each one set needs one restore. The users of this class close
  // its scope before they show a message, which gives the box the normal cursor.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

qint64 FileSize(const QString& path) {
  // An empty path, a missing file or a folder gives 0.
  const QFileInfo info(path);
  return info.isFile() ? info.size() : 0;
}

DocumentCommands* CommandsOf(FrmIvrelIDE* doc) {
  // The DocumentCommands constructor makes the document its QObject parent, so the object is found
  // among the direct children and needs no separate map. A document that was not attached gives
  // null, which callers must check.
  return doc ? doc->findChild<DocumentCommands*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool IsCtrlOnly(Qt::KeyboardModifiers m) {
  // The keypad flag is masked out so that keypad keys count too. The comparison is exact: Ctrl
  // with Shift or Alt also held does not pass. The two tests below work the same way.
  return (m & ~Qt::KeypadModifier) == Qt::ControlModifier;
}
bool IsCtrlShift(Qt::KeyboardModifiers m) {
  return (m & ~Qt::KeypadModifier) == (Qt::ControlModifier | Qt::ShiftModifier);
}
bool IsCtrlAlt(Qt::KeyboardModifiers m) {
  return (m & ~Qt::KeypadModifier) == (Qt::ControlModifier | Qt::AltModifier);
}

// The letters and keys of the Ctrl+Shift commands.
bool IsCtrlShiftCommand(int key) {
  // Keep this list in step with RunCtrlShiftCommand. A key missing here is not recognised on
  // release, so its case there would not be reached; a key listed here without a case there is
  // swallowed and does nothing.
  switch (key) {
    case Qt::Key_A:
    case Qt::Key_B:
    case Qt::Key_C:
    case Qt::Key_D:
    case Qt::Key_F:
    case Qt::Key_G:
    case Qt::Key_H:
    case Qt::Key_L:
    case Qt::Key_O:
    case Qt::Key_R:
    case Qt::Key_S:
    case Qt::Key_X:
    case Qt::Key_Equal:
    case Qt::Key_Plus:
      return true;
    default:
      return false;
  }
}

// Ctrl with these letters gives no character and no editing of its own.
bool IsSilencedCtrlLetter(int key) {
  // C, V, X and Z are left out so that copy, paste, cut and undo still reach the control. M and S
  // are left out because FilterCharacter gives them actions of their own.
  switch (key) {
    case Qt::Key_A:
    case Qt::Key_B:
    case Qt::Key_D:
    case Qt::Key_F:
    case Qt::Key_G:
    case Qt::Key_H:
    case Qt::Key_I:
    case Qt::Key_J:
    case Qt::Key_K:
    case Qt::Key_L:
    case Qt::Key_N:
    case Qt::Key_O:
    case Qt::Key_P:
    case Qt::Key_R:
    case Qt::Key_W:
    case Qt::Key_Y:
      return true;
    default:
      return false;
  }
}

// The PC keyboard scan code of a key, -1 where the platform does not tell.
int PcScanCode(const QKeyEvent* key) {
  // The result is compared with the codes in ZoomKey. On X11, for example, keycode 20 becomes 12,
  // which is 0x0C.
  const quint32 native = key->nativeScanCode();
  if (native == 0) return -1;
#ifdef Q_OS_WIN
  // Bits above the low byte mark extended keys; 0x135 becomes 0x35.
  return static_cast<int>(native & 0xFF);
#else
  // X keycodes are the scan codes of the main block plus 8.
  return QGuiApplication::platformName() == QLatin1String("xcb") ? static_cast<int>(native) - 8
                                                                 : -1;
#endif
}

}  // namespace

// --- The host ---------------------------------------------------------------------

DocumentCommandHost::DocumentCommandHost(QMainWindow* main, Settings& settings,
                                         IniFile& settings_file)
    : QObject(main), main_(main), settings_(settings), settings_file_(settings_file) {
  settings_.decompile = ReadDecompileOptions(settings_file_);
}

DocumentCommandHost::~DocumentCommandHost() = default;

void DocumentCommandHost::Attach(FrmIvrelIDE* doc) {
  // Entries of documents that are gone read as null and are dropped before the list grows.
  // RefreshAll does the same before it walks the list.
  docs_.removeAll(nullptr);
  docs_.append(doc);
  // Not leaked: the document is its parent and deletes it.
  new DocumentCommands(doc, this);
}

QAction* DocumentCommandHost::MainAction(const char* name) const {
  return action_lookup_ ? action_lookup_(name) : nullptr;
}

QString DocumentCommandHost::ProgramFolderPath() const {
  return program_folder_.isEmpty() ? DataFolderPath() : program_folder_;
}

bool DocumentCommandHost::LogShown() const {
  return !settings_.no_log;
}

void DocumentCommandHost::SetLogShown(bool shown) {
  // The setting is stored the other way round. The switch is shared by all documents, so their
  // toolbars are all brought up to date.
  settings_.no_log = !shown;
  RefreshAll();
}

void DocumentCommandHost::SetLevelScript(bool on) {
  level_script_ = on;
  RefreshAll();
}

const DecompileOptions& DocumentCommandHost::Options() const {
  return settings_.decompile;
}

void DocumentCommandHost::SetOptions(const DecompileOptions& options) {
  settings_.decompile = options;
}

void DocumentCommandHost::ToggleRefactoring() {
  korvex::ToggleRefactoring(settings_file_, settings_.decompile);
}

void DocumentCommandHost::ShowDecompileOptions(FrmIvrelIDE* doc) {
  // 0 stands for no ROM: no document, the script slot, or a file that cannot be found.
  const qint64 rom_size =
      doc && doc->Model()->CurrentSlotIsRom() ? FileSize(doc->Model()->LoadedFile()) : 0;
  // The dialog is made once and then reused, so a later call only passes the ROM size of the
  // document that asks. Its choices come back through Applied and replace the shared options in
  // memory.
  if (!options_dialog_) {
    options_dialog_ = new FrmDecompileOptions(settings_file_.Path(), rom_size, main_);
    connect(options_dialog_, &FrmDecompileOptions::Applied, this,
            [this](const DecompileOptions& options) { settings_.decompile = options; });
  } else {
    options_dialog_->SetRomSize(rom_size);
  }
  options_dialog_->show();
  options_dialog_->raise();
  options_dialog_->activateWindow();
}

void DocumentCommandHost::RomResized(FrmIvrelIDE* doc) {
  // Refresh reads the file size again for the offset box; the options dialog, if there is one,
  // needs the new size separately.
  Refresh(doc);
  if (options_dialog_ && doc->Model()->CurrentSlotIsRom())
    options_dialog_->SetRomSize(FileSize(doc->Model()->LoadedFile()));
}

FrmCompilerOutput* DocumentCommandHost::CompilerOutput() {
  if (!output_) output_ = new FrmCompilerOutput(main_);
  return output_;
}

FrmHelp* DocumentCommandHost::CommandHelp() {
  if (!help_) help_ = new FrmHelp(main_);
  return help_;
}

void DocumentCommandHost::ShowCommandHelp(const DocumentAccess& doc) {
  CommandHelp()->OpenForLine(doc.CaretLineText());
}

void DocumentCommandHost::RefreshAll() {
  docs_.removeAll(nullptr);
  for (FrmIvrelIDE* doc : docs_) Refresh(doc);
}

void DocumentCommandHost::Refresh(FrmIvrelIDE* doc) {
  if (DocumentCommands* c = CommandsOf(doc)) c->Refresh();
}

bool DocumentCommandHost::Compile(FrmIvrelIDE* doc, bool debug) {
  // A debug run needs only text, while a real compile also needs the ROM slot to be the current
  // one. The menus apply the same conditions, but the toolbar and keys come through here as well.
  if (doc->Model()->IsEmpty() || (!debug && !doc->Model()->CurrentSlotIsRom())) return false;
  const std::optional<CompileRequest> made =
      doc->Model()->MakeCompileRequest(debug, LogShown(), ProgramFolderPath());
  // Without a request the compiler has not run, so nothing was compiled at this point.
  if (!made) {
    ShowMessage(main_, Txt(txt::kTextNotStorable), MsgIcon::kError);
    return false;
  }
  const CompileRequest& request = *made;

  CompileResult result;
  {
    WaitCursor wait;
    result = korvex::Compile(request, compiler_state_);
  }
  // A save a crash had interrupted was finished or set aside on opening the ROM.
  if (!result.rom_notice.empty())
    ShowMessage(main_, QString::fromStdString(result.rom_notice), MsgIcon::kInformation);
  if (!result.success) {
    ShowMessage(main_, FromCp1252(result.message), MsgIcon::kWarning);
    // A failing line of 0 means the error belongs to no line, and the caret stays where it is.
    if (result.failing_line > 0) doc->SetCaretPos(result.failing_line, 1);
    emit CompileFailed();
    return false;
  }
  emit doc->StatusMessage(TimedStatus(txt::kScriptCompiledIn, result.elapsed_seconds));
  // Listeners hear of real compiles only; a debug run ends with the status message and perhaps the
  // output window.
  if (!debug) emit Compiled(doc, result.labels);
  CompilerOutputModel::CompileContext context;
  context.debug = debug;
  context.log_enabled = request.log_enabled;
  // Even with the log off, the window opens when the result carries text for the clipboard.
  if (request.log_enabled || !result.clipboard_text.empty()) {
    CompilerOutput()->ShowCompileResult(result, context);
  }
  return true;
}

bool DocumentCommandHost::Decompile(FrmIvrelIDE* doc) {
  const QString offset = doc->txtOffset()->text();
  const QString rom = doc->Model()->LoadedFile();
  // The box holds hexadecimal digits only; the toolbar, Enter and Ctrl+Shift+D
  // ask for a usable offset, the command line takes any.
  if (rom.isEmpty() || offset.isEmpty()) return false;
  const DecompileRequest request = doc->Model()->MakeDecompileRequest(
      offset, settings_.decompile, level_script_, ProgramFolderPath());
  // An offset past the end of the file has nothing to read: say so rather
  // than fill the document with a script of nothing.
  const QFileInfo info(rom);
  if (info.isFile() && request.offset >= static_cast<quint64>(info.size())) {
    ShowMessage(main_,
                QString::fromStdString(ErrorText(kErrOutsideRom, ErrorDescription(kErrOutsideRom),
                                                 0, Txt(txt::kError).toStdString())),
                MsgIcon::kWarning);
    return false;
  }
  // The decompiled text replaces the document's with a fresh history: unsaved
  // edits would be gone for good.
  if (!doc->OfferToSave()) return false;
  DecompileResult result;
  {
    WaitCursor wait;
    result = DecompileFile(LocalPath(rom), request, decompiler_state_);
  }
  if (result.level_script_released) SetLevelScript(false);
  if (result.status == DecompileResult::Status::kFailed) {
    ShowMessage(main_, QString::fromStdString(result.message), MsgIcon::kWarning);
    return false;
  }
  // A result may be neither failed nor ok; that case ends without a message and leaves the text
  // alone.
  if (!result.ok()) return false;
  QString text = QString::fromStdString(result.text);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  doc->ReplaceText(text);
  emit doc->StatusMessage(TimedStatus(txt::kScriptDecompiledIn, result.seconds));
  Refresh(doc);
  return true;
}

bool DocumentCommandHost::ExportPretScript(FrmIvrelIDE* doc) {
  const QString offset = doc ? doc->txtOffset()->text() : QString();
  if (!doc || !doc->Model()->CurrentSlotIsRom() || doc->Model()->LoadedFile().isEmpty() ||
      !OffsetUsable(offset)) {
    ShowMessage(main_, Txt(txt::kExportNeedsRomAndOffset), MsgIcon::kInformation);
    return false;
  }
  // Only the offset is taken from this request, so the options and the level script flag passed
  // here do not affect the export.
  const std::uint32_t at =
      doc->Model()->MakeDecompileRequest(offset, Options(), false, ProgramFolderPath()).offset;
  QFileDialog dialog(main_);
  dialog.setObjectName(QStringLiteral("dlgExportPret"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(Txt(txt::kAssemblyFiles));
  dialog.setDefaultSuffix(QStringLiteral("inc"));
  // The suggested name is the label the exporter gives a script block at this offset.
  dialog.selectFile(QString::fromStdString(PretLabel(PretBlock::kScript, at)) +
                    QStringLiteral(".inc"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  const QString target = dialog.selectedFiles().front();

  PretExportResult result;
  {
    WaitCursor wait;
    result = ExportPretFile(LocalPath(doc->Model()->LoadedFile()), at);
  }
  if (!result.ok) {
    ShowMessage(main_, QString::fromStdString(result.message), MsgIcon::kWarning);
    return false;
  }
  // Written whole or not at all.
  QSaveFile file(target);
  // QSaveFile writes to a temporary file that replaces the target on commit. If opening, writing
  // all the bytes or committing fails, the function leaves without a commit and an existing target
  // keeps its contents.
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(result.text.data(), static_cast<qint64>(result.text.size())) !=
          static_cast<qint64>(result.text.size()) ||
      !file.commit()) {
    ShowMessage(main_, Txt(txt::kFileNotSaved), MsgIcon::kError);
    return false;
  }
  return true;
}

void DocumentCommandHost::DecompileAtOffset(FrmIvrelIDE* doc) {
  if (doc && !doc->Model()->LoadedFile().isEmpty() && OffsetUsable(doc->txtOffset()->text()))
    Decompile(doc);
}

void DocumentCommandHost::Browse(FrmIvrelIDE* doc) {
  const std::optional<OpenChoice> choice = AskOpenFile(main_, QStringLiteral("dlgBrowse"));
  if (!choice) {
    doc->txtCode()->setFocus();
    return;
  }
  const QString& path = choice->path;
  if (choice->script) {
    doc->Model()->SetFileIndex(ScriptDocument::kScriptSlot);
    doc->Model()->SetSlotPath(ScriptDocument::kScriptSlot, path);
    doc->LoadFile();
  } else if (choice->rom) {
    doc->Model()->SetFileIndex(ScriptDocument::kRomSlot);
    doc->Model()->SetSlotPath(ScriptDocument::kRomSlot, path);
    MakeOwnerWritable(path);
  }
  Refresh(doc);
  emit DocumentChanged(doc);
}

void DocumentCommandHost::SaveCommand(FrmIvrelIDE* doc) {
  // Saving in place is for scripts only. When the loaded file is of another kind, such as a ROM,
  // the text goes through Save As, so it is not written over the ROM.
  if (!IsScriptKind(FileKind(doc->Model()->LoadedFile()))) {
    SaveAsCommand(doc);
    return;
  }
  doc->Save(true);
  Refresh(doc);
  emit DocumentChanged(doc);
}

void DocumentCommandHost::SaveAsCommand(FrmIvrelIDE* doc) {
  doc->Save(false);
  Refresh(doc);
  emit DocumentChanged(doc);
}

void DocumentCommandHost::RunInEmulator(FrmIvrelIDE* doc) {
  if (!doc->Model()->CurrentSlotIsRom() || doc->Model()->LoadedFile().isEmpty()) return;
  // The emulator's window must be able to come over ours.
  if (main_->windowFlags() & Qt::WindowStaysOnTopHint) {
    // Changing a window flag hides the window in Qt, hence the show() after it. The document's
    // commands are told to put the flag back when one of its controls next loses focus.
    main_->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    main_->show();
    if (DocumentCommands* c = CommandsOf(doc)) c->RestoreTopmostOnFocusLoss();
  }
  const QString before = settings_.emulator_path;
  launcher_.Run(doc->Model()->LoadedFile(), settings_.emulator_path, main_);
  // The settings file is written only when the run left another emulator path in the settings.
  if (settings_.emulator_path != before) {
    WriteSettings(settings_file_, settings_, kWrittenByEmulatorChoice);
  }
}

bool DocumentCommandHost::JumpToLabel(FrmIvrelIDE* doc) {
  CodeEdit* code = doc->txtCode();
  const QTextCursor cursor = code->textCursor();
  const QTextBlock block = cursor.block();
  const QString text = doc->Model()->Text();
  // The checker's symbols: the live check's when they are those of this text.
  const auto symbols = [&]() -> std::vector<Symbol> {
    // FindLabelJump receives this as a function, so a full check is run only if it asks for
    // symbols and the live checker's are out of date.
    const LiveChecker* checker = doc->findChild<LiveChecker*>();
    if (checker != nullptr && checker->UpToDate()) return checker->Symbols();
    CheckInput input;
    input.text = text;
    input.request = doc->Model()->MakeCheckRequest(ProgramFolderPath());
    return RunCheck(input).symbols;
  };
  const std::optional<qsizetype> target =
      FindLabelJump(text, block.blockNumber(), cursor.positionInBlock(), symbols);
  if (!target) return false;
  if (DocumentCommands* c = CommandsOf(doc))
    c->SetJumpBack(block.blockNumber() + 1, cursor.positionInBlock());
  const QTextBlock found = code->document()->findBlock(static_cast<int>(*target));
  doc->SetCaretPos(found.blockNumber() + 1, static_cast<int>(*target - found.position()) + 1);
  return true;
}

bool DocumentCommandHost::JumpBack(FrmIvrelIDE* doc) {
  DocumentCommands* c = CommandsOf(doc);
  if (!c || c->JumpBackLine() == 0 || c->JumpBackColumn() == 0) return false;
  doc->SetCaretPos(c->JumpBackLine(), c->JumpBackColumn());
  return true;
}

// --- One document -------------------------------------------------------------------

DocumentCommands::DocumentCommands(FrmIvrelIDE* doc, DocumentCommandHost* host)
    : QObject(doc), doc_(doc), host_(host), toolbar_(doc->Toolbar()) {
  connect(toolbar_->actOpen(), &QAction::triggered, this, [this] { host_->Browse(doc_); });
  connect(toolbar_->actSave(), &QAction::triggered, this, [this] { host_->SaveCommand(doc_); });
  connect(toolbar_->actCompile(), &QAction::triggered, this,
          [this] { host_->Compile(doc_, false); });
  connect(toolbar_->actDebug(), &QAction::triggered, this, [this] { host_->Compile(doc_, true); });
  connect(toolbar_->actShowLog(), &QAction::triggered, this,
          [this] { host_->SetLogShown(!host_->LogShown()); });
  connect(toolbar_->actDecompile(), &QAction::triggered, this, [this] { host_->Decompile(doc_); });
  connect(toolbar_->actLevelScript(), &QAction::triggered, this,
          [this] { host_->SetLevelScript(!host_->LevelScript()); });

  // These three signals cover what the toolbar states depend on within the document: the offset
  // typed, the slot chosen and the state of the text. The shared switches arrive through the
  // host's RefreshAll.
  connect(doc_->txtOffset(), &OffsetField::Edited, this, &DocumentCommands::Refresh);
  connect(doc_->Model(), &ScriptDocument::SlotsChanged, this, &DocumentCommands::OnSlotSwitch);
  connect(doc_, &FrmIvrelIDE::StateChanged, this, &DocumentCommands::Refresh);

  CodeEdit* code = doc_->txtCode();
  code->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(code, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    // popup() returns at once, so the menu must outlive this function; it lives on the heap and
    // deletes itself on closing.
    QMenu* menu = BuildContextMenu(doc_->txtCode());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(doc_->txtCode()->viewport()->mapToGlobal(pos));
  });
  // The viewport is watched as well as the text box because mouse events go to the viewport and
  // key events to the box itself.
  for (QObject* o :
       {static_cast<QObject*>(code), static_cast<QObject*>(code->viewport()),
        static_cast<QObject*>(doc_->txtOffset()), static_cast<QObject*>(doc_->cboFile())}) {
    o->installEventFilter(this);
  }
  Refresh();
}

void DocumentCommands::Refresh() {
  OffsetField* offset = doc_->txtOffset();
  // Set before Usable is read below, so that the answer can take the current file's size into
  // account.
  offset->SetRomSize(FileSize(doc_->Model()->LoadedFile()));
  ToolbarInputs in;
  in.text_empty = doc_->Model()->IsEmpty();
  in.rom_slot = doc_->Model()->CurrentSlotIsRom();
  in.save_wanted = doc_->Model()->States().toolbar_save;
  in.log_shown = host_->LogShown();
  in.offset_usable = offset->Usable();
  in.level_script = host_->LevelScript();
  const ToolbarStates states = ComputeToolbarStates(in);
  toolbar_->Apply(states);
  offset->setEnabled(states.offset_box);
}

void DocumentCommands::OnSlotSwitch() {
  Refresh();
  emit host_->DocumentChanged(doc_);
}

QMenu* DocumentCommands::BuildContextMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("mnuDocumentPopup"));
  CodeEdit* code = doc_->txtCode();
  const bool has_text = !doc_->Model()->IsEmpty();
  const bool selected = code->textCursor().hasSelection();
  const bool writable = !code->isReadOnly();
  // The enabled states are worked out once, as the menu is built, which is why each request builds
  // a new one. The menu is the context of the connections, so they end with it.
  const auto add = [menu](const char* name, int number, bool enabled, auto&& action) {
    QAction* a = menu->addAction(Txt(number));
    a->setObjectName(QString::fromLatin1(name));
    a->setEnabled(enabled);
    QObject::connect(a, &QAction::triggered, menu, action);
  };
  add("mnuPopupSave", txt::kSaveScript, has_text, [this] { host_->SaveCommand(doc_); });
  add("mnuPopupCompile", txt::kCompile, has_text && doc_->Model()->CurrentSlotIsRom(),
      [this] { host_->Compile(doc_, false); });
  add("mnuPopupDebug", txt::kDebug, has_text, [this] { host_->Compile(doc_, true); });
  menu->addSeparator();
  add("mnuPopupUndo", txt::kUndoItem, doc_->Model()->CanUndo(), [this] { doc_->Undo(); });
  add("mnuPopupRedo", txt::kRedoItem, doc_->Model()->CanRedo(), [this] { doc_->Redo(); });
  menu->addSeparator();
  add("mnuPopupCut", txt::kCutItem, has_text && selected && writable, [code] { code->cut(); });
  add("mnuPopupCopy", txt::kCopyItem, has_text && selected, [code] { code->copy(); });
  add("mnuPopupPaste", txt::kPasteItem, writable && !QApplication::clipboard()->text().isEmpty(),
      [code] { code->paste(); });
  add("mnuPopupDelete", txt::kDeleteItem, has_text && selected && writable,
      [code] { code->textCursor().removeSelectedText(); });
  menu->addSeparator();
  const QTextCursor cursor = code->textCursor();
  // characterCount includes the final paragraph mark, hence the minus 1: "abc" counts 4 and a full
  // selection ends at 3. An empty document does not count as fully selected, so the item stays
  // enabled there.
  const bool all = has_text && cursor.selectionStart() == 0 &&
                   cursor.selectionEnd() == code->document()->characterCount() - 1;
  add("mnuPopupSelectAll", txt::kSelectAllItem, !all, [code] {
    code->selectAll();
    code->ensureCursorVisible();
  });
  return menu;
}

void DocumentCommands::ReplaceSelection(const QString& text) {
  if (!doc_->txtCode()->isReadOnly()) doc_->Access().ReplaceSelection(text);
}

bool DocumentCommands::eventFilter(QObject* watched, QEvent* event) {
  CodeEdit* code = doc_->txtCode();
  switch (event->type()) {
    // Qt sends this event before it tries shortcuts. Accepting it makes the key arrive as a normal
    // press; ignoring it lets a matching shortcut fire.
    case QEvent::ShortcutOverride: {
      auto* key = static_cast<QKeyEvent*>(event);
      // The document's own commands win over menu shortcuts of the same keys.
      if ((IsCtrlShift(key->modifiers()) && IsCtrlShiftCommand(key->key())) ||
          (IsCtrlAlt(key->modifiers()) && key->key() == Qt::Key_R)) {
        event->accept();
        return true;
      }
      // These leave the menu's shortcut (if any) to act; the key itself does nothing here.
      if (IsCtrlOnly(key->modifiers()) && (IsSilencedCtrlLetter(key->key()) ||
                                           key->key() == Qt::Key_M || key->key() == Qt::Key_S)) {
        // Returning true keeps the control from seeing the event and claiming the key for itself.
        // If no shortcut takes the key, the press that follows ends up in FilterCharacter, which
        // drops it or runs its action.
        event->ignore();
        return true;
      }
      break;
    }
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (watched == doc_->txtOffset()) {
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter) {
          if (!doc_->txtOffset()->text().isEmpty()) host_->DecompileAtOffset(doc_);
          // Enter is used up here even when the box is empty or the offset is not usable.
          return true;
        }
      }
      if (IsCtrlAlt(key->modifiers()) && key->key() == Qt::Key_R) {
        host_->ToggleRefactoring();
        return true;
      }
      // Only swallowed here; HandleKeyRelease runs the command, so holding the key down does not
      // repeat it.
      if (IsCtrlShift(key->modifiers()) && IsCtrlShiftCommand(key->key())) return true;
      if (key->key() == Qt::Key_F1 && !(key->modifiers() & Qt::ControlModifier)) {
        host_->ShowCommandHelp(doc_->Access());
        return true;
      }
      return FilterCharacter(watched, key);
    }
    case QEvent::KeyRelease: {
      auto* key = static_cast<QKeyEvent*>(event);
      // Auto-repeat sends releases as well; skipping them leaves one action for each time the key
      // is let go.
      if (!key->isAutoRepeat() && HandleKeyRelease(key)) return true;
      break;
    }
    case QEvent::MouseButtonRelease: {
      if (watched != code->viewport()) break;
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) break;
      // By the release, the press has already placed the caret under the mouse, and JumpToLabel
      // starts from the caret. The event then goes on to the text box as usual.
      const Qt::KeyboardModifiers m = mouse->modifiers();
      if (IsCtrlAlt(m)) {
        host_->JumpBack(doc_);
      } else if (IsCtrlOnly(m)) {
        host_->JumpToLabel(doc_);
      }
      break;
    }
    case QEvent::FocusIn:
      // The file may have changed size while the focus was elsewhere, and Refresh reads the size
      // again.
      if (watched == code && !doc_->Model()->IsEmpty()) Refresh();
      break;
    case QEvent::FocusOut:
      if (restore_topmost_) {
        // Cleared first, because changing the flag hides the window and can bring another FocusOut
        // before this one is finished. The flag is set again only if the menu item is still
        // checked.
        restore_topmost_ = false;
        if (const QAction* top = host_->MainAction(menu::kAlwaysOnTop); top && top->isChecked()) {
          host_->main_->setWindowFlag(Qt::WindowStaysOnTopHint, true);
          host_->main_->show();
        }
      }
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

// The character filter of every control of the document; true drops the key.
bool DocumentCommands::FilterCharacter(QObject* watched, QKeyEvent* key) {
  const Qt::KeyboardModifiers m = key->modifiers();
  // Ctrl+] and Ctrl+_ type control characters on any layout. The Delete key
  // carries 0x7F as its text on X11, like Ctrl+Backspace elsewhere, so that one
  // is told apart by its key below, never by its text.
  const QString typed = key->text();
  if (typed.size() == 1) {
    const char16_t c = typed[0].unicode();
    if (c == 29 || c == 31) return true;
  }
  // Tested on the Ctrl bit alone, so these keys are dropped with further modifiers too. From the
  // next check on, Ctrl must be the only modifier.
  if ((m & Qt::ControlModifier) &&
      (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_BracketRight ||
       key->key() == Qt::Key_Underscore ||
       (key->key() == Qt::Key_Minus && (m & Qt::ShiftModifier))))
    return true;
  if (!IsCtrlOnly(m)) return false;
  // Zoom keys act when let go.
  if (ZoomKey(key)) return true;
  switch (key->key()) {
    case Qt::Key_M:
      // Triggering the menu's own action keeps its state in line with the menu bar; the bar is
      // switched directly only when there is no such action.
      if (QAction* a = host_->MainAction(menu::kMenuBar)) {
        a->trigger();
      } else if (QMenuBar* bar = host_->main_->menuBar()) {
        bar->setVisible(!bar->isVisible());
      }
      return true;
    case Qt::Key_S:
      // The key is used up even when Save is disabled, so no character reaches the control.
      if (const QAction* a = host_->MainAction(menu::kSave); a && a->isEnabled())
        host_->SaveCommand(doc_);
      return true;
    case Qt::Key_X:
      // In a single-line field the cut is made here and the key dropped.
      if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
        edit->cut();
        return true;
      }
      return false;  // the text box cuts by itself
    default:
      return IsSilencedCtrlLetter(key->key());
  }
}

// Zoom In on "+" of the keypad or of a main-keyboard key at scan code 0x1B or
// 0x27; Zoom Out on "-" of the keypad or at scan code 0x0C or 0x35, or on the
// "6" key (scan code 0x07) of layouts that put "-" there, such as AZERTY.
bool DocumentCommands::ZoomKey(QKeyEvent* key) {
  const bool keypad = key->modifiers() & Qt::KeypadModifier;
  // An unknown scan code is -1 and matches none of the codes below, which leaves the keypad keys
  // alone to zoom.
  const int scan = PcScanCode(key);
  if (key->key() == Qt::Key_Plus && (keypad || scan == 0x1B || scan == 0x27)) return true;
  if (key->key() == Qt::Key_Minus && (keypad || scan == 0x0C || scan == 0x35 || scan == 0x07))
    return true;
  return false;
}

bool DocumentCommands::HandleKeyRelease(QKeyEvent* key) {
  const Qt::KeyboardModifiers m = key->modifiers();
  // The modifiers are those held as the key goes up, so Ctrl and Shift must still be down at that
  // moment for the command to run.
  if (IsCtrlShift(m) && IsCtrlShiftCommand(key->key())) {
    RunCtrlShiftCommand(key->key());
    return true;
  }
  // FilterCharacter dropped the press of the same key, so the zoom happens once, here.
  if (IsCtrlOnly(m) && ZoomKey(key)) {
    QAction* a = host_->MainAction(key->key() == Qt::Key_Plus ? menu::kZoomIn : menu::kZoomOut);
    if (a && a->isEnabled()) a->trigger();
    return true;
  }
  return false;
}

void DocumentCommands::RunCtrlShiftCommand(int key) {
  const bool has_text = !doc_->Model()->IsEmpty();
  switch (key) {
    case Qt::Key_A:
      // The loader is optional; without one the key does nothing.
      if (host_->text_adjuster_loader_) host_->text_adjuster_loader_(doc_->Access());
      break;
    case Qt::Key_B:
      host_->Browse(doc_);
      break;
    case Qt::Key_C:
      if (has_text && doc_->Model()->CurrentSlotIsRom()) host_->Compile(doc_, false);
      break;
    case Qt::Key_D:
      if (!doc_->Model()->LoadedFile().isEmpty()) host_->DecompileAtOffset(doc_);
      break;
    case Qt::Key_F:
      if (!doc_->Model()->LoadedFile().isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(FolderOf(doc_->Model()->LoadedFile())));
      break;
    case Qt::Key_G:
      if (has_text) host_->Compile(doc_, true);
      break;
    case Qt::Key_L:
      // CompilerOutput() creates the window when there is none, so its existence is asked first.
      // An output without text is not brought up.
      if (host_->HasCompilerOutput() && host_->CompilerOutput()->HasText()) {
        host_->CompilerOutput()->show();
        host_->CompilerOutput()->raise();
      }
      break;
    case Qt::Key_O:
      if (doc_->txtOffset()->isEnabled()) doc_->txtOffset()->setFocus();
      break;
    case Qt::Key_R:
      host_->RunInEmulator(doc_);
      break;
    case Qt::Key_S:
      if (has_text) host_->SaveAsCommand(doc_);
      break;
    case Qt::Key_X:
      ReplaceSelection(QStringLiteral("#org 0x"));
      break;
    case Qt::Key_H:
      // A selection that does not give an offset sends no request.
      if (const auto offset = hex_view::OffsetFromSelection(
              doc_->txtCode()->textCursor().selectedText().toStdString()))
        emit host_->HexViewerRequested(*offset);
      break;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
      if (QAction* a = host_->MainAction(menu::kZoomIn); a && a->isEnabled()) a->trigger();
      break;
    default:
      break;
  }
}

}  // namespace korvex
