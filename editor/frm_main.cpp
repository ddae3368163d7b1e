/*
 * Runs the main window: it creates documents, keeps them in step with their tabs and sends menu
 * actions to the active document or to helper objects. A document has the same index in docs_ and
 * in the tab bar, and code that adds or removes one must keep the two lists aligned. LoadNewDoc is
 * the way in for new tabs and opened files and RemoveDocument the way out, while OnTabSelected
 * brings a page forward and refreshes what depends on it. Start has to follow construction,
 * because it reads the settings and makes the first document. Closing the window settles dirty
 * documents first and then stores settings and notes.
 */
#include "editor/frm_main.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "editor/code_edit.h"
#include "editor/compile_undo.h"
#include "editor/command_line.h"
#include "editor/document_commands.h"
#include "editor/file_commands.h"
#include "editor/frm_ask.h"
#include "editor/frm_ivrel_ide.h"
#include "editor/live_checking.h"
#include "editor/live_update_window.h"
#include "editor/menu_names.h"
#include "editor/notes_box.h"
#include "editor/open_dialog.h"
#include "editor/option_marks.h"
#include "editor/quick_info_box.h"
#include "editor/rom_tool_windows.h"
#include "editor/search_windows.h"
#include "editor/sidebar.h"
#include "editor/status_panels.h"
#include "editor/tab_strip.h"
#include "editor/text_adjuster_commands.h"
#include "editor/window_options.h"
#include "tools/command_help/frm_help.h"
#include "ui_common/editor_font.h"
#include "ui_common/file_kind.h"
#include "ui_common/message_box.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

