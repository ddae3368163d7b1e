/*
 * Runs the batch window: the user picks a ROM and a folder and ticks scripts and headers, and
 * Compile feeds the scripts one after another to the compiler on the GUI thread. Open loads the
 * settings if the window is hidden, and done or the destructor writes them back. Between scripts
 * the loop lets events through; Cancel and the close paths then only set flags, on which Compile
 * acts. Meanwhile running_ holds off a second batch, a refill by F5 and an early close. The host
 * supplies the compiler state and optional callbacks for the output window and the log switch.
 */
#include "tools/batch_compiler/frm_batch_compiler.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "tools/compiler_output/frm_compiler_output.h"
#include "ui_common/file_kind.h"
#include "ui_common/ini_file.h"
#include "ui_common/message_box.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

namespace {

// Returns the widget with its own type, so that a control can be created, named and stored in one
// expression.
template <typename W>
W* Named(W* widget, const char* object_name, const QString& accessible) {
  widget->setObjectName(QString::fromLatin1(object_name));
  widget->setAccessibleName(accessible);
  return widget;
}

void TickAll(QListWidget* list, bool on) {
  for (int i = 0; i < list->count(); ++i)
    list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void Fill(QListWidget* list, const QStringList& names) {
  list->clear();
  for (const QString& name : names) {
    // Passing the list to the constructor appends the item and makes the list its owner. Rows
    // start unticked, so a refill loses earlier ticks.
    auto* item = new QListWidgetItem(name, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  if (list->count() > 0) list->setCurrentRow(0);
}

// Both arrays are indexed like StdHeader; a change of order there must be made here too.
constexpr int kIncludeTexts[kStdHeaderCount] = {txt::kIncludeStd, txt::kIncludeStdItems,
                                                txt::kIncludeStdPoke, txt::kIncludeStdAttacks};
constexpr const char* kIncludeNames[kStdHeaderCount] = {"chkStd", "chkStdItems", "chkStdPoke",
                                                        "chkStdAttacks"};

}  // namespace

FrmBatchCompiler::FrmBatchCompiler(BatchCompilerHost host, QWidget* owner)
    : QDialog(owner, Qt::Tool), host_(std::move(host)) {
  setObjectName(QStringLiteral("frmBatch"));
  setWindowTitle(Txt(txt::kBatchCompiler));
  setModal(false);

  lbl_rom_ = new QLabel(Txt(txt::kBatchRom), this);
  Named(lbl_rom_, "lblRom", lbl_rom_->text());
  txt_rom_ = Named(new QLineEdit(this), "txtRom", lbl_rom_->text());
  txt_rom_->setReadOnly(true);
  lbl_rom_->setBuddy(txt_rom_);
  cmd_rom_ = Named(new QPushButton(QStringLiteral("..."), this), "cmdRom", QStringLiteral("..."));
  cmd_rom_->setAutoDefault(false);
  cmd_rom_->setMaximumWidth(cmd_rom_->fontMetrics().horizontalAdvance(QStringLiteral("....")) * 3);

  lbl_files_ = new QLabel(Txt(txt::kBatchFiles), this);
  Named(lbl_files_, "lblFiles", lbl_files_->text());
  lst_scripts_ =
      Named(new QListWidget(this), "lstScripts", lbl_files_->text() + QStringLiteral(" (IVC)"));
  lst_headers_ =
      Named(new QListWidget(this), "lstHeaders", lbl_files_->text() + QStringLiteral(" (IVH)"));
  lbl_files_->setBuddy(lst_scripts_);

  cmd_browse_ = new QPushButton(Txt(txt::kBatchBrowse), this);
  Named(cmd_browse_, "cmdBrowse", cmd_browse_->text());
  cmd_compile_ = new QPushButton(Txt(txt::kBatchCompile), this);
  Named(cmd_compile_, "cmdCompile", cmd_compile_->text());
  // There is no ROM and no script yet; UpdateCompileButton enables it once both are there.
  cmd_compile_->setEnabled(false);
  cmd_cancel_ = new QPushButton(Txt(txt::kCancel), this);
  Named(cmd_cancel_, "cmdCancel", cmd_cancel_->text());
  cmd_cancel_->hide();
  // In a dialog, Enter would otherwise press an auto-default button and could start a batch by
  // accident.
  for (QPushButton* b : {cmd_browse_, cmd_compile_, cmd_cancel_}) b->setAutoDefault(false);
  chk_select_all_ = new QCheckBox(Txt(txt::kBatchSelectAll), this);
  Named(chk_select_all_, "chkSelectAll", chk_select_all_->text());

  fra_options_ = new QGroupBox(Txt(txt::kBatchOptions), this);
  Named(fra_options_, "fraOptions", fra_options_->title());
  auto* options = new QVBoxLayout(fra_options_);
  for (int i = 0; i < kStdHeaderCount; ++i) {
    auto* box = new QCheckBox(Txt(kIncludeTexts[i]), fra_options_);
    chk_include_[i] = Named(box, kIncludeNames[i], box->text());
    options->addWidget(box);
  }
  chk_show_log_ = new QCheckBox(Txt(txt::kBatchShowLog), fra_options_);
  Named(chk_show_log_, "chkShowLog", chk_show_log_->text());
  options->addWidget(chk_show_log_);

  prg_batch_ = Named(new QProgressBar(this), "prgBatch", windowTitle());
  prg_batch_->setFormat(QStringLiteral("%v / %m"));
  prg_batch_->hide();

  auto* rom_row = new QHBoxLayout;
  rom_row->addWidget(lbl_rom_);
  rom_row->addWidget(txt_rom_, 1);
  rom_row->addWidget(cmd_rom_);
  auto* lists = new QHBoxLayout;
  lists->addWidget(lst_scripts_);
  lists->addWidget(lst_headers_);
  auto* side = new QVBoxLayout;
  side->addWidget(fra_options_);
  side->addStretch(1);
  side->addWidget(cmd_browse_);
  side->addWidget(cmd_compile_);
  side->addWidget(cmd_cancel_);
  auto* left = new QVBoxLayout;
  left->addWidget(lbl_files_);
  left->addLayout(lists, 1);
  left->addWidget(chk_select_all_);
  auto* body = new QHBoxLayout;
  body->addLayout(left, 1);
  body->addLayout(side);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(rom_row);
  layout->addLayout(body, 1);
  layout->addWidget(prg_batch_);
  resize(520, 320);

  connect(cmd_rom_, &QPushButton::clicked, this, &FrmBatchCompiler::ChooseRom);
  connect(cmd_browse_, &QPushButton::clicked, this, &FrmBatchCompiler::ChooseFolder);
  connect(cmd_compile_, &QPushButton::clicked, this, &FrmBatchCompiler::Compile);
  connect(cmd_cancel_, &QPushButton::clicked, this, &FrmBatchCompiler::Cancel);
  connect(chk_select_all_, &QCheckBox::toggled, this, &FrmBatchCompiler::SelectAll);
  for (QListWidget* list : {lst_scripts_, lst_headers_})
    connect(list, &QListWidget::itemChanged, this, &FrmBatchCompiler::SyncSelectAll);
  // clicked fires for the user only, so the setChecked in Open does not call back into the host.
  connect(chk_show_log_, &QCheckBox::clicked, this, [this](bool on) {
    if (host_.set_log_shown) host_.set_log_shown(on);
  });
}

// The child widgets that WriteSettings reads are still alive here, as the base class deletes them
// after this body has run.
FrmBatchCompiler::~FrmBatchCompiler() {
  if (!settings_written_) WriteSettings();
}

void FrmBatchCompiler::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
    // F5 is swallowed during a batch as well, but the lists stay as they are.
    if (!running_) FillLists();
    return;
  }
  QDialog::keyPressEvent(event);
}

void FrmBatchCompiler::Open() {
  // A window already on screen is only raised, which keeps its ticks, ROM and folder.
  if (!isVisible()) {
    const BatchSettings settings =
        BatchSettings::Read(IniFile(host_.settings_path), host_.program_folder);
    // A folder that is gone lists nothing but is remembered as it was.
    folder_ = settings.file_path;
    lst_scripts_->clear();
    lst_headers_->clear();
    if (QFileInfo(settings.file_path).isDir()) FillLists();
    // Needed when the folder is gone, since FillLists, which otherwise does this, was then
    // skipped.
    SyncSelectAll();
    txt_rom_->setText(settings.last_file);
    chk_show_log_->setChecked(host_.log_shown ? host_.log_shown() : true);
    const QDir program_folder(host_.program_folder);
    for (int i = 0; i < kStdHeaderCount; ++i) {
      const bool present =
          QFileInfo(program_folder.filePath(StdHeaderFile(static_cast<StdHeader>(i)))).isFile();
      // A standard header missing from the program folder can be neither ticked nor chosen,
      // whatever the settings say.
      chk_include_[i]->setEnabled(present);
      chk_include_[i]->setChecked(present && settings.include[i]);
    }
    // FillLists set the button while the ROM box still held its earlier text, so it is worked out
    // again now.
    UpdateCompileButton();
    settings_written_ = false;
  }
  show();
  raise();
  activateWindow();
}

void FrmBatchCompiler::DocumentActivated(const QString& loaded_file) {
  // A ROM already in the box wins over the one just loaded elsewhere, and files that are not ROMs
  // are ignored.
  if (!txt_rom_->text().isEmpty() || !IsRomPath(loaded_file)) return;
  SetRomPath(loaded_file);
}

void FrmBatchCompiler::SetRomPath(const QString& path) {
  txt_rom_->setText(path);
  UpdateCompileButton();
}

void FrmBatchCompiler::SetFolder(const QString& folder) {
  folder_ = folder;
  FillLists();
}

void FrmBatchCompiler::FillLists() {
  {
    // Ticking and flagging rows emits itemChanged, which would run SyncSelectAll for each row of a
    // half-filled list. One call after both fills is enough.
    const QSignalBlocker scripts(lst_scripts_);
    const QSignalBlocker headers(lst_headers_);
    Fill(lst_scripts_, ListScripts(folder_));
    Fill(lst_headers_, ListHeaders(folder_));
  }
  SyncSelectAll();
  UpdateCompileButton();
}

void FrmBatchCompiler::ChooseRom() {
  const QString path = QFileDialog::getOpenFileName(
      this, QString(), QFileInfo(txt_rom_->text()).absolutePath(), Txt(txt::kRomFiles));
  if (!path.isEmpty() && QFileInfo(path).isFile()) SetRomPath(path);
}

void FrmBatchCompiler::ChooseFolder() {
  const QString folder =
      QFileDialog::getExistingDirectory(this, Txt(txt::kChooseScriptFolder), folder_);
  if (!folder.isEmpty()) SetFolder(folder);
}

void FrmBatchCompiler::SelectAll(bool on) {
  {
    // Held back for the same reason: after the first of several rows, SyncSelectAll would find the
    // lists partly ticked and flip the box back.
    const QSignalBlocker scripts(lst_scripts_);
    const QSignalBlocker headers(lst_headers_);
    TickAll(lst_scripts_, on);
    TickAll(lst_headers_, on);
  }
  ShowSelectAll(on);
}

// The box reads "Deselect All" exactly while every row of both lists is ticked.
void FrmBatchCompiler::SyncSelectAll() {
  const int rows = lst_scripts_->count() + lst_headers_->count();
  const int ticked = static_cast<int>(Ticked(lst_scripts_).size() + Ticked(lst_headers_).size());
  // Without this, toggled would run SelectAll. If the user unticks one of five ticked rows, the
  // box goes off and SelectAll(false) would clear the other four.
  const QSignalBlocker block(chk_select_all_);
  // The row test keeps two empty lists, where 0 equals 0, from counting as all ticked.
  chk_select_all_->setChecked(rows > 0 && ticked == rows);
  ShowSelectAll(chk_select_all_->isChecked());
}

void FrmBatchCompiler::ShowSelectAll(bool all_ticked) {
  const QString caption = all_ticked ? Txt(txt::kBatchDeselectAll) : Txt(txt::kBatchSelectAll);
  chk_select_all_->setText(caption);
  chk_select_all_->setAccessibleName(caption);
}

void FrmBatchCompiler::UpdateCompileButton() {
  // This asks for listed scripts, not ticked ones; Compile checks the ticks itself and tells the
  // user.
  cmd_compile_->setEnabled(!running_ && !txt_rom_->text().isEmpty() && lst_scripts_->count() > 0);
}

QStringList FrmBatchCompiler::Ticked(const QListWidget* list) {
  QStringList names;
  for (int i = 0; i < list->count(); ++i) {
    if (list->item(i)->checkState() == Qt::Checked) names << list->item(i)->text();
  }
  return names;
}

void FrmBatchCompiler::SetRunning(bool running) {
  running_ = running;
  // Disabling the options group also disables the boxes inside it, so isEnabled on an include box
  // is false while a batch runs.
  for (QWidget* w : std::initializer_list<QWidget*>{cmd_rom_, lst_scripts_, lst_headers_,
                                                    cmd_browse_, chk_select_all_, fra_options_})
    w->setEnabled(!running);
  cmd_cancel_->setVisible(running);
  cmd_cancel_->setEnabled(running);
  prg_batch_->setVisible(running);
  UpdateCompileButton();
}

void FrmBatchCompiler::Compile() {
  // Events are handled during the loop, so a second call could arrive before the first has
  // returned.
  if (running_ || !host_.state) return;
  BatchJob job;
  job.scripts = Ticked(lst_scripts_);
  job.headers = Ticked(lst_headers_);
  if (job.scripts.isEmpty() && job.headers.isEmpty()) {
    ShowMessage(this, Txt(txt::kNoScriptsSelected), MsgIcon::kWarning);
    return;
  }
  job.rom_path = txt_rom_->text();
  job.folder = folder_;
  job.program_folder = host_.program_folder;
  // Must be read before SetRunning(true), which disables the group and would make each of these
  // false.
  for (int i = 0; i < kStdHeaderCount; ++i)
    job.include[i] = chk_include_[i]->isEnabled() && chk_include_[i]->isChecked();
  job.log_enabled = chk_show_log_->isChecked();
  if (host_.set_log_shown) host_.set_log_shown(job.log_enabled);
  FrmCompilerOutput* output = host_.output ? host_.output() : nullptr;
  // With the log off, the text of an earlier batch stays in the output window.
  if (job.log_enabled && output) output->ClearForBatch();

  compiled_.clear();
  failed_.clear();
  // Clears a request left from the last batch, which would otherwise stop this one before its
  // first script.
  cancel_requested_ = false;
  SetRunning(true);
  prg_batch_->setRange(0, static_cast<int>(job.scripts.size()));
  prg_batch_->setValue(0);
  // The busy pointer shows while the batch runs, but not over a message box.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  for (const QString& name : job.scripts) {
    // Events are let through between scripts only: a compile runs whole,
    // and the compiler writes the ROM file only once a script has succeeded.
    QCoreApplication::processEvents();
    // Tested right after the events, so that a click on Cancel handled just now stops the batch
    // before the next script starts.
    if (cancel_requested_) break;
    // The qualifier is needed because the member Compile hides the free function. Each script of
    // the batch is given the same host state.
    const CompileResult result = korvex::Compile(job.RequestFor(name), *host_.state);
    if (!result.success) {
      failed_ << name;
      // Override cursors form a stack. Taking ours off and putting it back leaves one entry, which
      // the call after the loop removes.
      QApplication::restoreOverrideCursor();
      ShowMessage(this, FromCp1252(result.message), MsgIcon::kWarning);
      QApplication::setOverrideCursor(Qt::WaitCursor);
      emit CompileFailed();
      // Without the ROM every script would fail the same way, one box each.
      if (!QFileInfo(job.rom_path).isFile()) break;
    } else {
      compiled_ << name;
      emit StatusMessage(FromCp1252(result.status_text));
      // The result goes to the output window even with the log off; the context carries
      // log_enabled along with it.
      if (output) {
        CompilerOutputModel::CompileContext context;
        context.batch = true;
        context.log_enabled = job.log_enabled;
        context.script_path = job.ScriptPath(name);
        output->ShowCompileResult(result, context);
      }
    }
    // Failed scripts count as well, so after two of five scripts the bar reads "2 / 5" whatever
    // their outcome.
    prg_batch_->setValue(prg_batch_->value() + 1);
  }
  QApplication::restoreOverrideCursor();
  SetRunning(false);
  // The flag is cleared first, or the next batch would close the window too. close gets through
  // now because SetRunning(false) has reset running_.
  if (close_when_done_) {
    close_when_done_ = false;
    close();
  }
}

