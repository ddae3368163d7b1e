/*
 * Turns user actions into calls on model_ and redraws the controls from it. An edit in a box
 * passes its validator, then its change handler, into the model; Search and Find next run the
 * model, then ApplyState, then ShowMessage. ApplyState writes to the same controls whose signals
 * feed the model, so applying_state_ mutes those handlers meanwhile. The constructor has to create
 * the controls and menus before it calls ApplyCaptions and ApplyState, which reach them by child
 * lookup and member pointers.
 */
#include "search_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <tuple>

#include "about_dialog.h"
#include "background_view.h"
#include "input_validators.h"

// The pictures live in this library's resources, which a static library must load itself.
static void LoadGapscanResources() {
  // The macro declares a function at global scope, so this wrapper has to stay outside namespace
  // gapscan; inside it the name would not link.
  Q_INIT_RESOURCE(gapscan);
}

namespace gapscan {
namespace {

// Key of the dynamic property that Numbered writes and ApplyCaptions reads back; both have to use
// this one name.
const char kCaptionNumber[] = "captionNumber";
const QString kProgramTitle = QStringLiteral("Gapscan");

// Returns the pointer with its own type, so a control can be created, tagged and stored in one
// expression. The control stays without text until ApplyCaptions runs.
template <typename Control>
Control* Numbered(Control* control, const char* name, int number) {
  control->setObjectName(QString::fromLatin1(name));
  control->setProperty(kCaptionNumber, number);
  return control;
}

// The rule also limits the length: a paste that is too long is refused whole
// rather than cut to a different number.
QLineEdit* NewBox(QWidget* parent, const char* name, RuleValidator::Rule rule) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(QString::fromLatin1(name));
  // The box is the validator's parent and deletes it, since QLineEdit does not take ownership of a
  // validator.
  box->setValidator(new RuleValidator(std::move(rule), box));
  return box;
}

// Light text for the captions that stand on the dark picture; the boxes and
// buttons keep the desktop's own colours. Greyed captions stay readable: at
// least 4.5:1 against the picture's lightest blue (#1D3150).
QPalette PictureTextPalette(QPalette palette) {
  palette.setColor(QPalette::Active, QPalette::WindowText, QColor(0xEE, 0xF2, 0xF7));
  palette.setColor(QPalette::Inactive, QPalette::WindowText, QColor(0xEE, 0xF2, 0xF7));
  palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x9E, 0xAA, 0xBC));
  return palette;
}

}  // namespace

