#include "background_view.h"

#include <QPainter>

namespace gapscan {

BackgroundView::BackgroundView(QWidget* parent)
    : QWidget(parent), picture_(QStringLiteral(":/gapscan/background.svg")) {
  picture_.setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
  setAutoFillBackground(false);
}

void BackgroundView::paintEvent(QPaintEvent*) {
  // Drawn once per size; the window keeps its size, so that is once per run.
  const qreal ratio = devicePixelRatioF();
  if (cache_.size() != size() * ratio) {
    cache_ = QPixmap(size() * ratio);
    cache_.setDevicePixelRatio(ratio);
    cache_.fill(QColor(0x12, 0x20, 0x3A));
    if (picture_.isValid()) {
      QPainter cache_painter(&cache_);
      picture_.render(&cache_painter, QRectF(QPointF(), QSizeF(size())));
    }
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, cache_);
}

}  // namespace gapscan
