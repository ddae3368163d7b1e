/*
 * Builds the button grid and routes mouse clicks and key presses into one engine object, calc_,
 * which holds the calculator's state. A button click and a mapped key both end in Press, which
 * feeds the engine and then calls ShowState to redraw the widgets from it, so no widget keeps a
 * value of its own. Keys go through CommandFor, shared by TakesKey and HandleKey, so that asking
 * about a key and acting on it agree. ShowState reaches through buttons_ for each key, so the
 * constructor calls it only after the last AddButton.
 */
#include "tools/calculator/calculator_panel.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

namespace {

constexpr int kColumns = 5;
constexpr int kMemoryBoxWidth = 20;

// One button of the grid. Row and column are zero-based layout cells, so row 2 here is the third
// row on screen, and the caption is read as UTF-8.
struct ButtonRow {
  int row;
  int column;
  const char* caption;
  CalcKey key;
};

// Rows 3 to 9 of the calculator; row 1 is the display, row 2 the options with
// CE and C.
constexpr ButtonRow kButtons[] = {
    {2, 0, "C", DigitKey(12)},
    {2, 1, "D", DigitKey(13)},
    {2, 2, "E", DigitKey(14)},
    {2, 3, "F", DigitKey(15)},
    {2, 4, "\u00F7", CalcKey::kDivide},
    {3, 0, "8", DigitKey(8)},
    {3, 1, "9", DigitKey(9)},
    {3, 2, "A", DigitKey(10)},
    {3, 3, "B", DigitKey(11)},
    {3, 4, "\u00D7", CalcKey::kMultiply},
    {4, 0, "4", DigitKey(4)},
    {4, 1, "5", DigitKey(5)},
    {4, 2, "6", DigitKey(6)},
    {4, 3, "7", DigitKey(7)},
    {4, 4, "-", CalcKey::kSubtract},
    {5, 0, "0", DigitKey(0)},
    {5, 1, "1", DigitKey(1)},
    {5, 2, "2", DigitKey(2)},
    {5, 3, "3", DigitKey(3)},
    {5, 4, "+", CalcKey::kAdd},
    {6, 0, "and", CalcKey::kAnd},
    {6, 1, "or", CalcKey::kOr},
    {6, 2, "xor", CalcKey::kXor},
    {6, 3, "+/-", CalcKey::kNegate},
    {6, 4, "=", CalcKey::kEquals},
    {7, 0, "not", CalcKey::kNot},
    {7, 1, "lsh", CalcKey::kShiftLeft},
    {7, 2, "rsh", CalcKey::kShiftRight},
    {7, 3, "ptr", CalcKey::kPointer},
    {7, 4, "ofs", CalcKey::kOffset},
    {8, 0, "MS", CalcKey::kMemoryStore},
    {8, 1, "MR", CalcKey::kMemoryRecall},
};

// Object names for tests and automation: cmdDigit0 to cmdDigit15 for the
// digit group, a word for the rest.
QString ButtonName(CalcKey key) {
  // In the order of the CalcKey values from kAdd on. A key added or moved there has to be added or
  // moved here as well, or later buttons get wrong names.
  static const char* const kNames[] = {
      "cmdAdd",        "cmdSubtract",    "cmdMultiply",    "cmdDivide",     "cmdAnd",
      "cmdOr",         "cmdXor",         "cmdShiftLeft",   "cmdShiftRight", "cmdNot",
      "cmdNegate",     "cmdEquals",      "cmdPointer",     "cmdOffset",     "cmdClear",
      "cmdClearEntry", "cmdMemoryStore", "cmdMemoryRecall"};
  const int index = static_cast<int>(key);
  const int first = static_cast<int>(CalcKey::kAdd);
  // Values below kAdd are digits: value 12 gives cmdDigit12. From kAdd on the value is rebased, so
  // kAdd itself reads kNames[0], cmdAdd.
  if (index < first) return QStringLiteral("cmdDigit%1").arg(index);
  return QString::fromLatin1(kNames[index - first]);
}

QLineEdit* ReadOnlyBox(QWidget* parent, const QString& name, const QString& spoken) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setAccessibleName(spoken);
  box->setReadOnly(true);
  box->setFocusPolicy(Qt::NoFocus);  // the keys belong to the sidebar
  return box;
}

}  // namespace