SearchWindow::SearchWindow(Language language, QWidget* parent)
    : QMainWindow(parent), model_(language) {
  // Comes before the first ":/gapscan/" path is used; an unregistered resource would give an empty
  // icon.
  LoadGapscanResources();
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(kProgramTitle);
  setWindowIcon(QIcon(QStringLiteral(":/gapscan/gapscan.svg")));

  auto* background = new BackgroundView(this);
  background->setPalette(PictureTextPalette(background->palette()));
  // BuildOptionsFrame asks for centralWidget() as its parent, so this has to be set before that
  // call.
  setCentralWidget(background);

  cmdSearch_ = Numbered(new QPushButton(background), "cmdSearch", text::kSearchButton);
  cmdFindNext_ = Numbered(new QPushButton(background), "cmdFindNext", text::kFindNextButton);
  cmdCopy_ = Numbered(new QPushButton(background), "cmdCopy", text::kCopyButton);
  connect(cmdSearch_, &QPushButton::clicked, this, &SearchWindow::Search);
  connect(cmdFindNext_, &QPushButton::clicked, this, &SearchWindow::FindNext);
  connect(cmdCopy_, &QPushButton::clicked, this, &SearchWindow::Copy);

  lstResult_ = new QListWidget(background);
  lstResult_->setObjectName(QStringLiteral("lstResult"));
  lstResult_->setSelectionMode(QAbstractItemView::SingleSelection);
  lstResult_->setFixedWidth(130);
  lstResult_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // The guard matters when ApplyState empties the list: clear() reports row -1, which would
  // otherwise wipe the model's selection before ApplyState reads it to set the current row.
  connect(lstResult_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!applying_state_) model_.SelectResult(row);
  });

  // Carries no caption number, because its text changes with the ROM: ApplyState sets it, and
  // ApplyCaptions passes it by.
  lblRom_ = new QLabel(background);
  lblRom_->setObjectName(QStringLiteral("lblRom"));
  QPalette rom_palette = lblRom_->palette();
  rom_palette.setColor(QPalette::WindowText, QColor(0xC8, 0xC8, 0xC8));
  lblRom_->setPalette(rom_palette);
  lblNote_ = Numbered(new QLabel(background), "lblNote", text::kHexNote);

  auto* buttons = new QVBoxLayout;
  for (QPushButton* button : {cmdSearch_, cmdFindNext_, cmdCopy_}) {
    button->setMinimumWidth(104);
    buttons->addWidget(button);
  }
  buttons->addStretch();

  auto* upper = new QHBoxLayout;
  // This call also creates the boxes and radio buttons that the Enter connections and the tab
  // order below use; until then those members are null.
  upper->addWidget(BuildOptionsFrame());
  upper->addLayout(buttons);
  upper->addWidget(lstResult_);

  auto* lower = new QHBoxLayout;
  lower->addWidget(lblRom_);
  lower->addStretch();
  lower->addWidget(lblNote_);

  auto* layout = new QVBoxLayout(background);
  layout->setContentsMargins(14, 12, 14, 10);
  layout->setSpacing(10);
  layout->addLayout(upper);
  layout->addLayout(lower);

  // Enter in a box searches; Tab walks the settings first, then the buttons and the results.
  for (QLineEdit* box : {txtNeededBytes_, txtSearchInterval_, txtOffset_}) {
    // Enter works even while the Search button is greyed, but the model's Search returns at once
    // when searching is not enabled.
    connect(box, &QLineEdit::returnPressed, this, &SearchWindow::Search);
  }
  QWidget* tab_order[] = {cboByteType_,   txtNeededBytes_, txtSearchInterval_, optOffsetBeginning_,
                          optOffsetFrom_, txtOffset_,      cmdSearch_,         cmdFindNext_,
                          cmdCopy_,       lstResult_};
  // Links neighbours in pairs, so the loop starts at 1. The pairs have to be set from front to
  // back to form one chain.
  for (std::size_t i = 1; i < std::size(tab_order); ++i) {
    setTabOrder(tab_order[i - 1], tab_order[i]);
  }

  // The menus come first: ApplyCaptions finds their actions among the window's children, and
  // ApplyState dereferences mnuSearch_, mnuFindNext_ and mnuCopy_.
  BuildMenus();
  ApplyCaptions();
  ApplyState();

  // A fixed window, as large as the captions of the user's language need.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  adjustSize();
  setFixedSize(sizeHint());
  // Centres the window in the area that taskbars and docks leave free. Without a primary screen
  // the position is left to the system.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame(QPoint(), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

