/*
 * Keeps a text box and a TextAdjuster model in step, so that text is wrapped while it is typed,
 * and turns the result into one line for the output box and the clipboard. An edit of the input
 * box reaches OnTextChanged, which hands text and caret to the model; ShowModelText then writes
 * the wrapped text back. The flags wrapping_ and undoing_ keep the code's own edits from starting
 * that round again. Key presses meet the event filter first, which may swallow or replace them.
 * The line limit lives in the model, is loaded on show and stored on hide.
 */
#include "tools/text_adjuster/frm_text_adjuster.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextBlock>
#include <QVBoxLayout>

#include "core/text_width.h"
#include "tools/text_adjuster/frm_insert_char.h"
#include "ui_common/editor_font.h"
#include "ui_common/message_box.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

// The thin dotted line over the input box at the limit column.
class GuideLine : public QWidget {
 public:
  explicit GuideLine(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("linGuide"));
    // The line lies over the input box, so clicks on it must pass through to the text beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedWidth(1);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(QPen(QColor(200, 200, 200), 1, Qt::DotLine));
    painter.drawLine(0, 0, 0, height());
  }
};

namespace {

// The model counts code points, the box UTF-16 units; they differ only where
// a character lies outside the Basic Multilingual Plane.
std::size_t ModelPosition(const QString& text, int position) {
  // Counts every unit except low surrogates, so a surrogate pair adds one. With "a", a pair and
  // "b", box position 3 gives 2 code points. A position past the end stops at the text's length.
  std::size_t points = 0;
  for (int i = 0; i < position && i < text.size(); ++i) {
    if (!text[i].isLowSurrogate()) ++points;
  }
  return points;
}

// The way back from ModelPosition: a code point above 0xFFFF takes two units in the box. With "a",
// such a character and "b", model position 2 gives 1 + 2 = 3.
int BoxPosition(const std::u32string& text, std::size_t position) {
  int units = 0;
  for (std::size_t i = 0; i < position && i < text.size(); ++i) units += text[i] > 0xFFFF ? 2 : 1;
  return units;
}

QColor CountQColor(CountColour colour) {
  switch (colour) {
    case CountColour::kGreen:
      return QColor(0, 192, 0);
    case CountColour::kOrange:
      return QColor(255, 128, 0);
    case CountColour::kRed:
      break;
  }
  // Red stands after the switch, so a value outside the enumeration also gets a colour.
  return QColor(255, 0, 0);
}

QPushButton* MakeButton(const QString& caption, const char* name, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAccessibleName(caption);
  // A push button in a dialog is auto-default unless told otherwise, and Enter in one of the line
  // edits could then click it.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

FrmTextAdjuster::FrmTextAdjuster(const QString& settings_path, QWidget* owner)
    : QDialog(owner, Qt::Tool), settings_(settings_path) {
  setObjectName(QStringLiteral("frmTextAdjuster"));
  setWindowTitle(Txt(txt::kTextAdjuster));
  setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
  setModal(false);

  const QFont font = EditorFont(QString::fromLatin1(kDefaultFontName), kDefaultFontPoints);
  txt_to_adjust_ = new QPlainTextEdit(this);
  txt_to_adjust_->setObjectName(QStringLiteral("txtToAdjust"));
  txt_to_adjust_->setAccessibleName(windowTitle());
  txt_to_adjust_->setFont(font);
  txt_to_adjust_->setLineWrapMode(QPlainTextEdit::NoWrap);
  txt_to_adjust_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab moves on to the next control instead of putting a tab character into the text.
  txt_to_adjust_->setTabChangesFocus(true);
  txt_to_adjust_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The filter sees the box's keys before the box does; FilterKeyPress relies on this to refuse or
  // replace them.
  txt_to_adjust_->installEventFilter(this);
  // Room for the longest line the limit allows, and the scroll bar.
  const QFontMetricsF metrics(font);
  const int text_width =
      static_cast<int>(std::ceil(metrics.horizontalAdvance(QString(kMaxTextLimit + 1, u'M'))));
  txt_to_adjust_->setFixedSize(
      text_width + 2 * 5 + txt_to_adjust_->verticalScrollBar()->sizeHint().width(),
      static_cast<int>(metrics.lineSpacing() * 9) + 12);

  txt_sapp_ = new QLineEdit(this);
  txt_sapp_->setObjectName(QStringLiteral("txtSapp"));
  txt_sapp_->setAccessibleName(Txt(txt::kConvert));
  txt_sapp_->setReadOnly(true);
  // A line edit cuts its text at 32767 characters by default, which could shorten a long output
  // line without notice.
  txt_sapp_->setMaxLength(1 << 20);
  QPalette grey = txt_sapp_->palette();
  // Only the colour is that of disabled text: the box is read-only but enabled, so Convert can
  // select its line and give it the focus.
  grey.setColor(QPalette::Text, palette().color(QPalette::Disabled, QPalette::Text));
  txt_sapp_->setPalette(grey);

  cmd_clear_ = MakeButton(Txt(txt::kTextAdjusterClear), "cmdClear", this);
  cmd_insert_ = MakeButton(Txt(txt::kTextAdjusterInsert), "cmdInsert", this);
  cmd_convert_ = MakeButton(Txt(txt::kConvert), "cmdConvert", this);

  const int box_width = QFontMetrics(font).horizontalAdvance(QStringLiteral("000")) + 8;
  txt_char_count_ = new QLineEdit(QStringLiteral("0"), this);
  txt_char_count_->setObjectName(QStringLiteral("txtCharCount"));
  txt_char_count_->setAccessibleName(Txt(txt::kCaretLineLength));
  txt_char_count_->setReadOnly(true);
  txt_char_count_->setFocusPolicy(Qt::NoFocus);
  txt_char_count_->setContextMenuPolicy(Qt::NoContextMenu);
  txt_char_count_->setAlignment(Qt::AlignCenter);
  txt_char_count_->setFixedWidth(box_width);
  lbl_slash_ = new QLabel(QStringLiteral("/"), this);
  lbl_slash_->setObjectName(QStringLiteral("lblSlash"));
  lbl_slash_->setAccessibleName(lbl_slash_->text());
  // This text is a placeholder until showEvent puts the model's limit here.
  txt_max_count_ = new QLineEdit(QStringLiteral("34"), this);
  txt_max_count_->setObjectName(QStringLiteral("txtMaxCount"));
  txt_max_count_->setAccessibleName(Txt(txt::kLineLengthLimit));
  txt_max_count_->setMaxLength(2);
  txt_max_count_->setAlignment(Qt::AlignCenter);
  txt_max_count_->setFixedWidth(box_width);
  // Watched for the loss of focus, when OnLimitBoxLeft settles what was typed.
  txt_max_count_->installEventFilter(this);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(cmd_clear_);
  bottom->addWidget(cmd_insert_);
  bottom->addWidget(cmd_convert_);
  bottom->addStretch(1);
  bottom->addWidget(txt_char_count_);
  bottom->addWidget(lbl_slash_);
  bottom->addWidget(txt_max_count_);
  // The line's width as the games draw it: a hint only, the limit still wraps.
  lbl_pixel_width_ = new QLabel(this);
  lbl_pixel_width_->setObjectName(QStringLiteral("lblPixelWidth"));
  lbl_pixel_width_->setWordWrap(true);
  lbl_pixel_width_->setToolTip(Txt(txt::kLineWidthHint));

  auto* layout = new QVBoxLayout(this);
  // The input box's first column stands 16 pixels from the window's edge.
  layout->setContentsMargins(10, 10, 10, 10);
  layout->addWidget(txt_to_adjust_);
  layout->addWidget(txt_sapp_);
  layout->addLayout(bottom);
  layout->addWidget(lbl_pixel_width_);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // The guide is in no layout; PlaceGuide sets its position and height by hand.
  guide_ = new GuideLine(this);
  guide_->setAccessibleName(txt_max_count_->accessibleName());

  connect(txt_to_adjust_, &QPlainTextEdit::textChanged, this, &FrmTextAdjuster::OnTextChanged);
  connect(txt_to_adjust_, &QPlainTextEdit::cursorPositionChanged, this,
          &FrmTextAdjuster::RefreshCount);
  connect(txt_to_adjust_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    txt_to_adjust_->setFocus();
    // The menu is built afresh at each opening, so its items match the state of the box and the
    // clipboard at that moment. Its parent would keep it until the dialog goes, hence deleteLater
    // once exec returns.
    QMenu* menu = BuildContextMenu(this);
    menu->exec(txt_to_adjust_->viewport()->mapToGlobal(at));
    menu->deleteLater();
  });
  // Any selection in the counter is dropped at once, so it behaves like a plain display.
  connect(txt_char_count_, &QLineEdit::selectionChanged, txt_char_count_, &QLineEdit::deselect);
  // textEdited reports only the user's typing, so the setText in ApplyLimitBox does not come back
  // here.
  connect(txt_max_count_, &QLineEdit::textEdited, this, &FrmTextAdjuster::OnLimitBoxEdited);
  connect(cmd_clear_, &QPushButton::clicked, this, &FrmTextAdjuster::Clear);
  connect(cmd_convert_, &QPushButton::clicked, this, &FrmTextAdjuster::Convert);
  connect(cmd_insert_, &QPushButton::clicked, this, [this] {
    if (!txt_sapp_->text().isEmpty() && insert_target_) emit InsertRequested(txt_sapp_->text());
  });

  UpdateButtons();
}

FrmTextAdjuster::~FrmTextAdjuster() {
  // Covers a dialog destroyed while still shown: when the base class hides the window, this
  // class's hideEvent can no longer run. limit_written_ starts true, so a dialog that was never
  // shown writes nothing.
  if (!limit_written_) WriteLimit();
}

QWidget* FrmTextAdjuster::Guide() const {
  return guide_;
}

FrmInsertChar* FrmTextAdjuster::InsertCharDialog() const {
  // Null until ShowInsertChar has made the dialog, and null again if its owner has deleted it.
  return frm_insert_char_;
}

void FrmTextAdjuster::showEvent(QShowEvent* event) {
  // Spontaneous events come from the window system, such as a restore after minimising. They must
  // not reload the stored limit over one the user has since typed.
  if (!event->spontaneous()) {
    const int stored = static_cast<int>(settings_.ReadNumber(
        QString::fromLatin1(kSection), QString::fromLatin1(kLimitKey), kDefaultTextLimit));
    const int before = model_.Limit();
    model_.SetLimit(stored);
    // The limit is read back from the model instead of using the stored number, so the box shows
    // the value in force.
    txt_max_count_->setText(QString::number(model_.Limit()));
    // Text kept from an earlier showing is rewrapped only if the limit really changed.
    if (model_.Limit() != before && !model_.Empty()) {
      model_.Reflow();
      ShowModelText();
    }
    limit_written_ = false;
  }
  QDialog::showEvent(event);
  PlaceGuide();
  RefreshCount();
}

void FrmTextAdjuster::hideEvent(QHideEvent* event) {
  // A minimised window is not closed, so the limit is stored only when the program hides the
  // dialog.
  if (!event->spontaneous()) WriteLimit();
  QDialog::hideEvent(event);
}

void FrmTextAdjuster::WriteLimit() {
  settings_.Write(QString::fromLatin1(kSection), QString::fromLatin1(kLimitKey),
                  QString::number(model_.Limit()));
  limit_written_ = true;
}

void FrmTextAdjuster::PlaceGuide() {
  // Column `limit` of the box, in the window: the first column's x plus the
  // width of `limit` characters.
  const QPoint origin = txt_to_adjust_->viewport()->mapTo(this, QPoint(0, 0));
  const qreal margin = txt_to_adjust_->document()->documentMargin();
  const QFontMetricsF metrics(txt_to_adjust_->font());
  // The document margin lies between the viewport's edge and the first column. If that column
  // stands at x = 16 and an "M" is 7 pixels wide, a limit of 34 gives 16 + 238 = 254.
  const int x =
      origin.x() + qRound(margin + metrics.horizontalAdvance(QString(model_.Limit(), u'M')));
  guide_->setGeometry(x, origin.y(), 1, txt_to_adjust_->viewport()->height());
  // The guide is a sibling of the input box, so it has to be on top to be seen.
  guide_->raise();
}

void FrmTextAdjuster::OnTextChanged() {
  // ShowModelText and Undo edit the box themselves, and each edit emits textChanged. Without this
  // test the model would take in half-finished states and wrap again inside a wrap.
  if (wrapping_ || undoing_) return;
  const QString text = txt_to_adjust_->toPlainText();
  // The caret goes along with the text because wrapping can shift it; ShowModelText puts it back
  // where the model says.
  model_.TakeText(text.toStdU32String(),
                  ModelPosition(text, txt_to_adjust_->textCursor().position()));
  ShowModelText();
  // New input makes the last output stale, so Convert is offered again.
  cmd_convert_->setEnabled(!model_.Empty());
  UpdateButtons();
  RefreshCount();
}

// The model's text into the box as an edit of the part that differs, joined to
// the edit that caused it, so one Undo takes back both.
void FrmTextAdjuster::ShowModelText() {
  const QString want = QString::fromStdU32String(model_.Text());
  const QString have = txt_to_adjust_->toPlainText();
  // Set before the first edit and cleared after the caret is placed; OnTextChanged ignores what
  // happens in between.
  wrapping_ = true;
  if (want != have) {
    qsizetype prefix = 0;
    const qsizetype shortest = std::min(want.size(), have.size());
    while (prefix < shortest && want[prefix] == have[prefix]) ++prefix;
    // The suffix may not reach into the prefix, or repeated letters would be counted twice. From
    // "ab cd" to "ab\ncd" both prefix and suffix are 2, so only position 2 to 3, the space, is
    // replaced. From "aa" to "a" the prefix is 1 and the suffix 0, and the last letter is removed.
    qsizetype suffix = 0;
    while (suffix < shortest - prefix &&
           want[want.size() - 1 - suffix] == have[have.size() - 1 - suffix])
      ++suffix;
    QTextCursor edit(txt_to_adjust_->document());
    edit.joinPreviousEditBlock();
    edit.setPosition(static_cast<int>(prefix));
    edit.setPosition(static_cast<int>(have.size() - suffix), QTextCursor::KeepAnchor);
    edit.insertText(want.mid(prefix, want.size() - prefix - suffix));
    edit.endEditBlock();
  }
  QTextCursor caret = txt_to_adjust_->textCursor();
  // The caret is set even when the text was equal, since the model may want it elsewhere.
  caret.setPosition(BoxPosition(model_.Text(), model_.Caret()));
  txt_to_adjust_->setTextCursor(caret);
  txt_to_adjust_->ensureCursorVisible();
  wrapping_ = false;
}

void FrmTextAdjuster::UpdateButtons() {
  cmd_clear_->setEnabled(!model_.Empty());
  // Convert is only ever switched off here. Text alone is not enough to switch it on: it stays off
  // after a conversion until the text or its shape changes, which the callers know.
  if (model_.Empty()) cmd_convert_->setEnabled(false);
  cmd_insert_->setEnabled(!txt_sapp_->text().isEmpty() && insert_target_);
}

void FrmTextAdjuster::RefreshCount() {
  const QTextCursor caret = txt_to_adjust_->textCursor();
  // A block's length includes its separator, hence the 1 taken off. The count is in UTF-16 units.
  shown_count_ = txt_to_adjust_->document()->isEmpty() ? 0 : caret.block().length() - 1;
  txt_char_count_->setText(QString::number(shown_count_));
  QPalette colours = txt_char_count_->palette();
  colours.setColor(QPalette::Text, CountQColor(CountColourFor(shown_count_, model_.Limit())));
  txt_char_count_->setPalette(colours);
  RefreshPixelWidth(caret.position());
}

// Measures the line at a box position in the font of each listed game family and shows the widths
// side by side. The label turns red if the line is too wide for at least one of them; a width
// equal to its box still fits.
void FrmTextAdjuster::RefreshPixelWidth(int position) {
  struct Shown {
    std::string_view game_code;  // names the family by its first game
    GameFamily family;
  };
  constexpr Shown kShown[] = {{"BPR", GameFamily::kFireRedLeafGreen},
                              {"AXV", GameFamily::kRubySapphire},
                              {"BPE", GameFamily::kEmerald}};
  // The model is asked by code point, so the box position has to be converted first.
  const std::size_t at = ModelPosition(txt_to_adjust_->toPlainText(), position);
  QString text = Txt(txt::kLineWidthInPixels);
  bool too_wide = false;
  for (std::size_t i = 0; i < std::size(kShown); ++i) {
    const int width = model_.LineWidth(at, kShown[i].family);
    const int box = MessageBoxWidth(kShown[i].family);
    too_wide = too_wide || width > box;
    // The first entry gets an empty string in place of the comma, so entries are separated but the
    // list does not begin with one.
    text += QStringLiteral("%1 %2 %3/%4")
                .arg(i == 0 ? QString() : QStringLiteral(","))
                .arg(QString::fromLatin1(GameTitle(kShown[i].game_code)))
                .arg(width)
                .arg(box);
  }
  lbl_pixel_width_->setText(text);
  lbl_pixel_width_->setAccessibleName(text);
  QPalette colours = lbl_pixel_width_->palette();
  colours.setColor(QPalette::WindowText, too_wide ? CountQColor(CountColour::kRed)
                                                  : palette().color(QPalette::WindowText));
  lbl_pixel_width_->setPalette(colours);
}

void FrmTextAdjuster::SetInsertTarget(bool available) {
  insert_target_ = available;
  UpdateButtons();
}

void FrmTextAdjuster::LoadText(const QString& text) {
  // Text already in the box is never overwritten: the new text is then ignored and only the caret
  // moves.
  if (txt_to_adjust_->document()->isEmpty()) {
    model_.SetCaretToEnd();
    InsertIntoBox(text);
  }
  txt_to_adjust_->moveCursor(QTextCursor::End);
  txt_to_adjust_->ensureCursorVisible();
  RefreshCount();
}

void FrmTextAdjuster::InsertIntoBox(const QString& text) {
  QTextCursor cursor = txt_to_adjust_->textCursor();
  // Replaces the selection, if there is one, and emits textChanged before it returns, so the wrap
  // pass has already run by the next line. The document moves this cursor along with those edits.
  cursor.insertText(text);
  if (!wrapping_) txt_to_adjust_->setTextCursor(cursor);
}

void FrmTextAdjuster::Convert() {
  if (model_.Empty()) return;
  const QString line = QString::fromStdU32String(model_.Convert());
  // The box is brought level with the model's text as it stands after the conversion. These edits
  // run under wrapping_, so they do not count as new input.
  ShowModelText();
  txt_sapp_->setText(line);
  txt_sapp_->selectAll();
  txt_sapp_->setFocus();
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->clear();
  clipboard->setText(line);
  // The output now matches the text; OnTextChanged or a reflow in ApplyLimitBox offers Convert
  // again.
  cmd_convert_->setEnabled(false);
  UpdateButtons();
  RefreshCount();
}

void FrmTextAdjuster::Clear() {
  if (ShowMessage(this, Txt(txt::kAreYouSure), MsgIcon::kWarning, MsgButtons::kYesNo) !=
      MsgAnswer::kYes)
    return;
  // The model is emptied first and the box under wrapping_, so OnTextChanged does not run for the
  // removal.
  model_.Clear();
  wrapping_ = true;
  // Removing through a cursor keeps the undo history, which QPlainTextEdit::clear would discard,
  // so Undo can bring the text back.
  QTextCursor all(txt_to_adjust_->document());
  all.select(QTextCursor::Document);
  all.removeSelectedText();
  wrapping_ = false;
  txt_sapp_->clear();
  UpdateButtons();
  RefreshCount();
  txt_to_adjust_->setFocus();
}

void FrmTextAdjuster::Paste() {
  // A clipboard without text, such as one holding an image, leaves box and model as they are.
  if (QApplication::clipboard()->text().isEmpty()) return;
  model_.SetCaretToEnd();
  txt_to_adjust_->paste();
}

void FrmTextAdjuster::Undo() {
  // The wrap pass made edits of its own after the user's; a state it would
  // wrap straight back into what the box shows now is stepped over, so Undo
  // always gets somewhere. The wrap pass waits for the last step.
  const std::u32string now = model_.Text();
  QTextDocument* document = txt_to_adjust_->document();
  // Holds OnTextChanged back, so the model keeps its current text while the loop steps through
  // older ones.
  undoing_ = true;
  do {
    txt_to_adjust_->undo();
    // The trial wrap runs on a copy of the model. If the box shows "ab\ncd" and a step back gives
    // "ab cd", which wraps to "ab\ncd" again, the loop goes one step further. The caret passed is
    // 0 because only the text is compared.
    TextAdjuster probe = model_;
    const QString text = txt_to_adjust_->toPlainText();
    probe.TakeText(text.toStdU32String(), 0);
    if (probe.Text() != now) break;
  } while (document->isUndoAvailable());
  undoing_ = false;
  // One normal pass brings model, buttons and counters up to the state that was reached.
  OnTextChanged();
}

void FrmTextAdjuster::ShowInsertChar() {
  if (!frm_insert_char_) {
    // The letter dialog belongs to this dialog's parent when there is one, so it can outlive this
    // dialog. The connection has this dialog as its context and ends with it.
    frm_insert_char_ = new FrmInsertChar(parentWidget() ? parentWidget() : this);
    connect(frm_insert_char_, &FrmInsertChar::CharacterChosen, this, [this](QChar letter) {
      InsertIntoBox(QString(letter));
      txt_to_adjust_->setFocus();
    });
  }
  frm_insert_char_->show();
  frm_insert_char_->raise();
  frm_insert_char_->activateWindow();
}

QMenu* FrmTextAdjuster::BuildContextMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("mnuAdjusterPopup"));
  QPlainTextEdit* box = txt_to_adjust_;
  const bool has_text = !box->document()->isEmpty();
  // The menu is the context of each connection, so the actions' handlers go when the menu is
  // deleted. Whether an item is enabled is fixed at this moment and not updated later.
  const auto add = [menu](const char* name, int number, bool enabled, auto&& action) {
    QAction* a = menu->addAction(Txt(number));
    a->setObjectName(QString::fromLatin1(name));
    a->setEnabled(enabled);
    QObject::connect(a, &QAction::triggered, menu, action);
  };
  add("mnuAdjusterUndo", txt::kUndoItem, box->document()->isUndoAvailable(), [this] { Undo(); });
  menu->addSeparator();
  // Cut and Copy depend on text being there, not on a selection; without a selection the box does
  // nothing.
  add("mnuAdjusterCut", txt::kCutItem, has_text, [box] { box->cut(); });
  add("mnuAdjusterCopy", txt::kCopyItem, has_text, [box] { box->copy(); });
  add("mnuAdjusterPaste", txt::kPasteItem, !QApplication::clipboard()->text().isEmpty(),
      [this] { Paste(); });
  add("mnuAdjusterClear", txt::kTextAdjusterClear, cmd_clear_->isEnabled(), [this] { Clear(); });
  menu->addSeparator();
  const QTextCursor cursor = box->textCursor();
  // characterCount includes the final block separator, so a full selection ends one before it. An
  // empty box does not count as fully selected.
  const bool all = has_text && cursor.selectionStart() == 0 &&
                   cursor.selectionEnd() == box->document()->characterCount() - 1;
  add("mnuAdjusterSelectAll", txt::kSelectAllItem, !all, [box] {
    box->selectAll();
    box->ensureCursorVisible();
  });
  add("mnuAdjusterInsertChar", txt::kInsertSpecialChar, true, [this] { ShowInsertChar(); });
  return menu;
}