namespace {

constexpr char kTitle[] = "Korvex - Ortavin Script Editor";
constexpr char kLegalLine[] = "Copyright (C) The Korvex developers";

QString EscapeMnemonic(const QString& text) {
  return RecentFiles::MenuCaption(text);
}

// A stored colour: 0x00BBGGRR, or 0x80000000 plus a system colour index.
QColor StoredColor(qint32 value, const QColor& window, const QColor& window_text) {
  // The lowest byte is red, so 0x00336699 becomes red 0x99, green 0x66 and blue 0x33. With the top
  // bit set only index 8 is told apart, as the text colour; other indexes give the window colour.
  const quint32 v = static_cast<quint32>(value);
  if (v & 0x80000000u) return (v & 0xFFu) == 8 ? window_text : window;
  return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

}  // namespace

// Allows one tab for each tenth of the design width, within 10 to 20. The design width itself
// gives 10, one and a half times that gives 15, and from twice the width on it stays at 20.
int TabLimitForWidth(int width) {
  const int limit = static_cast<int>(std::lround(width / (kDesignWidth / 10.0)));
  return std::clamp(limit, 10, 20);
}

// Steps round the ends: with 3 tabs, forward from 2 gives 0, and back from 0 gives (0 + 3 - 1) % 3
// = 2. The early return also keeps a count of 0 away from the modulo.
int WrappedTab(int current, int count, bool forward) {
  if (count <= 1) return current;
  return forward ? (current + 1) % count : (current + count - 1) % count;
}

FrmMain::FrmMain(const QString& settings_path, QWidget* parent)
    : QMainWindow(parent), settings_file_(settings_path), recent_(settings_file_) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QString::fromLatin1(kTitle));
  setWindowIcon(QIcon(QStringLiteral(":/icons/korvex.svg")));
  setMinimumSize(kDesignWidth, kDesignHeight);
  resize(kDesignWidth, kDesignHeight);
  // Dropped files are handled by each document's text box, which reports them through FileDropped.
  setAcceptDrops(false);

  // The menus come first because the connections below look their actions up by name.
  menus_.Build(menuBar(), MainMenuRows());
  window_options_ = new WindowOptions(this, settings_);
  file_commands_ = new FileCommands(this, settings_);
  new CompileUndo(this);
  doc_commands_ = new DocumentCommandHost(this, settings_, settings_file_);
  doc_commands_->SetActionLookup([this](const char* name) { return Action(name); });
  // The signal can name a document in the background, whose changes must not alter menus that
  // describe the active one.
  connect(doc_commands_, &DocumentCommandHost::DocumentChanged, this, [this](FrmIvrelIDE* doc) {
    if (doc == ActiveDocument()) RefreshMenus();
  });
  rom_tools_ = new RomToolWindows(this);
  connect(doc_commands_, &DocumentCommandHost::DocumentChanged, this, [this](FrmIvrelIDE* doc) {
    if (doc == ActiveDocument()) rom_tools_->DocumentActivated();
  });
  connect(doc_commands_, &DocumentCommandHost::HexViewerRequested, rom_tools_,
          &RomToolWindows::ShowHexViewerAt);
  connect(Action(menu::kHexViewer), &QAction::triggered, rom_tools_,
          &RomToolWindows::ShowHexViewer);
  connect(Action(menu::kRomResizer), &QAction::triggered, rom_tools_,
          &RomToolWindows::ShowRomResizer);
  connect(Action(menu::kBatchCompiler), &QAction::triggered, rom_tools_,
          &RomToolWindows::ShowBatchCompiler);
  connect(Action(menu::kMapEvents), &QAction::triggered, rom_tools_,
          &RomToolWindows::ShowMapEvents);
  connect(doc_commands_, &DocumentCommandHost::Compiled, rom_tools_,
          [this](FrmIvrelIDE*, const std::vector<DynamicLabel>& labels) {
            rom_tools_->DocumentCompiled(labels);
          });
  search_windows_ = new SearchWindows(this);
  live_update_ = new LiveUpdateWindow(this);
  connect(Action(menu::kExportPret), &QAction::triggered, this,
          [this] { doc_commands_->ExportPretScript(ActiveDocument()); });
  connect(Action(menu::kDecompileOptions), &QAction::triggered, this,
          [this] { doc_commands_->ShowDecompileOptions(ActiveDocument()); });
  connect(Action(menu::kCommandHelp), &QAction::triggered, this,
          [this] { doc_commands_->CommandHelp()->OpenAtFirstEntry(); });

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  tab_strip_ = new TabStrip(central);
  documents_ = new QStackedWidget(central);
  documents_->setObjectName(QStringLiteral("docArea"));
  txt_command_line_ = new QLineEdit(central);
  txt_command_line_->setObjectName(QStringLiteral("txtCommandLine"));
  txt_command_line_->setAccessibleName(Txt(txt::kCommandLineBox));
  txt_command_line_->hide();
  layout->addWidget(tab_strip_);
  layout->addWidget(documents_, 1);
  setCentralWidget(central);

  status_ = new StatusPanels(this);
  setStatusBar(status_);
  status_->SetLegalLine(QString::fromLatin1(kLegalLine));
  connect(doc_commands_, &DocumentCommandHost::CompileFailed, status_, &StatusPanels::ShowWelcome);

  connect(tab_strip_->Tabs(), &QTabBar::currentChanged, this, &FrmMain::OnTabSelected);
  text_adjuster_ = new TextAdjusterCommands(this);
  connect(tab_strip_, &TabStrip::CloseRequested, this, &FrmMain::CloseActiveTab);
  connect(txt_command_line_, &QLineEdit::textChanged, this, &FrmMain::OnCommandLineChanged);

  connect(Action(menu::kNewTab), &QAction::triggered, this, &FrmMain::NewTab);
  connect(Action(menu::kOpen), &QAction::triggered, this, &FrmMain::Open);
  connect(Action(menu::kSave), &QAction::triggered, this, [this] { SaveActive(true); });
  connect(Action(menu::kSaveAs), &QAction::triggered, this, [this] { SaveActive(false); });
  connect(Action(menu::kClose), &QAction::triggered, this, &FrmMain::CloseActiveTab);
  connect(Action(menu::kExit), &QAction::triggered, this, &FrmMain::Exit);
  for (int k = 1; k <= RecentFiles::kMaxEntries; ++k) {
    // The items are numbered from 1, and OpenRecent takes one off to index the entries. k is
    // captured by value because the loop is long over when an item is clicked.
    connect(Action(QStringLiteral("mnuRecent%1").arg(k)), &QAction::triggered, this,
            [this, k] { OpenRecent(k); });
  }
  connect(Action(menu::kRecentClear), &QAction::triggered, this, [this] {
    recent_.Clear();
    RefreshRecentFiles();
  });
  // These handlers use ActiveDocument() unchecked. After Start they rely on CloseActiveTab, which
  // opens a fresh document when the last one goes, so docs_ isn't left empty between user actions.
  connect(Action(menu::kUndo), &QAction::triggered, this, [this] { ActiveDocument()->Undo(); });
  connect(Action(menu::kRedo), &QAction::triggered, this, [this] { ActiveDocument()->Redo(); });
  connect(Action(menu::kCut), &QAction::triggered, this,
          [this] { ActiveDocument()->txtCode()->cut(); });
  connect(Action(menu::kCopy), &QAction::triggered, this,
          [this] { ActiveDocument()->txtCode()->copy(); });
  connect(Action(menu::kPaste), &QAction::triggered, this,
          [this] { ActiveDocument()->txtCode()->paste(); });
  connect(Action(menu::kDelete), &QAction::triggered, this,
          [this] { ActiveDocument()->txtCode()->textCursor().removeSelectedText(); });
  connect(Action(menu::kSelectAll), &QAction::triggered, this, [this] {
    ActiveDocument()->txtCode()->selectAll();
    ActiveDocument()->txtCode()->ensureCursorVisible();
  });
  // A flipped mark is stored at once; these three then change the window.
  for (const OptionMark& mark : kOptionMarks) {
    // mark.setting is a pointer to a member of Settings. Copying it into the lambda lets one loop
    // serve every option in the table.
    connect(Action(mark.action), &QAction::toggled, this,
            [this, setting = mark.setting](bool on) { settings_.*setting = on; });
  }
  // Qt runs slots in the order they were connected, so the handler from the loop above has stored
  // the new value before ApplyOptions reads it. Connecting these first would apply the old value.
  for (const char* shown : {menu::kAlwaysOnTop, menu::kShowRecentFiles, menu::kStatusBar})
    connect(Action(shown), &QAction::toggled, this, &FrmMain::ApplyOptions);
  live_checking_ = new LiveChecking(this, doc_commands_, settings_.live_check);
  connect(Action(menu::kLiveCheck), &QAction::toggled, live_checking_, &LiveChecking::SetEnabled);
  connect(Menu(menu::kFile), &QMenu::aboutToShow, this, &FrmMain::RefreshMenus);
  connect(Menu(menu::kEdit), &QMenu::aboutToShow, this, &FrmMain::RefreshEditMenu);
}