CalculatorPanel::CalculatorPanel(QWidget* focus_home, QWidget* parent)
    : QWidget(parent), focus_home_(focus_home) {
  setObjectName(QStringLiteral("picCalculator"));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(2);

  txt_memory_ = ReadOnlyBox(this, QStringLiteral("txtMemory"), QStringLiteral("Memory"));
  txt_memory_->setFixedWidth(kMemoryBoxWidth);
  txt_memory_->setAlignment(Qt::AlignCenter);
  txt_display_ = ReadOnlyBox(this, QStringLiteral("txtDisplay"), QStringLiteral("Display"));
  txt_display_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  txt_display_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(txt_display_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    ReturnFocus();
    // popup_ is read at the time of the click, so the menu may be set after construction; until
    // then a right click only returns the focus. The position arrives in the display's own
    // coordinates and the menu needs global ones.
    if (popup_) popup_->popup(txt_display_->mapToGlobal(at));
  });
  // Rows 1 and 2 keep to their own boxes, so the fixed indicator and the
  // options leave the button columns equal.
  auto* top = new QHBoxLayout;
  top->setSpacing(2);
  top->addWidget(txt_memory_);
  top->addWidget(txt_display_, 1);
  grid->addLayout(top, 0, 0, 1, kColumns);
  txt_memory_->installEventFilter(this);
  txt_display_->installEventFilter(this);

  auto* options = new QHBoxLayout;
  options->setSpacing(2);
  opt_hex_ = new QRadioButton(QStringLiteral("Hex"), this);
  opt_dec_ = new QRadioButton(QStringLiteral("Dec"), this);
  for (auto [option, name, hex] :
       {std::tuple{opt_hex_, "optHex", true}, std::tuple{opt_dec_, "optDec", false}}) {
    option->setObjectName(QString::fromLatin1(name));
    option->setAccessibleName(option->text());
    option->setFocusPolicy(Qt::NoFocus);
    // The capture hex = hex makes a copy under the same name, because C++17 does not let a lambda
    // capture a structured binding directly.
    connect(option, &QRadioButton::clicked, this, [this, hex = hex] {
      SetHexMode(hex);
      ReturnFocus();
    });
    options->addWidget(option);
  }
  // Spans columns 0 to 2 and leaves 3 and 4 of this row to CE and C.
  grid->addLayout(options, 1, 0, 1, 3);
  AddButton(1, 3, QStringLiteral("CE"), CalcKey::kClearEntry);
  // Two buttons read "C": the digit and this one, which screen readers call Clear.
  AddButton(1, 4, QStringLiteral("C"), CalcKey::kClear, Txt(txt::kClear));
  for (const ButtonRow& b : kButtons) {
    AddButton(b.row, b.column, QString::fromUtf8(b.caption), b.key);
  }
  for (int column = 0; column < kColumns; ++column) grid->setColumnStretch(column, 1);
  ShowState();
}

void CalculatorPanel::AddButton(int row, int column, const QString& caption, CalcKey key,
                                const QString& spoken) {
  auto* button = new QPushButton(caption, this);
  button->setObjectName(ButtonName(key));
  button->setAccessibleName(spoken.isEmpty() ? caption : spoken);
  button->setFocusPolicy(Qt::NoFocus);
  // With the width hint ignored, a long caption cannot widen its column; the equal column
  // stretches then decide the width alone.
  button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  connect(button, &QPushButton::clicked, this, [this, key] {
    Press(key);
    ReturnFocus();
  });
  // The cast relies on the constructor having installed the grid as this widget's layout before
  // the first button is added.
  static_cast<QGridLayout*>(layout())->addWidget(button, row, column);
  // Filed by key value, not by position, so ShowState can find a button from its key. Each key
  // needs exactly one button.
  buttons_[static_cast<std::size_t>(key)] = button;
}

void CalculatorPanel::SetHexMode(bool hex) {
  // Compared before the engine is changed, since afterwards the two would be equal. Clicking Hex
  // while already in Hex therefore redraws but emits nothing.
  const bool changed = hex != calc_.HexMode();
  calc_.SetHexMode(hex);
  ShowState();
  if (changed) emit ModeChanged(hex);
}