void FrmBatchCompiler::Cancel() {
  // Only asks for the stop: the script being compiled finishes first, and without a batch the call
  // does nothing.
  if (running_) cancel_requested_ = true;
}

void FrmBatchCompiler::WriteSettings() {
  BatchSettings settings;
  settings.last_file = txt_rom_->text();
  settings.file_path = folder_;
  for (int i = 0; i < kStdHeaderCount; ++i) settings.include[i] = chk_include_[i]->isChecked();
  IniFile file(host_.settings_path);
  settings.Write(file);
  // Open resets this flag, so the values of one showing are not written a second time by the
  // destructor.
  settings_written_ = true;
}

void FrmBatchCompiler::closeEvent(QCloseEvent* event) {
  if (running_) {
    // The window goes once the script being compiled is done.
    Cancel();
    close_when_done_ = true;
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void FrmBatchCompiler::done(int result) {
  // Escape arrives here through reject, without a close event, so the delay in closeEvent has to
  // be repeated.
  if (running_) {
    Cancel();
    close_when_done_ = true;
    return;
  }
  // A normal close passes here too, as QDialog's close handling calls reject on a visible dialog,
  // so the settings are written on either path.
  if (!settings_written_) WriteSettings();
  QDialog::done(result);
}

}  // namespace korvex
