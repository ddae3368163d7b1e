/*
 * Carries out the main window's commands for backup, revert, printing, colours, fonts and zoom,
 * and opens several dialogs. The constructor ties the menu items to methods, and Start then
 * applies the stored auto-save choice. Text commands act on the document that is active when they
 * run, while font and colour changes go to every open document and into the shared settings. Items
 * that depend on the document, the font size or installed programs are brought up to date as their
 * menu opens.
 */
#include "editor/file_commands.h"

#include <QAction>
#include <QColorDialog>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>

#include "editor/auto_save_timer.h"
#include "editor/code_edit.h"
#include "editor/frm_ivrel_ide.h"
#include "editor/frm_main.h"
#include "editor/line_number_gutter.h"
#include "editor/menu_names.h"
#include "editor/script_printer.h"
#include "editor/sibling_programs.h"
#include "editor/status_panels.h"
#include "tools/about/frm_about.h"
#include "tools/associate/frm_associate.h"
#include "tools/auto_save/frm_auto_save.h"
#include "tools/script_templates/frm_template.h"
#include "ui_common/editor_font.h"
#include "ui_common/file_kind.h"
#include "ui_common/message_box.h"
#include "ui_common/settings.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

namespace {
constexpr int kBackupExists = 1016;
constexpr int kPrintingDone = 1015;

// Packs red into the lowest byte, then green, then blue, and drops alpha. Red 255, green 128, blue
// 0 gives 255 + 128 * 256 = 33023.
qint32 StoredColor(const QColor& c) {
  return static_cast<qint32>(c.red() | (c.green() << 8) | (c.blue() << 16));
}
}  // namespace

// Swaps the last three characters without looking for a dot, so the path is expected to end in a
// three-letter extension: "map.txt" becomes "map.bak".
QString BackupPath(const QString& path) {
  return path.left(path.size() - 3) + QStringLiteral("bak");
}

// Copies the file as it is on disk. The callback is asked only when a backup already exists, and a
// refusal gives kKept, which callers can tell apart from a failure.
BackupResult WriteBackup(const QString& path, const std::function<bool()>& overwrite) {
  QFile source(path);
  if (!source.open(QIODevice::ReadOnly)) return BackupResult::kFailed;
  const QByteArray bytes = source.readAll();
  // readAll returns whatever it got before an error, so without this test a partly read file could
  // replace a good backup.
  if (source.error() != QFileDevice::NoError) return BackupResult::kFailed;
  const QString target = BackupPath(path);
  if (QFileInfo::exists(target) && !overwrite()) return BackupResult::kKept;
  // Written beside and renamed over the old backup: a failed write keeps it.
  QSaveFile file(target);
  // The new backup takes its final name only in commit. After a short write commit is skipped, and
  // QSaveFile discards the temporary file.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    return BackupResult::kFailed;
  return BackupResult::kWritten;
}

QString DateTimeStamp(const QDateTime& when, const QLocale& locale) {
  // The user's time format without its time zone.
  static const QRegularExpression kZone(QStringLiteral("\\s*t+\\s*"));
  // The pattern takes the zone letters together with the spaces around them, so "HH:mm:ss t"
  // becomes "HH:mm:ss". The time follows the locale, while the date keeps a fixed day/month/year
  // order.
  QString time_format = locale.timeFormat(QLocale::LongFormat);
  time_format.remove(kZone);
  return QStringLiteral("'") + locale.toString(when.time(), time_format.trimmed()) +
         QLatin1Char(' ') + when.date().toString(QStringLiteral("dd/MM/yyyy"));
}

// Between the limits the current states come back unchanged, so an item greyed at a limit does not
// recover here. Whoever moves the size away from a limit must enable it first, as Zoom does.
ZoomItems ZoomLimits(double points, ZoomItems current) {
  if (points <= kZoomOutLimit) return {true, false};
  if (points >= kZoomInLimit) return {false, true};
  return current;
}

