#include "tools/command_help/frm_help.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "core/command_help.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {
namespace {

constexpr int kMargin = 8;
constexpr int kListRight = 16;  // the list's distance from the window's right edge
constexpr int kDesignWidth = 440;
constexpr int kListMinimum = 150;

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

HelpWords LocalWords() {
  HelpWords words;
  words.needed_bytes = Txt(txt::kNeededBytes).toStdString();
  words.parameters = Txt(txt::kParameters).toStdString();
  words.no_parameters = Txt(txt::kNoParametersRequired).toStdString();
  words.game_note = Txt(txt::kGameNote).toStdString();
  return words;
}

// Fits a label to its text at a given width; word-wrapped labels grow downward.
void PlaceLabel(QLabel* label, int x, int y, int width) {
  const int height = label->wordWrap() ? label->heightForWidth(width) : label->sizeHint().height();
  label->setGeometry(x, y, width, std::max(height, label->fontMetrics().height()));
}

}  // namespace

FrmHelp::FrmHelp(QWidget* owner) : QDialog(owner, Qt::Tool) {
  setObjectName(QStringLiteral("frmHelp"));
  const QString caption = Txt(txt::kCommandHelp);
  setWindowTitle(caption);
  setAccessibleName(caption);
  setModal(false);

  // A light panel on a slightly darker window.
  QPalette window_palette = palette();
  window_palette.setColor(QPalette::Window, palette().color(QPalette::Window).darker(106));
  setPalette(window_palette);
  setAutoFillBackground(true);

  fra_panel_ = new QFrame(this);
  fra_panel_->setObjectName(QStringLiteral("fraPanel"));
  fra_panel_->setAccessibleName(caption);
  fra_panel_->setFrameShape(QFrame::StyledPanel);
  fra_panel_->setFrameShadow(QFrame::Plain);
  QPalette panel_palette = fra_panel_->palette();
  panel_palette.setColor(QPalette::Window, palette().color(QPalette::Base).darker(103));
  fra_panel_->setPalette(panel_palette);
  fra_panel_->setAutoFillBackground(true);

  lbl_command_ = new QLabel(fra_panel_);
  lbl_command_->setObjectName(QStringLiteral("lblCommand"));
  QFont bold = lbl_command_->font();
  bold.setBold(true);
  lbl_command_->setFont(bold);
  lbl_command_->setTextFormat(Qt::PlainText);

  cbo_list_ = new QComboBox(fra_panel_);
  cbo_list_->setObjectName(QStringLiteral("cboList"));
  cbo_list_->setAccessibleName(caption);
  cbo_list_->setEditable(true);
  cbo_list_->setInsertPolicy(QComboBox::NoInsert);
  cbo_list_->setCompleter(nullptr);  // the window completes by its own rules
  cbo_list_->setMaxVisibleItems(20);
  cbo_list_->setUpdatesEnabled(false);
  for (const std::string& entry : HelpEntries()) cbo_list_->addItem(FromUtf8(entry));
  cbo_list_->setUpdatesEnabled(true);
  cbo_list_->lineEdit()->installEventFilter(this);
  cbo_list_->installEventFilter(this);

  lbl_description_ = new QLabel(fra_panel_);
  lbl_description_->setObjectName(QStringLiteral("lblDescription"));
  lbl_description_->setWordWrap(true);
  lbl_description_->setTextFormat(Qt::PlainText);

  lin_separator_ = new QFrame(fra_panel_);
  lin_separator_->setObjectName(QStringLiteral("linSeparator"));
  lin_separator_->setFrameShape(QFrame::HLine);
  lin_separator_->setFrameShadow(QFrame::Sunken);

  lbl_needed_bytes_ = new QLabel(fra_panel_);
  lbl_needed_bytes_->setObjectName(QStringLiteral("lblNeededBytes"));
  lbl_needed_bytes_->setTextFormat(Qt::PlainText);

  lbl_params_ = new QLabel(fra_panel_);
  lbl_params_->setObjectName(QStringLiteral("lblParams"));
  lbl_params_->setWordWrap(true);
  lbl_params_->setTextFormat(Qt::PlainText);

  // The card's texts can be selected and copied.
  for (QLabel* label : {lbl_command_, lbl_description_, lbl_needed_bytes_, lbl_params_})
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);

  connect(cbo_list_, &QComboBox::currentIndexChanged, this, [this](int index) { ShowCard(index); });
  connect(cbo_list_->lineEdit(), &QLineEdit::textEdited, this, &FrmHelp::OnTextEdited);

  resize(kDesignWidth, 200);
  setMinimumWidth(320);
  ShowCard(0);
}

int FrmHelp::CurrentEntry() const {
  return cbo_list_->currentIndex();
}

void FrmHelp::OpenAtFirstEntry() {
  SelectEntry(0);
  ShowWindow();
}

void FrmHelp::OpenForLine(const QString& line) {
  SelectEntry(0);
  SelectEntry(HelpEntryForLine(line.toStdString()));
  ShowWindow();
}

void FrmHelp::ShowWindow() {
  DoLayout();
  show();
  raise();
  activateWindow();
}

void FrmHelp::SelectEntry(int entry) {
  if (entry < 0 || entry >= cbo_list_->count()) return;
  if (entry == cbo_list_->currentIndex()) {
    // The typed text may differ from the entry; the entry's own text comes back.
    cbo_list_->setEditText(cbo_list_->itemText(entry));
    ShowCard(entry);
    return;
  }
  cbo_list_->setCurrentIndex(entry);
}