// Builds the settings group and fills the member pointers for its controls as well as
// box_captions_. The handlers are muted while ApplyState runs, so only the user's edits reach the
// model.
QWidget* SearchWindow::BuildOptionsFrame() {
  fraOptions_ = Numbered(new QGroupBox(centralWidget()), "fraOptions", text::kSearchOptions);

  cboByteType_ = new QComboBox(fraOptions_);
  cboByteType_->setObjectName(QStringLiteral("cboByteType"));
  // Has to come before setValidator, which acts on the line edit that an editable combo box owns.
  // NoInsert keeps typed values out of the list, so it stays at the two standard entries.
  cboByteType_->setEditable(true);
  cboByteType_->setInsertPolicy(QComboBox::NoInsert);
  cboByteType_->addItems(
      {SearchWindowModel::kFillerEntries[0], SearchWindowModel::kFillerEntries[1]});
  cboByteType_->setValidator(new RuleValidator(&SearchWindowModel::AcceptFillerText, cboByteType_));
  // Connected after addItems, which makes the first entry current; connected earlier, that change
  // would overwrite the model's filler text.
  connect(cboByteType_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    if (!applying_state_) model_.SetFillerText(text);
  });

  txtNeededBytes_ =
      NewBox(fraOptions_, "txtNeededBytes", &SearchWindowModel::AcceptNeededBytesText);
  connect(txtNeededBytes_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!applying_state_) model_.SetNeededBytesText(text);
  });

  txtSearchInterval_ =
      NewBox(fraOptions_, "txtSearchInterval", &SearchWindowModel::AcceptIntervalText);
  connect(txtSearchInterval_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (applying_state_) return;
    // The model turns an empty text or a zero into "1". Deleting a lone "5" gives "", so kept is
    // "1" and is written back; that setText runs this handler again, where "1" equals "1" and it
    // ends. Typing 8 next then gives "8", not "18".
    const QString kept = model_.SetIntervalText(text);
    if (kept != text) {
      // Selected, so that the next digit typed replaces the "1".
      txtSearchInterval_->setText(kept);
      txtSearchInterval_->selectAll();
    }
  });

  txtOffset_ = NewBox(fraOptions_, "txtOffset", &SearchWindowModel::AcceptOffsetText);
  connect(txtOffset_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!applying_state_) model_.SetOffsetText(text);
  });

  optOffsetBeginning_ =
      Numbered(new QRadioButton(fraOptions_), "optOffset0", text::kSearchFromBeginning);
  optOffsetFrom_ = Numbered(new QRadioButton(fraOptions_), "optOffset1", text::kSearchFromOffset);
  // One connection covers both radio buttons: they share a parent and exclude each other, so
  // choosing the beginning toggles this one off. The model then resets the offset to "0", and
  // ApplyState shows that. ApplyState also runs before setFocus because a disabled box cannot take
  // the focus.
  connect(optOffsetFrom_, &QRadioButton::toggled, this, [this](bool checked) {
    if (applying_state_) return;
    model_.SetSearchFromOffset(checked);
    ApplyState();
    if (checked) txtOffset_->setFocus();
  });

  auto* grid = new QGridLayout(fraOptions_);
  grid->setHorizontalSpacing(12);
  struct BoxRow {
    QWidget* box;
    const char* caption_name;
    int caption_number;
  };
  int row = 0;
  for (const BoxRow& line :
       {BoxRow{cboByteType_, "lblByteType", text::kFreeSpaceByte},
        BoxRow{txtNeededBytes_, "lblNeededBytes", text::kNeededBytes},
        BoxRow{txtSearchInterval_, "lblSearchInterval", text::kSearchInterval}}) {
    auto* caption = Numbered(new QLabel(fraOptions_), line.caption_name, line.caption_number);
    // The buddy link lets a mnemonic in the caption move the focus to the box.
    caption->setBuddy(line.box);
    // Collected so that ApplyState can grey the captions together with their boxes.
    box_captions_.append(caption);
    grid->addWidget(caption, row, 0);
    // Moves on to the next row after placing the box. The three lines take rows 0 to 2, which is
    // why the radio buttons below use the fixed rows 3 and 4; another line here would shift those.
    grid->addWidget(line.box, row++, 1);
  }
  grid->addWidget(optOffsetBeginning_, 3, 0, 1, 2);
  grid->addWidget(optOffsetFrom_, 4, 0);
  grid->addWidget(txtOffset_, 4, 1);
  // The casts give the list one element type; the compiler cannot deduce one from a mix of
  // QComboBox and QLineEdit pointers.
  for (QWidget* box :
       {static_cast<QWidget*>(cboByteType_), static_cast<QWidget*>(txtNeededBytes_),
        static_cast<QWidget*>(txtSearchInterval_), static_cast<QWidget*>(txtOffset_)}) {
    box->setFixedWidth(90);
  }
  return fraOptions_;
}

void SearchWindow::BuildMenus() {
  auto add_action = [this](QMenu* menu, const char* name, int number, QKeySequence key,
                           void (SearchWindow::*slot)()) {
    // Created with an empty text, which ApplyCaptions fills in through the number.
    QAction* action = Numbered(menu->addAction(QString()), name, number);
    if (!key.isEmpty()) action->setShortcut(key);
    connect(action, &QAction::triggered, this, slot);
    return action;
  };

  QMenu* file = Numbered(menuBar()->addMenu(QString()), "mnuFile", text::kFileMenu);
  add_action(file, "mnuOpen", text::kOpenRomItem, QKeySequence(Qt::CTRL | Qt::Key_O),
             &SearchWindow::OpenRom);
  file->addSeparator();
  // Does not go through add_action, whose slot parameter takes a void member of SearchWindow;
  // close() belongs to QWidget and returns bool.
  QAction* exit = Numbered(file->addAction(QString()), "mnuExit", text::kExitItem);
  exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  connect(exit, &QAction::triggered, this, &QWidget::close);

  QMenu* edit = Numbered(menuBar()->addMenu(QString()), "mnuEdit", text::kEditMenu);
  // Search, Find next and Copy are kept in members because ApplyState enables and disables them
  // along with their buttons.
  mnuSearch_ = add_action(edit, "mnuSearch", text::kSearchItem, QKeySequence(Qt::CTRL | Qt::Key_F),
                          &SearchWindow::Search);
  mnuFindNext_ = add_action(edit, "mnuFindNext", text::kFindNextItem, QKeySequence(Qt::Key_F3),
                            &SearchWindow::FindNext);
  mnuCopy_ = add_action(edit, "mnuCopy", text::kCopyItem, QKeySequence(Qt::CTRL | Qt::Key_C),
                        &SearchWindow::Copy);

  QMenu* help = Numbered(menuBar()->addMenu(QString()), "mnuHelp", text::kHelpMenu);
  add_action(help, "mnuReadme", text::kReadmeItem, QKeySequence(Qt::Key_F1),
             &SearchWindow::ShowReadme);
  help->addSeparator();
  add_action(help, "mnuAbout", text::kAboutItem, QKeySequence(), &SearchWindow::ShowAbout);
}

