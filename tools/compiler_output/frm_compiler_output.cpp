/*
 * Shows compile results in a modeless tool window: a log box above a panel with two parallel
 * lists. A result first goes to the model, whose outcome decides between doing nothing, filling
 * the clipboard and refreshing the widgets; the widgets are then filled from the model. User
 * actions run the other way, changing the model first or storing the new row in it, after which
 * the buttons are enabled anew. A single flag, `syncing_`, keeps the two lists from answering each
 * other's signals.
 */
#include "tools/compiler_output/frm_compiler_output.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui_common/editor_font.h"
#include "ui_common/message_box.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

namespace {

// 560 pixels at 96 dpi.
constexpr int kWindowWidthTwips = 8400;

QFont LogFont() {
  return EditorFont(QString::fromLatin1(kDefaultFontName), 8.25);
}

}  // namespace

void PutOnClipboard(const QString& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return;
  clipboard->clear();
  clipboard->setText(text);
}

FrmCompilerOutput::FrmCompilerOutput(QWidget* owner) : QDialog(owner, Qt::Tool) {
  setObjectName(QStringLiteral("frmCompilerOutput"));
  setWindowTitle(Txt(txt::kCompilerOutput));
  setModal(false);

  txt_log_ = new QPlainTextEdit(this);
  txt_log_->setObjectName(QStringLiteral("txtLog"));
  txt_log_->setReadOnly(true);
  txt_log_->setFont(LogFont());
  txt_log_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txt_log_->setLineWrapMode(QPlainTextEdit::NoWrap);

  cmd_clear_ = new QPushButton(Txt(txt::kClear), this);
  cmd_clear_->setObjectName(QStringLiteral("cmdClear"));
  cmd_save_ = new QPushButton(Txt(txt::kSaveLog), this);
  cmd_save_->setObjectName(QStringLiteral("cmdSave"));
  cmd_close_ = new QPushButton(Txt(txt::kClose), this);
  cmd_close_->setObjectName(QStringLiteral("cmdClose"));
  // Enter presses Close unless another button of the dialog has the focus.
  cmd_close_->setDefault(true);

  fra_offsets_ = new QGroupBox(Txt(txt::kDynamicOffsets), this);
  fra_offsets_->setObjectName(QStringLiteral("fraOffsets"));
  lst_labels_ = new QListWidget(fra_offsets_);
  lst_labels_->setObjectName(QStringLiteral("lstLabels"));
  lst_offsets_ = new QListWidget(fra_offsets_);
  lst_offsets_->setObjectName(QStringLiteral("lstOffsets"));
  for (QListWidget* list : {lst_labels_, lst_offsets_}) {
    // One font and whole-row scrolling keep the rows of both lists level.
    list->setFont(LogFont());
    list->setUniformItemSizes(true);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  }
  cmd_copy_ = new QPushButton(Txt(txt::kCopy), fra_offsets_);
  cmd_copy_->setObjectName(QStringLiteral("cmdCopy"));
  cmd_copy_->setEnabled(false);

  auto* panel = new QHBoxLayout(fra_offsets_);
  panel->addWidget(lst_labels_, 3);
  panel->addWidget(lst_offsets_, 2);
  auto* copy_column = new QVBoxLayout;
  copy_column->addWidget(cmd_copy_);
  copy_column->addStretch();
  panel->addLayout(copy_column);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmd_clear_);
  buttons->addWidget(cmd_save_);
  buttons->addStretch();
  buttons->addWidget(cmd_close_);

  auto* layout = new QVBoxLayout(this);
  // Only the log box has a stretch factor, so it takes the height gained when the user enlarges
  // the window; the offsets panel has a fixed height.
  layout->addWidget(txt_log_, 1);
  layout->addLayout(buttons);
  layout->addWidget(fra_offsets_);

  // Both lists share the same handlers and pass themselves as the source, so moving the row or the
  // scroll bar in either one carries the other along.
  connect(lst_labels_, &QListWidget::currentRowChanged, this,
          [this](int row) { OnRowChanged(lst_labels_, row); });
  connect(lst_offsets_, &QListWidget::currentRowChanged, this,
          [this](int row) { OnRowChanged(lst_offsets_, row); });
  connect(lst_labels_->verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this] { OnScrolled(lst_labels_); });
  connect(lst_offsets_->verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this] { OnScrolled(lst_offsets_); });
  connect(lst_labels_, &QListWidget::itemDoubleClicked, this, &FrmCompilerOutput::CopySelected);
  connect(lst_offsets_, &QListWidget::itemDoubleClicked, this, &FrmCompilerOutput::CopySelected);
  connect(cmd_copy_, &QPushButton::clicked, this, &FrmCompilerOutput::CopySelected);
  connect(cmd_clear_, &QPushButton::clicked, this, [this] {
    // The box is only a view of the model's log, so both are emptied; otherwise Save would still
    // be enabled and write the old text. The lists stay as they are.
    model_.ClearLog();
    txt_log_->clear();
    UpdateButtons();
  });
  connect(cmd_save_, &QPushButton::clicked, this, &FrmCompilerOutput::SaveLog);
  connect(cmd_close_, &QPushButton::clicked, this, &QDialog::hide);

  ApplyHeight();
  UpdateButtons();
}

int FrmCompilerOutput::TwipsToPixels(int twips) const {
  // A twip is 1/1440 inch, so at 96 dpi 15 twips make one pixel and the collapsed height of 4515
  // becomes 301.
  return qRound(twips * logicalDpiY() / 1440.0);
}