FrmMain::~FrmMain() {
  // Covers a window destroyed without having been closed. After closeEvent the filter is already
  // gone, and removing it again does nothing.
  qApp->removeEventFilter(this);
}

// --- Start-up -------------------------------------------------------------------

void FrmMain::Start(const QString& command_line) {
  settings_ = ReadSettings(settings_file_);
  // Unset format values take the reset ones, shown and stored alike, so the
  // file never keeps the holes it was read with.
  if (settings_.background_color == 0 && settings_.foreground_color == 0) {
    // Only two zeros together count as unset. Black text (0) on a white background (0x00FFFFFF) is
    // a real choice and is kept.
    settings_.background_color = kSystemWindowColor;
    settings_.foreground_color = kSystemWindowTextColor;
  }
  if (settings_.font_name.isEmpty() || settings_.font_size <= 0) {
    settings_.font_name = QString::fromLatin1(kDefaultFontName);
    settings_.font_size = kDefaultFontPoints;
    settings_.font_bold = settings_.font_italic = false;
  }
  RestoreWindowSize();
  window_options_->SidebarWidget()->txtNotes()->Load(NotesPath());
  status_->ShowWelcome();
  LoadNewDoc(true, {}, true);
  file_commands_->Start();
  // The template goes in only when there is no command line. A script named there is loaded into
  // this same first document, which should still be empty.
  if (command_line.isEmpty()) ActiveDocument()->NewTabTemplate();
  // The flag is on just for this call. It makes OnCommandLineChanged use the document made above
  // and not ask LoadNewDoc for another; the text signal is handled before ProcessCommandLine
  // returns, so the flag can be cleared right after.
  just_loaded_ = true;
  ProcessCommandLine(command_line);
  just_loaded_ = false;
  status_->RefreshLockKeys();
  // The keyboard watch: tab switching and the lock-key panels.
  qApp->installEventFilter(this);
  live_update_->StartUpCheck();
}

void FrmMain::RestoreWindowSize() {
  if (!settings_.remember_size) return;
  // 2 is the value WriteSettingsAtExit stores for a maximized window. A window closed while
  // minimized (1) comes back at its stored normal size.
  if (settings_.window_state == 2) {
    setWindowState(windowState() | Qt::WindowMaximized);
    return;
  }
  // The settings hold the size in twips, so it is divided back into pixels here;
  // WriteSettingsAtExit does the multiplication.
  const QSize size(static_cast<int>(std::lround(settings_.window_width / kTwipsPerPixel)),
                   static_cast<int>(std::lround(settings_.window_height / kTwipsPerPixel)));
  // expandedTo raises a missing or too small stored size to the minimum, separately for width and
  // height.
  resize(size.expandedTo(minimumSize()));
  if (const QScreen* screen = this->screen())
    move(screen->availableGeometry().center() - rect().center());
}

void FrmMain::ApplyOptions() {
  // If showing a mark flips it, toggled writes the same value back into settings_ and may enter
  // this method again. That ends by itself, because setting a mark to the state it already has
  // sends no signal.
  ShowOptionMarks(settings_, [this](const char* name) { return Action(name); });
  if (settings_.always_on_top != bool(windowFlags() & Qt::WindowStaysOnTopHint)) {
    // Changing a window flag hides a visible window in Qt, so it has to be shown again. The
    // comparison above avoids that flicker when the flag already matches.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, settings_.always_on_top);
    if (visible) show();
  }
  Menu(menu::kRecent)->menuAction()->setVisible(settings_.show_recent_files);
  Action(menu::kRecentSeparator)->setVisible(settings_.show_recent_files);
  status_->setVisible(settings_.status_bar);
  window_options_->Apply();
  live_checking_->SetEnabled(settings_.live_check);
}

QString FrmMain::NotesPath() const {
  return QFileInfo(settings_file_.Path()).dir().filePath(QStringLiteral("Notes.txt"));
}