// Every control carries the number of its caption; the texts come in once, at start.
void SearchWindow::ApplyCaptions() {
  // The lookup is recursive, so it also reaches the menus and the actions inside them. Objects
  // without a number, such as Qt's internal children, are skipped.
  for (QObject* object : findChildren<QObject*>()) {
    const QVariant number = object->property(kCaptionNumber);
    if (!number.isValid()) continue;
    const QString caption = model_.Caption(number.toInt());
    if (auto* button = qobject_cast<QAbstractButton*>(object)) {
      button->setText(caption);
    } else if (auto* label = qobject_cast<QLabel*>(object)) {
      label->setText(caption);
    } else if (auto* frame = qobject_cast<QGroupBox*>(object)) {
      frame->setTitle(caption);
    } else if (auto* menu = qobject_cast<QMenu*>(object)) {
      menu->setTitle(caption);
    } else if (auto* action = qobject_cast<QAction*>(object)) {
      action->setText(caption);
    }
  }
}

// Makes the controls match the model; safe to repeat, since unchanged texts and rows are left
// alone. The flag is set at the top and cleared at the bottom, so an early return in between would
// leave the change handlers muted for good.
void SearchWindow::ApplyState() {
  applying_state_ = true;

  const bool settings = model_.settings_enabled();
  for (QWidget* control :
       {static_cast<QWidget*>(cboByteType_), static_cast<QWidget*>(txtNeededBytes_),
        static_cast<QWidget*>(txtSearchInterval_), static_cast<QWidget*>(optOffsetBeginning_),
        static_cast<QWidget*>(optOffsetFrom_)}) {
    control->setEnabled(settings);
  }
  for (QLabel* caption : box_captions_) caption->setEnabled(settings);
  txtOffset_->setEnabled(model_.offset_enabled());
  cmdSearch_->setEnabled(model_.search_enabled());
  mnuSearch_->setEnabled(model_.search_enabled());
  cmdFindNext_->setEnabled(model_.find_next_enabled());
  mnuFindNext_->setEnabled(model_.find_next_enabled());
  cmdCopy_->setEnabled(model_.copy_enabled());
  mnuCopy_->setEnabled(model_.copy_enabled());

  // A typed value such as "7F" is not among the entries, so findText gives -1 and the text goes
  // into the edit field instead.
  const int entry = cboByteType_->findText(model_.filler_text());
  if (entry >= 0) {
    cboByteType_->setCurrentIndex(entry);
  } else if (cboByteType_->currentText() != model_.filler_text()) {
    cboByteType_->setEditText(model_.filler_text());
  }
  // Compared first because setText moves the cursor to the end and drops the undo history, even
  // when the text is the same.
  if (txtNeededBytes_->text() != model_.needed_bytes_text()) {
    txtNeededBytes_->setText(model_.needed_bytes_text());
  }
  if (txtSearchInterval_->text() != model_.interval_text()) {
    txtSearchInterval_->setText(model_.interval_text());
  }
  if (txtOffset_->text() != model_.offset_text()) txtOffset_->setText(model_.offset_text());
  // Both calls are needed: Qt ignores unchecking the checked button of an exclusive pair. When the
  // model goes back to the beginning, the first call does nothing and the second one clears this
  // button by checking the other.
  optOffsetFrom_->setChecked(model_.search_from_offset());
  optOffsetBeginning_->setChecked(!model_.search_from_offset());

  const QStringList& results = model_.results();
  // The list only ever grows by one or is emptied; rebuilding it would lose its scroll position.
  if (lstResult_->count() > results.size()) lstResult_->clear();
  // Catches a new search whose list is no shorter: one old row "1A0" against one new result "2B0"
  // differs, so the list is emptied and refilled. The count is at most results.size() here, which
  // keeps at(row) in range.
  for (int row = 0; row < lstResult_->count(); ++row) {
    if (lstResult_->item(row)->text() != results.at(row)) {
      lstResult_->clear();
      break;
    }
  }
  // Adds just the rows that are missing, so after Find next the earlier ones stay in place.
  for (qsizetype row = lstResult_->count(); row < results.size(); ++row) {
    lstResult_->addItem(results.at(row));
  }
  lstResult_->setCurrentRow(model_.selected_result());
  // With a selection of -1 there is no current item to scroll to.
  if (model_.selected_result() >= 0) lstResult_->scrollToItem(lstResult_->currentItem());

  lblRom_->setText(model_.rom_label());
  applying_state_ = false;
}