void FrmCompilerOutput::ShowCompileResult(const CompileResult& result,
                                          const CompilerOutputModel::CompileContext& context) {
  switch (model_.TakeResult(result, context)) {
    case CompilerOutputModel::Outcome::kNothing:
      return;
    case CompilerOutputModel::Outcome::kClipboard:
      PutOnClipboard(model_.ClipboardText());
      return;
    case CompilerOutputModel::Outcome::kShow:
      break;
  }
  // Without labels the model leaves its rows untouched, so the lists need no refill; ApplyHeight
  // then hides the panel.
  if (!result.labels.empty()) Refill();
  ApplyHeight();
  // The model keeps CR LF for the saved file. The replacement works on a copy, since replace()
  // changes the string it is called on.
  txt_log_->setPlainText(
      QString(model_.LogText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  UpdateButtons();
  show();
  raise();
}

void FrmCompilerOutput::ClearLists() {
  model_.ClearLists();
  Refill();
}

void FrmCompilerOutput::ClearForBatch() {
  // ClearLists leaves the log alone, so the log is emptied here in both the model and the box.
  model_.ClearLog();
  txt_log_->clear();
  ClearLists();
  UpdateButtons();
}

void FrmCompilerOutput::Refill() {
  // Clearing a list and setting its row emit currentRowChanged. Without the flag OnRowChanged
  // would store those passing rows, -1 among them, in the model and lose the selection that is
  // restored below.
  syncing_ = true;
  for (QListWidget* list : {lst_labels_, lst_offsets_}) {
    list->setUpdatesEnabled(false);
    list->clear();
  }
  auto add_rows = [](QListWidget* list, const QStringList& rows) {
    for (const QString& row : rows) {
      // The constructor appends the item to the list, which then owns it. The tooltip shows a text
      // too wide for its column.
      auto* item = new QListWidgetItem(row, list);
      item->setToolTip(row);
    }
  };
  add_rows(lst_labels_, model_.Labels());
  add_rows(lst_offsets_, model_.Offsets());
  // Row -1, as after ClearLists, leaves the list without a current row.
  lst_labels_->setCurrentRow(model_.SelectedRow());
  lst_offsets_->setCurrentRow(model_.SelectedRow());
  for (QListWidget* list : {lst_labels_, lst_offsets_}) list->setUpdatesEnabled(true);
  syncing_ = false;
  UpdateButtons();
}

void FrmCompilerOutput::ApplyHeight() {
  // The panel takes exactly what the taller height adds.
  fra_offsets_->setFixedHeight(TwipsToPixels(CompilerOutputModel::kExpandedHeightTwips -
                                             CompilerOutputModel::kCollapsedHeightTwips) -
                               layout()->spacing());
  fra_offsets_->setVisible(model_.Expanded());
  const int height = model_.Expanded() ? CompilerOutputModel::kExpandedHeightTwips
                                       : CompilerOutputModel::kCollapsedHeightTwips;
  // The two heights are where the window starts; the user may make it larger
  // (long logs) or smaller, down to what still shows a few lines.
  const int extra = model_.Expanded() ? fra_offsets_->height() : 0;
  // At 96 dpi the least size is 280 by 120 pixels, plus the panel's height when it shows.
  setMinimumSize(TwipsToPixels(kWindowWidthTwips) / 2, TwipsToPixels(1800) + extra);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  // The constructor's call sets the starting width and later calls keep the current one. The
  // height is set anew each time, because the panel may have come or gone.
  const int width = sized_ ? this->width() : TwipsToPixels(kWindowWidthTwips);
  resize(width, TwipsToPixels(height));
  sized_ = true;
}

void FrmCompilerOutput::OnRowChanged(QListWidget* source, int row) {
  if (syncing_) return;
  // The calls below make the other list emit its own signals, which would lead back here without
  // the flag.
  syncing_ = true;
  QListWidget* other = source == lst_labels_ ? lst_offsets_ : lst_labels_;
  other->setCurrentRow(row);
  // setCurrentRow may scroll the other list by itself, so its scroll position is matched
  // afterwards.
  other->verticalScrollBar()->setValue(source->verticalScrollBar()->value());
  model_.SelectRow(row);
  syncing_ = false;
  UpdateButtons();
}

void FrmCompilerOutput::OnScrolled(QListWidget* source) {
  if (syncing_) return;
  syncing_ = true;
  QListWidget* other = source == lst_labels_ ? lst_offsets_ : lst_labels_;
  // With per-item scrolling the bar's value counts rows, so the same value puts the same row at
  // the top of both lists.
  other->verticalScrollBar()->setValue(source->verticalScrollBar()->value());
  syncing_ = false;
  UpdateButtons();
}

void FrmCompilerOutput::UpdateButtons() {
  cmd_copy_->setEnabled(model_.CopyEnabled());
  cmd_clear_->setEnabled(model_.CanClear());
  cmd_save_->setEnabled(model_.CanSave());
}

void FrmCompilerOutput::CopySelected() {
  // A double-click arrives here even while the Copy button is disabled, so the rule is checked
  // again: on a batch heading nothing is copied.
  if (model_.CopyEnabled()) PutOnClipboard(model_.SelectedOffset());
}

void FrmCompilerOutput::SaveLog() {
  if (!model_.CanSave()) return;
  const QString path =
      QFileDialog::getSaveFileName(this, QString(), QString(), Txt(txt::kCompilerLogFiles));
  // An empty path means that the user cancelled the file dialog, which is no error and gets no
  // message.
  if (path.isEmpty()) return;
  if (!model_.SaveLog(path)) {
    ShowMessage(this, Txt(txt::kFileNotSaved), MsgIcon::kWarning);
  }
}

}  // namespace korvex