void FrmHelp::ShowCard(int entry) {
  const std::optional<HelpCard> card = HelpCardForEntry(entry, LocalWords());
  if (!card) return;  // the separator
  lbl_command_->setText(FromUtf8(card->command_line));
  lbl_description_->setText(FromUtf8(card->description));
  lbl_needed_bytes_->setText(FromUtf8(card->needed_bytes));
  lbl_params_->setText(FromUtf8(card->parameters));
  // Labels are named by what they hold, so a screen reader reads the card.
  for (QLabel* label : {lbl_command_, lbl_description_, lbl_needed_bytes_, lbl_params_})
    label->setAccessibleName(label->text());
  DoLayout();
}

int FrmHelp::WidestCommandLine() {
  if (widest_command_ == 0) {
    const QFontMetrics metrics = lbl_command_->fontMetrics();
    for (int entry = 0; entry < cbo_list_->count(); ++entry) {
      if (const std::optional<HelpCard> card = HelpCardForEntry(entry))
        widest_command_ =
            std::max(widest_command_, metrics.horizontalAdvance(FromUtf8(card->command_line)));
    }
  }
  return widest_command_;
}

// The panel spans the window less 8 pixels each side; the labels the panel less
// 8 each side; the window's height follows the card, so it grows and shrinks
// with the text.
void FrmHelp::DoLayout() {
  const int panel_width = width() - 2 * kMargin;
  const int inner = panel_width - 2 * kMargin;
  const QSize list_size(std::max(cbo_list_->sizeHint().width(), kListMinimum),
                        cbo_list_->sizeHint().height());
  // At the narrowest, the longest command line still fits beside the list.
  const int least_width = WidestCommandLine() + list_size.width() + 5 * kMargin;
  if (minimumWidth() < least_width) setMinimumWidth(least_width);
  cbo_list_->setGeometry(width() - kListRight - list_size.width() - kMargin, kMargin,
                         list_size.width(), list_size.height());
  const int command_width = std::max(inner - list_size.width() - kMargin, 40);
  const int command_height = lbl_command_->sizeHint().height();
  lbl_command_->setGeometry(kMargin, kMargin + (list_size.height() - command_height) / 2,
                            command_width, command_height);
  const int top = kMargin + std::max(list_size.height(), command_height) + kMargin;
  PlaceLabel(lbl_description_, kMargin, top, inner);
  lin_separator_->setGeometry(kMargin, lbl_description_->geometry().bottom() + 1 + kMargin, inner,
                              2);
  PlaceLabel(lbl_needed_bytes_, kMargin, lin_separator_->geometry().bottom() + 1 + kMargin, inner);
  // 16 pixels below the needed-bytes line's top, or below its text where the font is larger.
  const int params_top =
      lbl_needed_bytes_->y() + std::max(16, lbl_needed_bytes_->height() + kMargin / 2);
  PlaceLabel(lbl_params_, kMargin, params_top, inner);
  const int panel_height = lbl_params_->geometry().bottom() + 1 + kMargin;
  fra_panel_->setGeometry(kMargin, kMargin, panel_width, panel_height);
  const int window_height = panel_height + 2 * kMargin;
  if (minimumHeight() != window_height || maximumHeight() != window_height)
    setFixedHeight(window_height);
}

void FrmHelp::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  DoLayout();
}

void FrmHelp::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Type-ahead: the first entry that begins with the typed text is selected, and
// the rest of its name is selected in the box, so that typing on replaces it.
void FrmHelp::OnTextEdited(const QString& text) {
  if (erasing_) return;
  const int entry = FindHelpEntryByPrefix(text.toStdString());
  if (entry < 0) return;
  QLineEdit* edit = cbo_list_->lineEdit();
  const int typed = edit->cursorPosition();
  {
    // The list follows the completion; the typed text must stay as it is.
    const QSignalBlocker block(edit);
    if (entry != cbo_list_->currentIndex()) {
      cbo_list_->setCurrentIndex(entry);
    } else {
      ShowCard(entry);
    }
    const QString full = cbo_list_->itemText(entry);
    edit->setText(full);
    edit->setCursorPosition(static_cast<int>(full.size()));
    edit->cursorBackward(true, static_cast<int>(full.size()) - typed);
  }
}

// Enter: the typed text (left of the completed rest) names a whole entry.
void FrmHelp::LookUpTyped() {
  QLineEdit* edit = cbo_list_->lineEdit();
  const QString typed =
      edit->hasSelectedText() ? edit->text().left(edit->selectionStart()) : edit->text();
  const int entry = FindHelpEntry(typed.toStdString());
  if (entry >= 0) SelectEntry(entry);
  edit->deselect();
  edit->setCursorPosition(static_cast<int>(edit->text().size()));
}

bool FrmHelp::eventFilter(QObject* watched, QEvent* event) {
  QLineEdit* edit = cbo_list_->lineEdit();
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    erasing_ = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete;
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        if (cbo_list_->view()->isVisible()) break;  // the open list picks its own row
        LookUpTyped();
        return true;
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
        return true;
      case Qt::Key_Escape:
        if (cbo_list_->view()->isVisible()) break;
        close();
        return true;
      default:
        break;
    }
  }
  if ((watched == edit || watched == cbo_list_) && event->type() == QEvent::FocusIn) {
    // After a click has placed the caret, so the click does not undo it.
    QTimer::singleShot(0, edit, &QLineEdit::selectAll);
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace korvex
