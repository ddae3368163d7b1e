#pragma once

#include <QPixmap>
#include <QSvgRenderer>
#include <QWidget>

namespace gapscan {

// The window's central widget: paints Gapscan's picture behind the controls.
class BackgroundView : public QWidget {
 public:
  explicit BackgroundView(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QSvgRenderer picture_;
  QPixmap cache_;
};

}  // namespace gapscan