CalculatorPanel::KeyCommand CalculatorPanel::CommandFor(const QKeyEvent& event) const {
  // The shortcuts and the named keys are tried before the typed character, so Enter, Backspace and
  // Delete do not depend on the text their events carry.
  if (event.matches(QKeySequence::Copy)) return {KeyCommand::kCopy};
  if (event.matches(QKeySequence::Paste)) return {KeyCommand::kPaste};
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return {KeyCommand::kPress, CalcKey::kEquals};
    case Qt::Key_Backspace:
      return {KeyCommand::kPress, CalcKey::kClearEntry};
    case Qt::Key_Delete:
      return {KeyCommand::kPress, CalcKey::kClear};
    default:
      break;
  }
  // The character typed, wherever the user's layout puts it (keypad or main
  // keyboard alike).
  const QList<uint> typed = event.text().toUcs4();
  // Shift or an arrow key alone types no text and ends here as kNone. Counting in UCS-4 makes a
  // character outside the basic plane count as one, not two.
  if (typed.size() != 1) return {};
  const auto key = CalcKeyForCharacter(static_cast<char32_t>(typed.front()), calc_.HexMode());
  if (!key) return {};
  return {KeyCommand::kPress, *key};
}

bool CalculatorPanel::TakesKey(const QKeyEvent& event) const {
  return CommandFor(event).kind != KeyCommand::kNone;
}

bool CalculatorPanel::HandleKey(const QKeyEvent& event) {
  const KeyCommand command = CommandFor(event);
  switch (command.kind) {
    case KeyCommand::kCopy:
      Copy();
      return true;
    case KeyCommand::kPaste:
      Paste();
      return true;
    case KeyCommand::kPress:
      Press(command.key);
      // No ReturnFocus is needed here: the key was forwarded by the host, which has the focus
      // already.
      return true;
    case KeyCommand::kNone:
      break;
  }
  return false;
}

// Takes the whole text from the engine, whatever part of the display is selected.
void CalculatorPanel::Copy() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(calc_.Display().c_str());
  ReturnFocus();
}

void CalculatorPanel::Paste() {
  calc_.Paste(QGuiApplication::clipboard()->text().toStdString());
  ShowState();
  ReturnFocus();
}

void CalculatorPanel::Clear() {
  Press(CalcKey::kClear);
  ReturnFocus();
}

void CalculatorPanel::Press(CalcKey key) {
  calc_.Press(key);
  ShowState();
}

void CalculatorPanel::ShowState() {
  txt_display_->setText(QString::fromStdString(calc_.Display()));
  // An error text is wider than the box: show its beginning.
  if (calc_.ShowsError()) txt_display_->setCursorPosition(0);
  txt_memory_->setText(calc_.HasMemory() ? QStringLiteral("M") : QString());
  // The same button stores and clears the memory: its key stays kMemoryStore and only the caption
  // and spoken name switch between MS and MC.
  QPushButton* store = buttons_[static_cast<std::size_t>(CalcKey::kMemoryStore)];
  store->setText(calc_.HasMemory() ? QStringLiteral("MC") : QStringLiteral("MS"));
  store->setAccessibleName(store->text());
  // Runs over each key value from 0 up, so an empty slot in buttons_ would be dereferenced as
  // null.
  for (int i = 0; i < kCalcKeyCount; ++i) {
    buttons_[static_cast<std::size_t>(i)]->setEnabled(calc_.Enabled(static_cast<CalcKey>(i)));
  }
  const QSignalBlocker block_hex(opt_hex_);
  const QSignalBlocker block_dec(opt_dec_);
  // The two options exclude each other as radio buttons of one parent, and Qt refuses to uncheck
  // the checked one directly. Going from Hex to Dec, the first call thus changes nothing and the
  // second checks Dec, which unchecks Hex. The blockers keep these updates from sending toggled
  // signals.
  opt_hex_->setChecked(calc_.HexMode());
  opt_dec_->setChecked(!calc_.HexMode());
}

bool CalculatorPanel::eventFilter(QObject* watched, QEvent* event) {
  // The boxes never keep the focus; a click on them is a click on the sidebar.
  if (event->type() == QEvent::MouseButtonPress) ReturnFocus();
  // The press is passed on, not swallowed, so the mouse can still select text in the box.
  return QWidget::eventFilter(watched, event);
}

void CalculatorPanel::ReturnFocus() {
  // A panel built with a null host leaves the focus where it is. The pointer is not owned, so the
  // host has to outlive the panel's use of it.
  if (focus_home_) focus_home_->setFocus(Qt::OtherFocusReason);
}

}  // namespace korvex