// --- Documents ------------------------------------------------------------------

FrmIvrelIDE* FrmMain::ActiveDocument() const {
  // With no current tab the first document is used. That matters while a document is already in
  // docs_ but its tab isn't added yet. With docs_ empty, value() gives null.
  const int index = tab_strip_->Tabs()->currentIndex();
  return docs_.value(index < 0 ? 0 : index);
}

// Makes a document and wires it to the window, but gives it no tab; the caller does that with
// AddTab. It joins docs_ here, so from now on it can be found by index and can count as the active
// document.
FrmIvrelIDE* FrmMain::CreateDocument(const QString& caption) {
  auto* doc = new FrmIvrelIDE(documents_);
  doc->Model()->SetCaption(caption);
  docs_.append(doc);
  documents_->addWidget(doc);
  // Wraps a handler so that it runs only while doc is the active document, whatever arguments the
  // signal carries. Otherwise a background document that is still loading would write its caret
  // position over that of the visible one.
  const auto if_active = [this, doc](auto&& f) {
    return [this, doc, f](auto... args) {
      if (doc == ActiveDocument()) f(args...);
    };
  };
  connect(doc, &FrmIvrelIDE::StatusMessage, status_, &StatusPanels::ShowMessage);
  connect(doc, &FrmIvrelIDE::CaretStatus, this,
          if_active([this](const QString& text) { status_->SetCaretStatus(text); }));
  connect(doc, &FrmIvrelIDE::DirtyMarker, this,
          if_active([this](bool on) { status_->SetDirty(on); }));
  connect(doc, &FrmIvrelIDE::StateChanged, this, if_active([this] { RefreshMenus(); }));
  // Not limited to the active document, since a tab in the background must show its new caption as
  // well.
  connect(doc, &FrmIvrelIDE::CaptionChanged, this, [this, doc] { UpdateTabText(doc); });
  // The Edit items follow the text and the selection at once, so their keys
  // work before the menu was ever opened.
  connect(doc->txtCode(), &QPlainTextEdit::selectionChanged, this,
          if_active([this] { RefreshEditItems(); }));
  connect(doc->txtCode(), &QPlainTextEdit::textChanged, this,
          if_active([this] { RefreshEditItems(); }));
  connect(doc, &FrmIvrelIDE::FileLoaded, this, [this](const QString& path) {
    RefreshRecentFiles();
    recent_.NoteLoaded(path);
    RefreshRecentFiles();
  });
  connect(doc, &FrmIvrelIDE::SaveAsChosen, this,
          [this](const QString& old_path, const QString& new_path) {
            recent_.Rename(old_path, new_path);
            RefreshRecentFiles();
          });
  connect(doc, &FrmIvrelIDE::CommandLineCleared, txt_command_line_, &QLineEdit::clear);
  doc_commands_->Attach(doc);
  doc->picQuickInfo()->SetEnabledCheck([this] { return settings_.inline_help; });
  window_options_->WatchDocument(doc);
  live_checking_->Attach(doc);
  return doc;
}

void FrmMain::UpdateTabText(FrmIvrelIDE* doc) {
  const int index = static_cast<int>(docs_.indexOf(doc));
  // A caption can change before the document has a tab, or after it has left docs_, where indexOf
  // gives -1. Both cases are passed over.
  if (index >= 0 && index < tab_strip_->Tabs()->count()) {
    tab_strip_->Tabs()->setTabText(index, EscapeMnemonic(doc->Model()->Caption()));
  }
}

void FrmMain::AddTab(FrmIvrelIDE* doc) {
  QTabBar* tabs = tab_strip_->Tabs();
  const int index = tabs->addTab(EscapeMnemonic(doc->Model()->Caption()));
  tabs->setCurrentIndex(index);
  // Selecting the tab normally runs OnTabSelected through currentChanged already. This second run
  // brings the same page forward again, with the format no longer pending. The document must be in
  // docs_ before this, or the index finds nothing.
  OnTabSelected(index);
  tab_strip_->Refresh();
}