void FrmTextAdjuster::OnLimitBoxEdited(const QString& text) {
  // The model judges each keystroke here and the finished entry in OnLimitBoxLeft; ApplyLimitBox
  // carries out both answers.
  ApplyLimitBox(model_.EditLimitBox(text.toStdU32String()), text);
}

void FrmTextAdjuster::OnLimitBoxLeft() {
  const QString text = txt_max_count_->text();
  ApplyLimitBox(model_.LeaveLimitBox(text.toStdU32String()), text);
}

void FrmTextAdjuster::ApplyLimitBox(const LimitBoxResult& result, const QString& shown) {
  const QString box = QString::fromStdU32String(result.box);
  // The box is rewritten only if the model corrected it, since setText would otherwise move the
  // caret while the user types.
  if (box != shown) {
    txt_max_count_->setText(box);
    txt_max_count_->end(false);
  }
  if (result.reflow) {
    PlaceGuide();
    model_.Reflow();
    ShowModelText();
    // The text took a new shape: the output box no longer holds its line.
    cmd_convert_->setEnabled(!model_.Empty());
    UpdateButtons();
  }
  RefreshCount();
}

// Returns true when the key is used up and must not reach the input box. False lets the box handle
// it, and any change then comes back through OnTextChanged.
bool FrmTextAdjuster::FilterKeyPress(QKeyEvent* key) {
  const Qt::KeyboardModifiers m = key->modifiers();
  const bool ctrl = m & Qt::ControlModifier;
  // Paste and Undo are tested before the general Ctrl branch and replace the box's own versions,
  // which would bypass the model's caret and the stepping in Undo.
  if (key->matches(QKeySequence::Paste)) {
    Paste();
    return true;
  }
  if (key->matches(QKeySequence::Undo)) {
    Undo();
    return true;
  }
  const QString typed = key->text();
  if (ctrl) {
    // No control characters enter the text; Ctrl+E types "é" when let go.
    const char16_t c = typed.size() == 1 ? typed[0].unicode() : 0;
    switch (key->key()) {
      case Qt::Key_E:
      case Qt::Key_H:
      case Qt::Key_I:
      case Qt::Key_J:
      case Qt::Key_M:
      case Qt::Key_Return:
      case Qt::Key_Enter:
        return true;
      default:
        // Backspace, tab, line feed and carriage return, which Ctrl with H, I, J and M stands for.
        // Other Ctrl combinations, such as Copy, go on to the box.
        return c == 8 || c == 9 || c == 10 || c == 13;
    }
  }
  if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Return ||
      key->key() == Qt::Key_Enter)
    return false;
  // Keys without a single printable character, such as arrows and Delete, and Alt combinations are
  // left to the box.
  if (typed.size() != 1 || !typed[0].isPrint() || (m & Qt::AltModifier)) return false;

  QTextCursor cursor = txt_to_adjust_->textCursor();
  // The box holds at most 999 characters: a full box takes no more.
  if (!cursor.hasSelection() &&
      txt_to_adjust_->document()->characterCount() - 1 >= static_cast<int>(kMaxAdjusterText))
    return true;
  const int position = cursor.position();
  const char32_t before =
      position > 0 ? txt_to_adjust_->document()->characterAt(position - 1).unicode() : 0;
  // The answer depends on the typed character, the one before the caret, the length of the caret's
  // line and the limit.
  switch (ClassifyTypedCharacter(typed[0].unicode(), before, cursor.block().length() - 1,
                                 model_.Limit())) {
    case TypedKey::kAccept:
      return false;
    case TypedKey::kNewLine:
      // The line break goes in instead of the typed character, which is swallowed.
      InsertIntoBox(QStringLiteral("\n"));
      return true;
    case TypedKey::kRefuse:
      return true;
    case TypedKey::kRefuseAndWrap:
      // Nothing was typed, so textChanged will not fire; the wrap pass is started by hand.
      OnTextChanged();
      return true;
  }
  return false;
}

bool FrmTextAdjuster::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txt_to_adjust_) {
    if (event->type() == QEvent::KeyPress && FilterKeyPress(static_cast<QKeyEvent*>(event)))
      return true;
    if (event->type() == QEvent::KeyRelease) {
      auto* key = static_cast<QKeyEvent*>(event);
      // Ctrl must still be down when E is let go. Repeats are skipped, so holding the key gives
      // one letter.
      if ((key->modifiers() & Qt::ControlModifier) && key->key() == Qt::Key_E &&
          !key->isAutoRepeat()) {
        InsertIntoBox(QStringLiteral("é"));
        return true;
      }
    }
  } else if (watched == txt_max_count_ && event->type() == QEvent::FocusOut) {
    // The event is not used up: the line edit still needs it to finish losing the focus.
    OnLimitBoxLeft();
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace korvex