// The menu items and menus must already exist in the main window, because they are looked up and
// connected here.
FileCommands::FileCommands(FrmMain* main, Settings& settings)
    : QObject(main), main_(main), settings_(settings) {
  // The timer is given a function rather than a document, so it can ask for the active one each
  // time.
  auto_save_ = new AutoSaveTimer([main] { return main->ActiveDocument(); }, this);
  for (int i = 0; i < kCustomColors; ++i) QColorDialog::setCustomColor(i, Qt::white);

  Connect(menu::kBackup, &FileCommands::Backup);
  Connect(menu::kRevert, &FileCommands::Revert);
  Connect(menu::kInsertDateTime, &FileCommands::InsertDateTime);
  Connect(menu::kPrint, &FileCommands::Print);
  Connect(menu::kResetColors, &FileCommands::ResetColors);
  Connect(menu::kFont, &FileCommands::ChooseFont);
  Connect(menu::kResetFont, &FileCommands::ResetFont);
  Connect(menu::kAutoSave, &FileCommands::OpenAutoSave);
  Connect(menu::kScriptTemplates, &FileCommands::OpenTemplates);
  Connect(menu::kAbout, &FileCommands::OpenAbout);
  Connect(menu::kAssociate, &FileCommands::OpenAssociate);
  // Connected to triggered, which setChecked does not emit, so RefreshDocumentItems can set the
  // mark without calling SetReadOnly again.
  connect(main->Action(menu::kReadOnly), &QAction::triggered, this, &FileCommands::SetReadOnly);
  connect(main->Action(menu::kBackColor), &QAction::triggered, this, [this] { ChooseColor(true); });
  connect(main->Action(menu::kForeColor), &QAction::triggered, this,
          [this] { ChooseColor(false); });
  connect(main->Action(menu::kZoomIn), &QAction::triggered, this, [this] { Zoom(1); });
  connect(main->Action(menu::kZoomOut), &QAction::triggered, this, [this] { Zoom(-1); });

  // Evaluated at the click, not now: the path of the loaded ROM, or an empty string when there is
  // no document or its current slot is not a ROM. The connections below keep their own copies of
  // this lambda.
  const auto rom_argument = [this] {
    FrmIvrelIDE* doc = main_->ActiveDocument();
    return doc && doc->Model()->CurrentSlotIsRom() ? doc->Model()->LoadedFile() : QString();
  };
  connect(main->Action(menu::kGapscan), &QAction::triggered, this, [rom_argument] {
    StartSiblingProgram(SiblingProgram::kGapscan, ProgramFolder(), rom_argument());
  });
  connect(main->Action(menu::kDravik), &QAction::triggered, this, [rom_argument] {
    StartSiblingProgram(SiblingProgram::kDravik, ProgramFolder(), rom_argument());
  });
  connect(main->Action(menu::kGuide), &QAction::triggered, this,
          [] { OpenGuide(DataFolderPath()); });
  // Looked up at each opening of the menu, so a program added or removed during the run is
  // noticed.
  connect(main->Menu(menu::kTools), &QMenu::aboutToShow, this, [this] {
    main_->Action(menu::kGapscan)
        ->setEnabled(SiblingProgramPresent(SiblingProgram::kGapscan, ProgramFolder()));
    main_->Action(menu::kDravik)
        ->setEnabled(SiblingProgramPresent(SiblingProgram::kDravik, ProgramFolder()));
  });
  connect(main->Menu(menu::kHelp), &QMenu::aboutToShow, this, [this] {
    main_->Action(menu::kGuide)->setEnabled(!GuidePath(DataFolderPath()).isEmpty());
  });
  connect(main->Menu(menu::kFile), &QMenu::aboutToShow, this, &FileCommands::RefreshFileMenu);
  connect(main->Menu(menu::kFormat), &QMenu::aboutToShow, this, &FileCommands::RefreshFormatMenu);
}

FileCommands::~FileCommands() = default;

FrmAutoSave* FileCommands::AutoSaveDialog() const {
  return frm_auto_save_;
}

FrmAssociate* FileCommands::AssociateDialog() const {
  return frm_associate_;
}

FrmTemplate* FileCommands::TemplatesWindow() const {
  return frm_template_;
}

// The lambda drops the checked flag that triggered carries, since these commands take no
// arguments.
void FileCommands::Connect(const char* action, void (FileCommands::*command)()) {
  connect(main_->Action(QString::fromLatin1(action)), &QAction::triggered, this,
          [this, command] { (this->*command)(); });
}