// Opens a script, a ROM or, with an empty path, an untitled document. False means only that the
// tab limit stood in the way; a missing or empty file returns true although nothing was opened. A
// file goes into the active document if that is empty, and into a new tab otherwise.
bool FrmMain::LoadNewDoc(bool first_time, const QString& path, bool is_text) {
  const int count = tab_strip_->Tabs()->count();
  // At the limit a file can still be opened if the active document is empty, because no tab is
  // added then. The path is tested first, so the very first call, which has no document yet,
  // doesn't reach ActiveDocument().
  if (count >= tab_limit_ && (path.isEmpty() || !ActiveDocument()->Model()->IsEmpty()))
    return false;
  if (!path.isEmpty()) {
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) return true;
    if (info.size() == 0) {
      ShowMessage(this, Txt(txt::kFileEmpty), MsgIcon::kWarning);
      return true;
    }
    const QString name = FileNameOf(path);
    if (is_text) {
      // Two files in different folders can share a name. The tab with this caption comes forward,
      // and if it holds the same file the work is done. If not, loading goes on from that tab, in
      // a new one unless its document is empty.
      for (int i = 0; i < docs_.size(); ++i) {
        if (docs_[i]->Model()->Caption() != name) continue;
        SelectTab(i);
        if (QFileInfo(docs_[i]->Model()->LoadedFile()) == info) return true;
        break;
      }
    }
    FrmIvrelIDE* doc = ActiveDocument();
    if (!doc->Model()->IsEmpty()) {
      // A script's tab carries the file name, so only a ROM tab uses up an untitled number here.
      doc =
          CreateDocument(is_text ? name : Txt(txt::kScriptCaption) + QString::number(++untitled_));
      if (is_text) doc->txtOffset()->clear();
      // Must be set before AddTab: selecting the new tab is what makes OnTabSelected apply colours
      // and font, and it clears the flag afterwards.
      format_pending_ = true;
      AddTab(doc);
    } else if (is_text) {
      doc->Model()->SetCaption(name);
    }
    if (is_text) {
      // The path and the slot go in before LoadFile, which takes no argument and reads whatever
      // file the model names as loaded.
      doc->Model()->SetSlotPath(ScriptDocument::kScriptSlot, path);
      doc->Model()->SetFileIndex(ScriptDocument::kScriptSlot);
      doc->LoadFile();
    } else {
      doc->Model()->SetSlotPath(ScriptDocument::kRomSlot, path);
      doc->Model()->SetFileIndex(ScriptDocument::kRomSlot);
      MakeOwnerWritable(path);
    }
  } else {
    format_pending_ = true;
    ++untitled_;
    const QString caption = Txt(txt::kScriptCaption) + QString::number(untitled_);
    FrmIvrelIDE* doc = CreateDocument(caption);
    if (first_time) {
      ApplyOptions();
      RefreshRecentFiles();
      AddTab(doc);
    } else {
      doc->NewTabTemplate();
      AddTab(doc);
      if (!txt_command_line_->text().isEmpty()) {
        // Clearing the box with signals on would run OnCommandLineChanged for a text nobody
        // entered.
        const QSignalBlocker block(txt_command_line_);
        txt_command_line_->clear();
      }
    }
  }
  tab_strip_->Refresh();
  RefreshMenus();
  return true;
}

void FrmMain::SelectTab(int index) {
  if (index >= 0 && index < tab_strip_->Tabs()->count()) tab_strip_->Tabs()->setCurrentIndex(index);
}

// The tab bar can report an index with no document behind it, such as -1 when no tab is left;
// value() then gives null and nothing changes.
void FrmMain::OnTabSelected(int index) {
  FrmIvrelIDE* doc = docs_.value(index);
  if (!doc) return;
  documents_->setCurrentWidget(doc);
  if (format_pending_) {
    ApplyFormat(doc);
    format_pending_ = false;
  }
  doc->txtCode()->setFocus();
  ActivateDocument(doc);
}

// Signals sent while the document was in the background were dropped by if_active, so the status
// panels and menus are brought up to date here from the document's present state.
void FrmMain::ActivateDocument(FrmIvrelIDE* doc) {
  status_->SetCaretStatus(doc->GetCount());
  status_->SetDirty(doc->Model()->IsDirty());
  RefreshMenus();
  rom_tools_->DocumentActivated();
  RefreshEditItems();
  search_windows_->Follow(doc);
  live_checking_->Follow(doc);
}

void FrmMain::ApplyFormat(FrmIvrelIDE* doc) {
  const QPalette p = QApplication::palette();
  QColor background = p.color(QPalette::Base);
  QColor foreground = p.color(QPalette::Text);
  // When both values are zero the palette's own colours stay. Start fills in such a pair, so after
  // it the stored colours decide.
  if (settings_.background_color != 0 || settings_.foreground_color != 0) {
    background = StoredColor(settings_.background_color, background, foreground);
    foreground = StoredColor(settings_.foreground_color, background, p.color(QPalette::Text));
  }
  doc->ApplyFormat(background, foreground,
                   EditorFont(settings_.font_name, settings_.font_size, settings_.font_bold,
                              settings_.font_italic));
}

// Drops a document without asking; callers must have settled unsaved changes before. It may leave
// docs_ empty, and then the caller has to supply a new document, as CloseActiveTab does.
void FrmMain::RemoveDocument(int index) {
  FrmIvrelIDE* doc = docs_.takeAt(index);
  documents_->removeWidget(doc);
  {
    // removeTab would send currentChanged in the middle of the removal. With the signal held,
    // OnTabSelected runs once below, when docs_ and the tabs agree again.
    const QSignalBlocker block(tab_strip_->Tabs());
    tab_strip_->Tabs()->removeTab(index);
  }
  // The document lives on until control is back in the event loop, so calls still running in it or
  // its widgets can finish.
  doc->deleteLater();
  if (!docs_.isEmpty()) OnTabSelected(tab_strip_->Tabs()->currentIndex());
  tab_strip_->Refresh();
}

