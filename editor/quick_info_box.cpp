/*
 * Shows parameter help in a small box near the caret, driven by keys released in the text box. The
 * event filter passes each such key to OnKeyReleased, which has DecideQuickInfo work out a step
 * from the line, the key and the box's present state. Apply carries the step out: it can hide the
 * box, refill it where it stands, or fill, place and show it and start its timer. SetLines must
 * run before WidestLine and PlaceAtCaret, because these measure the labels it has filled.
 */
#include "editor/quick_info_box.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTextBlock>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "editor/code_edit.h"
#include "editor/line_number_gutter.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {
namespace {

constexpr int kPadding = 8;         // left and right of the lines
constexpr int kVerticalSpace = 12;  // above and below the lines together
constexpr char kNoParameters[] = "No parameters required";

// The database's "no parameters" line, in the user's language.
QString LineText(const std::string& line) {
  if (line == kNoParameters) {
    QString text = Txt(txt::kNoParametersRequired);
    // The translated text may end in a full stop, which the box leaves out.
    if (text.endsWith(u'.')) text.chop(1);
    return text;
  }
  return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

}  // namespace

QuickInfoBox::QuickInfoBox(QWidget* document, CodeEdit* code) : QWidget(document), code_(code) {
  setObjectName(QStringLiteral("picQuickInfo"));
  setAccessibleName(Txt(txt::kInlineCommandHelp));
  setFocusPolicy(Qt::NoFocus);
  for (int i = 0; i < kLineCount; ++i) {
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("lblParams%1").arg(i));
    label->setTextFormat(Qt::PlainText);
    // A double-click on a line of text passes through the label to the box, whose handler hides
    // it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->hide();
    lbl_params_[static_cast<std::size_t>(i)] = label;
  }
  tmr_quick_info_ = new QTimer(this);
  tmr_quick_info_->setObjectName(QStringLiteral("tmrQuickInfo"));
  tmr_quick_info_->setSingleShot(true);
  connect(tmr_quick_info_, &QTimer::timeout, this, &QuickInfoBox::HideBox);
  // Without an explicit hide the box would appear together with its parent.
  hide();
  code_->installEventFilter(this);
  // Key and focus events reach the text box itself but mouse presses reach its viewport, so both
  // need the filter.
  code_->viewport()->installEventFilter(this);
}

void QuickInfoBox::HideBox() {
  // isHidden asks for the box's own flag, so a box left open in a document that is itself out of
  // sight still gets hidden and its timer stopped.
  if (isHidden()) return;
  hide();
  tmr_quick_info_->stop();
}

QuickInfoKey QuickInfoBox::KeyOf(const QKeyEvent* key) {
  const int k = key->key();
  if (k == Qt::Key_Space) return QuickInfoKey::kSpace;
  if (k == Qt::Key_Backspace) return QuickInfoKey::kBackspace;
  // Qt reports the same code for "a" and "A", so this range covers both. Digits, punctuation and
  // letters outside A to Z end up as kOther.
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return QuickInfoKey::kLetter;
  if (k == Qt::Key_Return || k == Qt::Key_Enter) return QuickInfoKey::kEnter;
  if (k == Qt::Key_Escape) return QuickInfoKey::kEscape;
  if (k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down)
    return QuickInfoKey::kArrow;
  return QuickInfoKey::kOther;
}

bool QuickInfoBox::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyRelease:
      if (watched == code_) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // A key held down can send releases of its own while it repeats; only the real one, on
        // letting go, is acted on.
        if (!key->isAutoRepeat()) OnKeyReleased(key);
      }
      break;
    case QEvent::FocusOut:
      if (watched == code_) HideBox();
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (watched == code_->viewport()) HideBox();
      break;
    default:
      break;
  }
  // The base class returns false, so the text box still handles every event seen here.
  return QWidget::eventFilter(watched, event);
}

void QuickInfoBox::OnKeyReleased(const QKeyEvent* key) {
  const QuickInfoKey which = KeyOf(key);
  // Only the first characters of a line count; a huge line is not copied whole.
  const QString line =
      code_->textCursor().block().text().left(static_cast<qsizetype>(kQuickInfoMaxLine));
  // The option is asked for at each key, so a change takes effect at the next one. An empty
  // function given to SetEnabledCheck would throw here.
  Apply(DecideQuickInfo(line.toStdString(), which, Shown(), last_word_.toStdString(), enabled_()));
}

void QuickInfoBox::Apply(const QuickInfoStep& step) {
  if (step.hide) HideBox();
  // This return must stay ahead of setUpdatesEnabled(false), as only the end of the method turns
  // painting on again.
  if (step.fill == QuickInfoStep::Fill::kNone) return;
  QWidget* document = parentWidget();
  document->setUpdatesEnabled(false);
  // The game notes stand under the parameter lines, never bold.
  std::vector<std::string> lines = step.lines;
  const std::string note_word = Txt(txt::kGameNote).toStdString();
  for (const std::string& note : step.notes) lines.push_back(note_word + note);
  if (step.fill == QuickInfoStep::Fill::kNoBold) {
    SetLines(lines, -1);
    // Only the width follows the new text. The position, the height, the running timer and the
    // remembered command word stay as they were.
    resize(WidestLine() + 2 * kPadding + kShadow, height());
  } else {
    SetLines(lines, step.bold);
    PlaceAtCaret();
    show();
    raise();
    // Three lines stay for 30 seconds. Starting a running timer begins its time anew.
    tmr_quick_info_->start(kSecondsPerLine * 1000 * lines_shown_);
    last_word_ = QString::fromStdString(step.command_word);
  }
  document->setUpdatesEnabled(true);
  document->update();
}