void FileCommands::Start() {
  const AutoSaveChoice choice = ReadAutoSave(main_->SettingsFile());
  auto_save_->Apply(choice.enabled, choice.seconds);
  QAction* item = main_->Action(menu::kAutoSave);
  // Only the mark is to change here; with the item's signals blocked, nothing connected to it
  // reacts.
  const QSignalBlocker block(item);
  item->setChecked(choice.enabled);
  RefreshFormatMenu();
}

void FileCommands::RefreshDocumentItems(FrmIvrelIDE* doc) {
  const bool read_only = doc->txtCode()->isReadOnly();
  main_->Action(menu::kRevert)->setEnabled(doc->Model()->States().revert);
  main_->Action(menu::kBackup)->setEnabled(!doc->Model()->LoadedFile().isEmpty());
  // no_printer_ is the answer from the last time the File menu opened, so calls from elsewhere do
  // not query the print system.
  main_->Action(menu::kPrint)->setEnabled(doc->Model()->States().save_as && !no_printer_);
  main_->Action(menu::kReadOnly)->setChecked(read_only);
  // A read-only document offers neither Undo nor Redo, even when its model still has steps to take
  // back.
  main_->Action(menu::kUndo)->setEnabled(!read_only && doc->Model()->CanUndo());
  main_->Action(menu::kRedo)->setEnabled(!read_only && doc->Model()->CanRedo());
}

void FileCommands::RefreshFileMenu() {
  // Asked only as the menu opens: the answer can take the print system a while.
  no_printer_ = !PrinterInstalled();
  if (FrmIvrelIDE* doc = main_->ActiveDocument()) RefreshDocumentItems(doc);
}

void FileCommands::RefreshFormatMenu() {
  FrmIvrelIDE* doc = main_->ActiveDocument();
  if (!doc) return;
  QAction* in = main_->Action(menu::kZoomIn);
  QAction* out = main_->Action(menu::kZoomOut);
  // The items' present states are passed in because ZoomLimits hands them back for a size between
  // the limits.
  const ZoomItems items =
      ZoomLimits(doc->txtCode()->font().pointSizeF(), {in->isEnabled(), out->isEnabled()});
  in->setEnabled(items.zoom_in);
  out->setEnabled(items.zoom_out);
}

// --- Edit menu ---------------------------------------------------------------------

void FileCommands::Backup() {
  FrmIvrelIDE* doc = main_->ActiveDocument();
  const QString path = doc->Model()->LoadedFile();
  if (path.isEmpty()) return;
  // The bytes come from the file, so unsaved edits are not in the backup. Answering No ends
  // quietly; only a failure is reported.
  const BackupResult result = WriteBackup(path, [this] {
    return ShowMessage(main_, Txt(kBackupExists), MsgIcon::kWarning, MsgButtons::kYesNo) ==
           MsgAnswer::kYes;
  });
  if (result == BackupResult::kFailed) {
    ShowMessage(main_, Txt(txt::kFileNotSaved), MsgIcon::kError);
  }
}

void FileCommands::Revert() {
  FrmIvrelIDE* doc = main_->ActiveDocument();
  // Reverting needs unsaved changes, a slot that is not a ROM, and a file to read the text back
  // from.
  if (!doc->Model()->IsDirty() || doc->Model()->CurrentSlotIsRom() ||
      doc->Model()->LoadedFile().isEmpty())
    return;
  doc->LoadFile();
  main_->Action(menu::kRevert)->setEnabled(false);
}

void FileCommands::SetReadOnly(bool on) {
  FrmIvrelIDE* doc = main_->ActiveDocument();
  doc->txtCode()->setReadOnly(on);
  // Undo and Redo depend on the read-only state, so the items are refreshed at once.
  RefreshDocumentItems(doc);
}

// Inserts at the caret when nothing is selected. The date command and the templates window both
// come through here.
void FileCommands::ReplaceSelection(const QString& text) {
  CodeEdit* code = main_->ActiveDocument()->txtCode();
  // A text cursor edits the document directly and ignores the widget's read-only flag, so the flag
  // has to be tested here.
  if (code->isReadOnly()) return;
  code->textCursor().insertText(text);
}

