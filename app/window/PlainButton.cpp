/*
 * Sizes and paints a button from its layout if it has one, else from its icon.
 */
#include "window/PlainButton.h"

#include <QLayout>
#include <QPainter>

namespace views {

PlainButton::PlainButton(QWidget* parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
}

QSize PlainButton::sizeHint() const {
  if (layout()) return layout()->sizeHint();
  // Leaves two pixels on each side: a 16 by 16 icon asks for 20 by 20.
  return iconSize() + QSize(4, 4);
}

void PlainButton::paintEvent(QPaintEvent*) {
  if (icon().isNull() || layout()) return;
  QPainter painter(this);
  if (isDown()) painter.setOpacity(0.6);
  const QSize size = iconSize();
  const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
  icon().paint(&painter, target);
}

}  // namespace views