void QuickInfoBox::SetLines(const std::vector<std::string>& lines, int bold) {
  // The lines follow the text box's size, so they stay readable when zoomed.
  QFont font = QToolTip::font();
  // A font sized in pixels reports a point size of -1, which setPointSizeF does not accept, hence
  // the lower limit.
  font.setPointSizeF(std::max(code_->font().pointSizeF(), 1.0));
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, palette().color(QPalette::ToolTipText));
  // Lines past the sixth are dropped, and as Apply adds the notes last, they are the first to go.
  lines_shown_ = std::min(static_cast<int>(lines.size()), kLineCount);
  const int line_height = QFontMetrics(font).height();
  for (int i = 0; i < kLineCount; ++i) {
    QLabel* label = lbl_params_[static_cast<std::size_t>(i)];
    if (i >= lines_shown_) {
      label->hide();
      continue;
    }
    QFont line_font = font;
    // A bold index of -1 matches no label, which is how Apply asks for plain lines.
    line_font.setBold(i == bold);
    label->setFont(line_font);
    label->setPalette(colours);
    label->setText(LineText(lines[static_cast<std::size_t>(i)]));
    label->setAccessibleName(label->text());
    // WidestLine reads the label's width, so it is fitted only after the font and the text are
    // set.
    label->adjustSize();
    // With a line height of 16 the lines start at 6, 23 and 40.
    label->move(kPadding, kVerticalSpace / 2 + i * (line_height + 1));
    label->show();
  }
}

int QuickInfoBox::WidestLine() const {
  int widest = 0;
  for (int i = 0; i < lines_shown_; ++i)
    widest = std::max(widest, lbl_params_[static_cast<std::size_t>(i)]->width());
  return widest;
}

// Below the caret line when the text box has room for it there, else above it;
// right of the caret by the line-number gutter's share when the gutter is on.
void QuickInfoBox::PlaceAtCaret() {
  const int line_height = lbl_params_[0]->fontMetrics().height();
  const int box_width = WidestLine() + 2 * kPadding;
  // Three lines of height 16 need 3 * 17 + 12 = 63 pixels; the shadow is added on top of that.
  const int box_height = lines_shown_ * (line_height + 1) + kVerticalSpace;
  resize(box_width + kShadow, box_height + kShadow);

  // The caret comes in viewport coordinates. It is mapped to the text box and from there to the
  // document view, the box's parent, whose coordinates move() expects.
  const QPoint caret = code_->viewport()->mapTo(code_, code_->cursorRect().topLeft());
  const QPoint origin = code_->mapTo(parentWidget(), QPoint(0, 0));
  const int font_pixels = static_cast<int>(std::lround(code_->font().pointSizeF()));
  int x = origin.x() + caret.x();
  if (const LineNumberGutter* gutter = LineNumberGutter::Of(code_);
      gutter && gutter->isVisibleTo(code_)) {
    const QTextBlock block = code_->textCursor().block();
    const QString number = QString::fromStdString(
        QuickInfoGutterText(block.blockNumber() + 1, code_->document()->blockCount()));
    x += static_cast<int>(1.5 * QFontMetrics(code_->font()).horizontalAdvance(number));
  }
  int y = 0;
  // For a font size of 10, a caret at 100 and a box 63 high, the text box must be at least 183
  // high. The box then starts at 120, otherwise at 100 - 63 - 2 = 35, both counted from the top of
  // the text box.
  if (code_->height() >= caret.y() + 2 * font_pixels + box_height) {
    y = origin.y() + caret.y() + 2 * font_pixels;
  } else {
    // Its bottom edge just above the caret line, which stays readable.
    y = origin.y() + caret.y() - box_height - kShadow;
  }
  move(x, y);
}

void QuickInfoBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect box(0, 0, width() - kShadow, height() - kShadow);
  // A soft shadow along the right and bottom edges.
  painter.fillRect(QRect(box.right() + 1, kShadow, kShadow, box.height()), QColor(0, 0, 0, 70));
  painter.fillRect(QRect(kShadow, box.bottom() + 1, box.width() - kShadow, kShadow),
                   QColor(0, 0, 0, 70));
  painter.fillRect(box, palette().color(QPalette::ToolTipBase));
  painter.setPen(palette().color(QPalette::ToolTipText));
  // A one-pixel outline reaches one pixel beyond the given width and height, so the rectangle is
  // made smaller to keep it off the shadow.
  painter.drawRect(box.adjusted(0, 0, -1, -1));
}

void QuickInfoBox::mouseDoubleClickEvent(QMouseEvent*) {
  HideBox();
}

}  // namespace korvex