bool FrmMain::CloseActiveTab() {
  FrmIvrelIDE* doc = ActiveDocument();
  // With discard_changes on, the question is skipped and edits are dropped. Otherwise Cancel or a
  // save that wrote nothing leaves the tab open.
  if (!settings_.discard_changes && !doc->OfferToSave()) return false;
  RemoveDocument(tab_strip_->Tabs()->currentIndex());
  if (!txt_command_line_->text().isEmpty()) {
    const QSignalBlocker block(txt_command_line_);
    txt_command_line_->clear();
  }
  if (docs_.isEmpty()) LoadNewDoc(false, {}, true);
  return true;
}

void FrmMain::NewTab() {
  if (tab_strip_->Tabs()->count() < tab_limit_) LoadNewDoc(false, {}, true);
}

void FrmMain::Open() {
  const std::optional<OpenChoice> choice = AskOpenFile(this, QStringLiteral("dlgOpen"));
  // A cancelled dialog gives no choice. The script flag is what gets passed on, so a choice marked
  // as both opens as a script.
  if (choice && (choice->script || choice->rom)) LoadNewDoc(false, choice->path, choice->script);
}

void FrmMain::SaveActive(bool same_file) {
  FrmIvrelIDE* doc = ActiveDocument();
  doc->Save(same_file);
}

// --- Menus ----------------------------------------------------------------------

void FrmMain::RefreshMenus() {
  FrmIvrelIDE* doc = ActiveDocument();
  // The tab limit needs no document, so this item is set before the early return.
  Action(menu::kNewTab)->setEnabled(tab_strip_->Tabs()->count() < tab_limit_);
  if (!doc) return;
  Action(menu::kSave)->setEnabled(doc->Model()->States().save);
  Action(menu::kSaveAs)->setEnabled(doc->Model()->States().save_as);
  Action(menu::kUndo)->setEnabled(doc->Model()->CanUndo());
  Action(menu::kRedo)->setEnabled(doc->Model()->CanRedo());
  // Also what lets Ctrl+H and Ctrl+R through: a disabled item takes no shortcut.
  Action(menu::kHexViewer)->setEnabled(doc->Model()->CurrentSlotIsRom());
  Action(menu::kRomResizer)->setEnabled(doc->Model()->CurrentSlotIsRom());
  Action(menu::kMapEvents)->setEnabled(doc->Model()->CurrentSlotIsRom());
  file_commands_->RefreshDocumentItems(doc);
}

void FrmMain::RefreshEditMenu() {
  RefreshMenus();
  RefreshEditItems();
  // The clipboard is asked only when the menu opens: on some desktops that
  // is a round trip to another program.
  const CodeEdit* code = ActiveDocument()->txtCode();
  Action(menu::kPaste)
      ->setEnabled(!QApplication::clipboard()->text().isEmpty() && !code->isReadOnly());
}

// The Edit items that follow the active document's text and selection.
void FrmMain::RefreshEditItems() {
  FrmIvrelIDE* doc = ActiveDocument();
  if (!doc) return;
  const CodeEdit* code = doc->txtCode();
  const bool has_text = !doc->Model()->IsEmpty();
  const QTextCursor cursor = code->textCursor();
  const bool selected = cursor.hasSelection();
  Action(menu::kCut)->setEnabled(has_text && selected && !code->isReadOnly());
  Action(menu::kCopy)->setEnabled(has_text && selected);
  Action(menu::kDelete)->setEnabled(has_text && selected && !code->isReadOnly());
  // characterCount() includes the final block separator: "abc" counts 4, and selecting all of it
  // runs from 0 to 3.
  const bool all = cursor.selectionStart() == 0 &&
                   cursor.selectionEnd() == code->document()->characterCount() - 1;
  Action(menu::kSelectAll)->setEnabled(!(has_text && all));
  Action(menu::kFindReplace)->setEnabled(has_text);
}

void FrmMain::RefreshRecentFiles() {
  const QList<RecentEntry> entries = recent_.Entries();
  // The loop covers the unused items too, so that entries from a longer list disappear. With 3
  // entries, items 1 to 3 are shown and the others are emptied and hidden.
  for (int k = 1; k <= RecentFiles::kMaxEntries; ++k) {
    QAction* item = Action(QStringLiteral("mnuRecent%1").arg(k));
    const bool used = k <= entries.size();
    item->setText(used ? RecentFiles::MenuCaption(entries[k - 1].name) : QString());
    item->setVisible(used);
  }
  // The submenu's own item in the File menu is what the user sees greyed.
  Menu(menu::kRecent)->menuAction()->setEnabled(!entries.isEmpty());
}

