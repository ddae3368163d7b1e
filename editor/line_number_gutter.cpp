/*
 * Draws line numbers in a child widget that covers the strip left free by the text box's left
 * viewport margin. Rebuild sets margin and geometry together, because both come from GutterWidth,
 * which changes with the font and the digit count. Signals and filtered events of the text box
 * drive all scrolling, moving and repainting. The gutter is found again by its object name.
 */
#include "editor/line_number_gutter.h"

#include <QEvent>
#include <QPainter>
#include <QTextBlock>

#include "editor/code_edit.h"

namespace korvex {

namespace {
constexpr int kMinDigits = 4;
constexpr int kExtraWidth = 20;
constexpr char kGutterName[] = "picLineNumbers";
}  // namespace

int GutterDigits(int line_count) {
  // 12 lines give 4 digits, 12345 lines give 5.
  return std::max(kMinDigits, static_cast<int>(QString::number(std::max(line_count, 1)).size()));
}

QString GutterNumber(int line, int line_count) {
  return QStringLiteral("%1").arg(line, GutterDigits(line_count), 10, QLatin1Char('0'));
}

LineNumberGutter::LineNumberGutter(CodeEdit* code) : QWidget(code), code_(code) {
  setObjectName(QString::fromLatin1(kGutterName));
  setAutoFillBackground(false);
  // Resize and font changes are seen as events of the text box, hence the filter.
  code_->installEventFilter(this);
  connect(code_, &QPlainTextEdit::blockCountChanged, this, &LineNumberGutter::Rebuild);
  connect(code_, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
    // A scroll moves the pixels already drawn and repaints just the uncovered strip; otherwise the
    // changed rows are repainted across the gutter's full width.
    if (dy != 0) {
      scroll(0, dy);
    } else {
      update(0, rect.y(), width(), rect.height());
    }
  });
  connect(code_, &QPlainTextEdit::selectionChanged, this, qOverload<>(&QWidget::update));
  // Without a selection the caret's line is the highlighted one, so a caret move repaints too.
  connect(code_, &QPlainTextEdit::cursorPositionChanged, this, qOverload<>(&QWidget::update));
}

LineNumberGutter* LineNumberGutter::Of(const CodeEdit* code) {
  return code->findChild<LineNumberGutter*>(QString::fromLatin1(kGutterName),
                                            Qt::FindDirectChildrenOnly);
}

LineNumberGutter* LineNumberGutter::Attach(CodeEdit* code) {
  if (LineNumberGutter* existing = Of(code)) return existing;
  auto* gutter = new LineNumberGutter(code);
  gutter->Rebuild();
  gutter->show();
  return gutter;
}

void LineNumberGutter::Detach(CodeEdit* code) {
  LineNumberGutter* gutter = Of(code);
  if (!gutter) return;
  code->removeEventFilter(gutter);
  // The margin belongs to the text box and would outlast the gutter as an empty strip.
  code->setViewportMargins(0, 0, 0, 0);
  delete gutter;
}

int LineNumberGutter::GutterWidth() const {
  const int digits = GutterDigits(code_->blockCount());
  return code_->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0'))) + kExtraWidth;
}

void LineNumberGutter::Rebuild() {
  code_->setViewportMargins(GutterWidth(), 0, 0, 0);
  PlaceOnEditor();
  update();
}

void LineNumberGutter::PlaceOnEditor() {
  const QRect area = code_->contentsRect();
  setGeometry(area.left(), area.top(), GutterWidth(), area.height());
}

bool LineNumberGutter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == code_) {
    if (event->type() == QEvent::Resize) PlaceOnEditor();
    if (event->type() == QEvent::FontChange) Rebuild();
  }
  // The base class returns false, so the text box still handles the event itself.
  return QWidget::eventFilter(watched, event);
}

void LineNumberGutter::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), palette().color(QPalette::Button));
  painter.setFont(code_->font());

  const QTextCursor cursor = code_->textCursor();
  const int first_selected = code_->document()->findBlock(cursor.selectionStart()).blockNumber();
  // A selection that ends at the very start of a line highlights that line as well.
  const int last_selected = code_->document()->findBlock(cursor.selectionEnd()).blockNumber();
  const int count = code_->blockCount();
  const QColor normal = palette().color(QPalette::ButtonText);
  const QColor highlight_back = palette().color(QPalette::Highlight);
  const QColor highlight_text = palette().color(QPalette::HighlightedText);

  QTextBlock block = code_->firstVisibleBlock();
  const QPointF offset = code_->contentOffset();
  // Viewport heights serve as gutter heights because both start at the top of the contents area,
  // the top margin being 0.
  qreal top = code_->blockBoundingGeometry(block).translated(offset).top();
  while (block.isValid() && top <= event->rect().bottom()) {
    const qreal height = code_->blockBoundingRect(block).height();
    if (block.isVisible() && top + height >= event->rect().top()) {
      const int number = block.blockNumber();
      // One text row high, so a wrapped line has its number beside its first row.
      const QRectF line(0, top, width(), code_->fontMetrics().height());
      const bool selected = number >= first_selected && number <= last_selected;
      if (selected) painter.fillRect(line, highlight_back);
      painter.setPen(selected ? highlight_text : normal);
      painter.drawText(line, Qt::AlignCenter, GutterNumber(number + 1, count));
    }
    top += height;
    block = block.next();
  }
}

}  // namespace korvex