void FileCommands::InsertDateTime() {
  ReplaceSelection(DateTimeStamp(QDateTime::currentDateTime()));
}

void FileCommands::Print() {
  FrmIvrelIDE* doc = main_->ActiveDocument();
  // Asks for a printer again instead of using no_printer_, which is only as fresh as the last
  // opening of the File menu.
  if (!PrinterInstalled() || doc->Model()->IsEmpty()) return;
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, doc);
  dialog.setObjectName(QStringLiteral("dlgPrint"));
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  if (dialog.exec() != QDialog::Accepted) return;
  const CodeEdit* code = doc->txtCode();
  // The message appears only when PrintScript returns more than zero; any other result ends
  // without one.
  if (PrintScript(printer, doc->Model()->Caption(), code->toPlainText(), code->font(),
                  code->palette().color(QPalette::Text)) > 0) {
    main_->Status()->ShowMessage(Txt(kPrintingDone));
  }
}

// --- Format menu ---------------------------------------------------------------------

void FileCommands::ChooseColor(bool background) {
  FrmIvrelIDE* doc = main_->ActiveDocument();
  const QColor current =
      doc->txtCode()->palette().color(background ? QPalette::Base : QPalette::Text);
  const QColor chosen = QColorDialog::getColor(current, doc);
  // A cancelled dialog returns an invalid colour, which leaves the settings and the documents as
  // they were.
  if (chosen.isValid()) {
    (background ? settings_.background_color : settings_.foreground_color) = StoredColor(chosen);
    // The setting is written before this loop because ApplyFormat is given only the document, not
    // the new colour.
    for (int i = 0; i < main_->DocumentCount(); ++i) main_->ApplyFormat(main_->Document(i));
  }
  doc->txtCode()->viewport()->update();
}

void FileCommands::ResetColors() {
  settings_.background_color = kSystemWindowColor;
  settings_.foreground_color = kSystemWindowTextColor;
  for (int i = 0; i < main_->DocumentCount(); ++i) main_->ApplyFormat(main_->Document(i));
  main_->ActiveDocument()->txtCode()->viewport()->update();
}

void FileCommands::StoreFont(const QFont& font) {
  settings_.font_name = font.family();
  settings_.font_size = font.pointSizeF();
  settings_.font_bold = font.bold();
  settings_.font_italic = font.italic();
}

void FileCommands::RebuildGutter(FrmIvrelIDE* doc) {
  if (LineNumberGutter* gutter = LineNumberGutter::Of(doc->txtCode())) gutter->Rebuild();
}

// With keep_sizes each document takes the new family and style but stays at its own size, so
// documents at 10 and 14 points remain so. The font is copied for each document, so one document's
// size does not carry over to the next.
void FileCommands::ApplyFontToAll(const QFont& font, bool keep_sizes) {
  for (int i = 0; i < main_->DocumentCount(); ++i) {
    CodeEdit* code = main_->Document(i)->txtCode();
    QFont f = font;
    if (keep_sizes) f.setPointSizeF(code->font().pointSizeF());
    code->setFont(f);
  }
}

void FileCommands::ChooseFont() {
  FrmIvrelIDE* doc = main_->ActiveDocument();
  CodeEdit* code = doc->txtCode();
  bool ok = false;
  QFont chosen =
      QFontDialog::getFont(&ok, code->font(), doc, QString(),
                           QFontDialog::ScalableFonts | QFontDialog::DontUseNativeDialog);
  if (!ok) return;
  // Clamped before it is applied and stored, so the documents and the settings get the same size
  // within the limits.
  chosen.setPointSizeF(
      std::clamp(chosen.pointSizeF(), double(kMinFontPoints), double(kMaxFontPoints)));
  // Painting is held back until the font and the gutter have both changed, so the active document
  // does not show them out of step. Each path from here must turn updates on again.
  code->setUpdatesEnabled(false);
  ApplyFontToAll(chosen, false);
  StoreFont(chosen);
  RebuildGutter(doc);
  code->setUpdatesEnabled(true);
}