void FrmMain::OpenRecent(int number) {
  const QList<RecentEntry> entries = recent_.Entries();
  // A number past the end of the list gives an empty path and ends in the same message as a file
  // that is no longer there.
  const QString path = number <= entries.size() ? entries[number - 1].Path() : QString();
  if (!path.isEmpty() && QFileInfo::exists(path)) {
    LoadNewDoc(false, path, true);
  } else {
    ShowMessage(this, Txt(txt::kCannotOpen), MsgIcon::kError);
  }
}

// --- Command line -----------------------------------------------------------------

void FrmMain::ProcessCommandLine(const QString& text) {
  // Setting the text is what starts the work: textChanged runs OnCommandLineChanged before setText
  // returns. A text equal to the one already in the box sends no signal, so nothing happens.
  txt_command_line_->setText(text);
}

void FrmMain::OnCommandLineChanged() {
  // Writing the normalized text back changes the box and calls this slot again; the flag makes
  // that inner call return at once. It must be cleared on the way out, or later command lines
  // would be ignored.
  if (processing_command_line_) return;
  processing_command_line_ = true;
  const std::optional<QString> normalized =
      NormalizeCommandLine(txt_command_line_->text(), QDir::currentPath());
  if (normalized) {
    txt_command_line_->setText(*normalized);
    const CommandLineTarget target = ParseCommandLine(*normalized);
    FrmIvrelIDE* doc = ActiveDocument();
    if (target.kind == CommandLineTarget::Kind::kRom && QFileInfo::exists(target.path)) {
      doc->Model()->SetFileIndex(ScriptDocument::kRomSlot);
      bool opened = true;
      if (just_loaded_) {
        // At start-up the first document takes the ROM directly. Later LoadNewDoc decides whether
        // the active document or a new tab gets it.
        doc->Model()->SetSlotPath(ScriptDocument::kRomSlot, target.path);
      } else {
        opened = LoadNewDoc(false, target.path, false);
      }
      if (opened && !target.offset.isEmpty()) {
        // LoadNewDoc may have moved to another tab, so the active document is asked for again; doc
        // can be the old one by now.
        ActiveDocument()->txtOffset()->setText(target.offset.toUpper());
        doc_commands_->Decompile(ActiveDocument());
      }
    } else if (target.kind == CommandLineTarget::Kind::kScript && QFileInfo::exists(target.path)) {
      if (just_loaded_) {
        // The path alone isn't enough: the script slot is chosen and the caption set by hand,
        // because this branch goes round LoadNewDoc, which does both otherwise.
        doc->Model()->SetFileIndex(ScriptDocument::kScriptSlot);
        doc->Model()->SetSlotPath(ScriptDocument::kScriptSlot, target.path);
        doc->Model()->SetCaption(FileNameOf(target.path));
        doc->LoadFile();
      } else {
        LoadNewDoc(false, target.path, true);
      }
    }
  }
  processing_command_line_ = false;
}

void FrmMain::BringToFront() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

// --- Keyboard watch and resizing -----------------------------------------------------

bool FrmMain::eventFilter(QObject* watched, QEvent* event) {
  // The filter sits on the application, so it sees the events of every window. The cheap type
  // tests come first, and whatever isn't wanted goes on unchanged.
  if (event->type() == QEvent::ShortcutOverride) {
    // Sent to the focus before any shortcut is matched: the menus' keys are
    // live unless the focus is in a tool window.
    if (auto* widget = qobject_cast<QWidget*>(watched))
      menus_.SetShortcutsLive(widget->window()->windowType() != Qt::Tool);
    return QMainWindow::eventFilter(watched, event);
  }
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) {
    return QMainWindow::eventFilter(watched, event);
  }
  auto* widget = qobject_cast<QWidget*>(watched);
  // Qt hands a key to the native window object before the widget, so objects that aren't widgets
  // are passed over and one press isn't handled twice. Keys typed in other windows are left alone.
  if (!widget || widget->window() != this) return QMainWindow::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (event->type() == QEvent::KeyRelease) {
    if (key->key() == Qt::Key_CapsLock || key->key() == Qt::Key_NumLock ||
        key->key() == Qt::Key_ScrollLock) {
      status_->RefreshLockKeys();
    }
    return QMainWindow::eventFilter(watched, event);
  }
  const bool ctrl = key->modifiers() & Qt::ControlModifier;
  const bool shift = key->modifiers() & Qt::ShiftModifier;
  const int k = key->key();
  // Qt usually reports Shift+Tab as Key_Backtab, so going back is recognized by that key as well
  // as by Shift, which also covers Ctrl+Shift+F6. Returning true keeps the key from the text box.
  if (ctrl && (k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_F6)) {
    const bool forward = k != Qt::Key_Backtab && !shift;
    SelectTab(WrappedTab(tab_strip_->Tabs()->currentIndex(), tab_strip_->Tabs()->count(), forward));
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void FrmMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (isMinimized()) return;
  // A narrower window lowers the limit but closes nothing: 12 open tabs stay open at a limit of
  // 10, and only New Tab is switched off.
  tab_limit_ = TabLimitForWidth(width());
  Action(menu::kNewTab)->setEnabled(tab_strip_->Tabs()->count() < tab_limit_);
}