// An empty message means there is nothing to report, so callers can pass on the model's answer
// unchecked. exec() blocks until the box is closed, which is why they call ApplyState first: the
// window behind already shows the outcome.
void SearchWindow::ShowMessage(const std::optional<Message>& message) {
  if (!message) return;
  const QMessageBox::Icon icon =
      message->icon == Message::Icon::kWarning ? QMessageBox::Warning : QMessageBox::Critical;
  QMessageBox box(icon, kProgramTitle, message->text, QMessageBox::Ok, this);
  box.exec();
}

QString SearchWindow::ChooseRomFile() {
  // The description names the patterns as users know them; the part in the last
  // brackets is what the dialog filters by, upper-case names included.
  const QString filter =
      model_.Caption(text::kRomFilter) + QStringLiteral(" (*.gba *.agb *.bin *.GBA *.AGB *.BIN)");
  // Returns an empty text on cancel. The option hides the bracketed patterns from the user while
  // they still filter.
  return QFileDialog::getOpenFileName(this, model_.Caption(text::kOpeningRom), last_folder_, filter,
                                      nullptr, QFileDialog::HideNameFilterDetails);
}

// The old ROM and its results are dropped before the dialog opens, and the first ApplyState shows
// that behind it. Cancelling therefore does not bring them back: FinishOpenRom returns early on an
// empty path and searching stays disabled.
void SearchWindow::OpenRom() {
  model_.BeginOpenRom();
  ApplyState();
  const QString path = choose_rom_ ? choose_rom_() : ChooseRomFile();
  // Remembered even when the file then fails to read, so the next dialog opens in the same folder.
  if (!path.isEmpty()) last_folder_ = QFileInfo(path).absolutePath();
  const std::optional<Message> failure = model_.FinishOpenRom(path);
  ApplyState();
  ShowMessage(failure);
}

// A failed read leaves the old results in the list, whereas a search without a hit empties it and
// returns a warning.
void SearchWindow::Search() {
  const std::optional<Message> outcome = model_.Search();
  ApplyState();
  ShowMessage(outcome);
}

// Continues from the last hit, not from the selected row: with a hit at 1A0 and an interval of 16
// the search resumes at 1B0. The selection moves down by one, so with row 0 of three selected, a
// fourth hit selects row 1.
void SearchWindow::FindNext() {
  const std::optional<Message> outcome = model_.FindNext();
  ApplyState();
  ShowMessage(outcome);
}

void SearchWindow::Copy() {
  const QString text = model_.CopyText();
  // Leaves before the clipboard is touched, so its content survives when no result is selected.
  if (text.isEmpty()) return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(text);
}

void SearchWindow::ShowReadme() {
  const QString path = SearchWindowModel::ReadmePath(QCoreApplication::applicationDirPath());
  // ReadmePath returns the path beside the program even if no readme was found, so the file is
  // checked here and the message names that place.
  if (!QFileInfo(path).isFile()) {
    ShowMessage(Message{Message::Icon::kError,
                        model_.Caption(text::kReadmeMissing).arg(QDir::toNativeSeparators(path))});
    return;
  }
  // Returns false when the desktop could not open the file. fromLocalFile makes a proper file URL
  // even from a path with spaces or a drive letter.
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
    ShowMessage(
        Message{Message::Icon::kError,
                model_.Caption(text::kReadmeNotOpened).arg(QDir::toNativeSeparators(path))});
  }
}

void SearchWindow::ShowAbout() {
  AboutDialog about(model_, this);
  about.exec();
}

}  // namespace gapscan