// Steps each document from its own size, so with a step of 1, documents at 10 and 14 points go to
// 11 and 15. The settings keep the active document's size.
void FileCommands::Zoom(int points) {
  FrmIvrelIDE* doc = main_->ActiveDocument();
  doc->txtCode()->setUpdatesEnabled(false);
  for (int i = 0; i < main_->DocumentCount(); ++i) {
    CodeEdit* code = main_->Document(i)->txtCode();
    QFont f = code->font();
    f.setPointSizeF(f.pointSizeF() + points);
    code->setFont(f);
  }
  settings_.font_size = doc->txtCode()->font().pointSizeF();
  RebuildGutter(doc);
  // A step away from one limit makes the opposite item usable again. This must come before
  // RefreshFormatMenu, which keeps the present states between the limits: after zooming in from
  // the lower limit, Zoom Out would otherwise stay grey.
  main_->Action(points > 0 ? menu::kZoomOut : menu::kZoomIn)->setEnabled(true);
  RefreshFormatMenu();
  doc->txtCode()->setUpdatesEnabled(true);
}

void FileCommands::ResetFont() {
  FrmIvrelIDE* doc = main_->ActiveDocument();
  doc->txtCode()->setUpdatesEnabled(false);
  ApplyFontToAll(EditorFont(QString::fromLatin1(kDefaultFontName), kDefaultFontPoints), false);
  // The name is stored as such: a desktop that has the font shows it.
  settings_.font_name = QString::fromLatin1(kDefaultFontName);
  settings_.font_size = kDefaultFontPoints;
  settings_.font_bold = settings_.font_italic = false;
  RebuildGutter(doc);
  // The size before the reset may have been at a limit with one item greyed, so both are enabled.
  main_->Action(menu::kZoomIn)->setEnabled(true);
  main_->Action(menu::kZoomOut)->setEnabled(true);
  doc->txtCode()->setUpdatesEnabled(true);
}

// --- Windows ---------------------------------------------------------------------

void FileCommands::OpenAutoSave() {
  // The item only opens the dialog: its mark follows the dialog's OK.
  QAction* item = main_->Action(menu::kAutoSave);
  {
    // The click has already flipped the mark, so it is set back to whether the timer is running;
    // cancelling the dialog then leaves it correct.
    const QSignalBlocker block(item);
    item->setChecked(auto_save_->IsRunning());
  }
  // The dialog is created and connected once, then reused. Connecting at each opening would run
  // the handler several times for one OK.
  if (!frm_auto_save_) {
    frm_auto_save_ = new FrmAutoSave(main_->SettingsFile().Path(), main_);
    connect(frm_auto_save_, &FrmAutoSave::Accepted, this, [this](const AutoSaveChoice& choice) {
      // The timer, the shared settings and the menu mark change together here, so all three agree
      // after OK.
      auto_save_->Apply(choice.enabled, choice.seconds);
      settings_.auto_save = choice.enabled ? 1 : 0;
      settings_.save_interval = choice.seconds;
      QAction* auto_save_item = main_->Action(menu::kAutoSave);
      const QSignalBlocker block(auto_save_item);
      auto_save_item->setChecked(choice.enabled);
    });
  }
  frm_auto_save_->show();
  // show does nothing visible for a window that is already open behind others, so it is also
  // raised and activated.
  frm_auto_save_->raise();
  frm_auto_save_->activateWindow();
}

void FileCommands::OpenAssociate() {
  if (!frm_associate_) {
    frm_associate_ = new FrmAssociate(AssociationPlaces::FromEnvironment(), main_);
  }
  frm_associate_->show();
  frm_associate_->raise();
  frm_associate_->activateWindow();
}

void FileCommands::OpenTemplates() {
  if (!frm_template_) {
    frm_template_ = new FrmTemplate(main_->SettingsFile().Path(), DataFolderPath(), main_);
    // ReplaceSelection looks up the active document when the request arrives, so a template goes
    // into the document active then, not the one active when the window was opened.
    connect(frm_template_, &FrmTemplate::InsertRequested, this, &FileCommands::ReplaceSelection);
  }
  frm_template_->show();
  frm_template_->raise();
  frm_template_->activateWindow();
}

void FileCommands::OpenAbout() {
  // Built at first use with the main window as its parent; later calls show the same window.
  if (!frm_about_) frm_about_ = new FrmAbout(main_);
  frm_about_->show();
  frm_about_->raise();
  frm_about_->activateWindow();
}

}  // namespace korvex
