/*
 * Shows the About dialog and drives its scrolling credits with a single-shot timer. Showing the
 * window resets the scroller and arms the timer; each timeout moves the scroller one step,
 * requests a repaint and arms the timer again with whatever delay the scroller now asks for. Mouse
 * presses and releases change mouse_down_ and re-arm the timer, and hiding the window stops it.
 * Painting reads the scroller's positions without changing them, so extra repaints do not affect
 * the scrolling.
 */
#include "tools/about/frm_about.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 300;
constexpr int kTextLeft = 28;
constexpr int kFirstTop = 112;

}  // namespace

FrmAbout::FrmAbout(QWidget* owner) : QDialog(owner, Qt::Tool), lines_(AboutLines()) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(Txt(txt::kAbout));
  setFixedSize(kWidth, kHeight);

  // Measured with the bold heading font and used for every row, because the scroller knows a
  // single line height for all styles.
  const int line_height = QFontMetrics(LineFont(CreditLine::Style::kHeading)).lineSpacing() + 4;
  scroller_ =
      std::make_unique<CreditsScroller>(static_cast<int>(lines_.size()), kFirstTop, line_height);

  cmd_yay_ = new QPushButton(Txt(txt::kYay), this);
  cmd_yay_->setObjectName(QStringLiteral("cmdYay"));
  cmd_yay_->setDefault(true);
  cmd_yay_->adjustSize();
  cmd_yay_->move(kTextLeft, kHeight - cmd_yay_->height() - 16);
  connect(cmd_yay_, &QPushButton::clicked, this, &QDialog::accept);

  tmr_scroll_ = new QTimer(this);
  tmr_scroll_->setObjectName(QStringLiteral("tmrScroll"));
  // Single shot because the wait differs from step to step; ScheduleNext has to be called again
  // after each timeout.
  tmr_scroll_->setSingleShot(true);
  connect(tmr_scroll_, &QTimer::timeout, this, &FrmAbout::OnStep);
}

QFont FrmAbout::LineFont(CreditLine::Style style) const {
  QFont f = font();
  // pointSizeF() is -1 for a font sized in pixels, hence the fixed 10 in that case.
  f.setPointSizeF(f.pointSizeF() > 0 ? f.pointSizeF() + 0.5 : 10);
  f.setBold(style == CreditLine::Style::kHeading);
  return f;
}

void FrmAbout::showEvent(QShowEvent* event) {
  // Must come before ScheduleNext, so that a reopened window starts at the top with the long first
  // delay.
  scroller_->Reset();
  ScheduleNext();
  QDialog::showEvent(event);
}

void FrmAbout::hideEvent(QHideEvent* event) {
  tmr_scroll_->stop();
  QDialog::hideEvent(event);
}

void FrmAbout::mousePressEvent(QMouseEvent* event) {
  mouse_down_ = true;
  // Starting a running timer replaces its wait, so a press in mid-scroll takes effect within 44 ms
  // instead of after the rest of a 400 ms step.
  ScheduleNext();
  QDialog::mousePressEvent(event);
}

void FrmAbout::mouseReleaseEvent(QMouseEvent* event) {
  // buttons() no longer includes the button just released, so scrolling stays fast while another
  // one is still held.
  mouse_down_ = event->buttons() != Qt::NoButton;
  if (!mouse_down_) ScheduleNext();
  QDialog::mouseReleaseEvent(event);
}

void FrmAbout::OnStep() {
  scroller_->Step();
  update();
  ScheduleNext();
}

void FrmAbout::ScheduleNext() {
  tmr_scroll_->start(scroller_->NextDelayMs(mouse_down_));
}

void FrmAbout::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);

  // Background: a calm night-blue sky with two soft hills of light.
  QLinearGradient sky(0, 0, 0, height());
  sky.setColorAt(0.0, QColor(0x1d, 0x2b, 0x4a));
  sky.setColorAt(1.0, QColor(0x3a, 0x5a, 0x8c));
  p.fillRect(rect(), sky);
  QPainterPath hill;
  hill.moveTo(0, height() * 0.78);
  hill.cubicTo(width() * 0.3, height() * 0.62, width() * 0.6, height() * 0.95, width(),
               height() * 0.72);
  hill.lineTo(width(), height());
  hill.lineTo(0, height());
  p.fillPath(hill, QColor(255, 255, 255, 28));
  // A soft band behind the place where the lines are shown.
  QPainterPath band;
  // The band reaches 12 pixels past the text on either side and 10 above and below the three rows:
  // x from 16 to 404, and with a line height of 20, y from 102 to 182.
  band.addRoundedRect(QRectF(kTextLeft - 12, kFirstTop - 10, width() - 2 * kTextLeft + 24,
                             CreditsScroller::kShownLines * scroller_->LineHeight() + 20),
                      10, 10);
  p.fillPath(band, QColor(255, 255, 255, 36));

  QFont title = font();
  title.setPointSizeF(22);
  title.setBold(true);
  p.setFont(title);
  p.setPen(Qt::white);
  p.drawText(QRect(kTextLeft, 18, width() - 2 * kTextLeft, 40), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Korvex"));
  QFont subtitle = font();
  subtitle.setPointSizeF(subtitle.pointSizeF() > 0 ? subtitle.pointSizeF() : 9);
  p.setFont(subtitle);
  p.setPen(QColor(0xc8, 0xd6, 0xf0));
  p.drawText(QRect(kTextLeft, 56, width() - 2 * kTextLeft, 20), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Ortavin Script Editor"));

  for (int i = 0; i < static_cast<int>(lines_.size()); ++i) {
    // Nothing is clipped to the band: a line is drawn whole or not at all.
    if (!scroller_->LineVisible(i)) continue;
    const CreditLine& line = lines_[static_cast<std::size_t>(i)];
    p.setFont(LineFont(line.style));
    p.setPen(line.style == CreditLine::Style::kGreyed ? QColor(0xa9, 0xb4, 0xc8)
                                                      : QColor(Qt::white));
    const QRect box(kTextLeft, scroller_->LineTop(i), width() - 2 * kTextLeft,
                    QFontMetrics(p.font()).lineSpacing());
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(p.font()).elidedText(line.text, Qt::ElideRight, box.width()));
  }

  p.setFont(subtitle);
  p.setPen(QColor(0xc8, 0xd6, 0xf0));
  p.drawText(QRect(0, 0, width() - 16, height() - 12), Qt::AlignRight | Qt::AlignBottom,
             AboutVersionText());
}

}  // namespace korvex