// --- Exit -----------------------------------------------------------------------------

bool FrmMain::SaveForExit(FrmIvrelIDE* doc) {
  // Save(false) asks for a file name even if the document has one. A dismissed dialog or a failed
  // write returns false, which stops the exit.
  if (!doc->Save(false)) return false;
  doc->Model()->SetDirty(false);
  return true;
}

// Returns true when the window may close. A single dirty document gets the three-button question
// in its own tab. With several, the tabs from index 1 on are asked about and closed one by one,
// and tab 0 comes last. Tabs closed on the way stay closed even if a later answer is Cancel.
bool FrmMain::RunExitQuestions() {
  const auto dirty_count =
      std::count_if(docs_.begin(), docs_.end(), [](auto* d) { return d->Model()->IsDirty(); });
  if (dirty_count == 0 || settings_.discard_changes) return true;
  if (isMinimized()) BringToFront();
  answer_ = FrmAsk::kUnanswered;
  bool yes_to_all = false;
  if (docs_.size() >= 2) {
    if (dirty_count == 1) {
      for (int i = 0; i < docs_.size(); ++i) {
        if (docs_[i]->Model()->IsDirty()) SelectTab(i);
      }
    } else {
      // Each removal moves the next document to index 1: with A, B and C open, B is handled, then
      // C, and A is left for the question below. Clean documents are closed without a question.
      while (docs_.size() > 1) {
        SelectTab(1);
        FrmIvrelIDE* doc = docs_[1];
        if (doc->Model()->IsDirty()) {
          if (!yes_to_all) {
            FrmAsk ask(this);
            answer_ = ask.Ask();
            if (answer_ == FrmAsk::kCancel) return false;
            // Leaves at once, so this document and all those after it, tab 0 included, are dropped
            // unsaved.
            if (answer_ == FrmAsk::kNoToAll) return true;
            yes_to_all = answer_ == FrmAsk::kYesToAll;
          }
          // After a plain No neither condition holds, and the document goes on to be removed
          // unsaved. A save that doesn't succeed ends the exit with this document still open.
          if ((yes_to_all || answer_ == FrmAsk::kYes) && !SaveForExit(doc)) return false;
        }
        RemoveDocument(1);
      }
    }
  }
  // This is either the only document left or the one dirty tab selected above. After Yes to All it
  // is saved without another question.
  FrmIvrelIDE* active = ActiveDocument();
  if (!active->Model()->IsDirty()) return true;
  if (!yes_to_all) {
    const MsgAnswer answer =
        ShowMessage(this, Txt(txt::kSaveChanges), MsgIcon::kWarning, MsgButtons::kYesNoCancel);
    // The three-button answer is turned into the numbers of FrmAsk, so that answer_ has one
    // meaning on both paths. Whatever is neither Yes nor No counts as Cancel.
    answer_ = answer == MsgAnswer::kYes  ? FrmAsk::kYes
              : answer == MsgAnswer::kNo ? FrmAsk::kNo
                                         : FrmAsk::kCancel;
    if (answer_ == FrmAsk::kCancel) return false;
    if (answer_ == FrmAsk::kNo) return true;
  }
  return SaveForExit(active);
}

void FrmMain::WriteSettingsAtExit() {
  settings_.window_state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
  // A minimized window has no useful size of its own, so the values read at start-up stay in
  // place.
  if (!isMinimized()) {
    settings_.window_width = width() * kTwipsPerPixel;
    settings_.window_height = height() * kTwipsPerPixel;
  }
  WriteExitSettings(settings_file_, settings_, isMinimized());
}

void FrmMain::closeEvent(QCloseEvent* event) {
  // A downloaded update leaves only through its Finish button.
  if (live_update_->IsUpdateReady() || (!exit_confirmed_ && !RunExitQuestions())) {
    // Ignoring the event keeps the window open, with its filter and settings untouched.
    event->ignore();
    return;
  }
  // Should another close event arrive, the questions aren't asked a second time.
  exit_confirmed_ = true;
  hide();
  // The key watch ends before the window is torn down, so eventFilter no longer works on tabs and
  // panels that are about to go.
  qApp->removeEventFilter(this);
  WriteSettingsAtExit();
  // Uses the same path that Start loaded the notes from, beside the settings file.
  window_options_->SidebarWidget()->txtNotes()->Store(NotesPath());
  event->accept();
}

}  // namespace korvex
