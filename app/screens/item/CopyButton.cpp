/*
 * Keeps the outgoing symbol beside the new one and lets a short animation repaint the button while
 * the two cross-fade.
 */
#include "app/screens/item/CopyButton.h"

#include "app/kit/Motion.h"
#include "app/kit/Symbols.h"

#include <QPainter>

namespace quillbay::app {

CopyButton::CopyButton(QWidget* parent) : QToolButton(parent) {
  setFixedSize(24, 24);
  setAutoRaise(true);
  setCursor(Qt::PointingHandCursor);
  swap_.setDuration(150);
  swap_.setEasingCurve(QEasingCurve::OutCubic);
  swap_.setStartValue(0.0);
  swap_.setEndValue(1.0);
  connect(&swap_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void CopyButton::setSymbol(const QString& symbol, const QColor& color) {
  if (symbol == symbol_ && color == color_) return;
  // Worked out before the fields change, since it compares with the old symbol. The first symbol,
  // a change of colour alone and a hidden button switch at once.
  bool animate = !symbol_.isEmpty() && symbol != symbol_ && !kit::Motion::reduced() && isVisible();
  previous_ = symbol_;
  previousColor_ = color_;
  symbol_ = symbol;
  color_ = color;
  swap_.stop();
  if (animate) swap_.start();
  update();
}

void CopyButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // At rest progress is 1, so the old symbol is skipped.
  qreal progress = swap_.state() == QAbstractAnimation::Running ? swap_.currentValue().toReal() : 1.0;
  QRectF area(rect());
  if (progress < 1.0 && !previous_.isEmpty()) {
    painter.setOpacity(1.0 - progress);
    kit::Symbols::paint(painter, area, previous_, previousColor_, 16);
  }
  painter.setOpacity(progress);
  qreal scale = kit::Motion::reduced() ? 1.0 : 0.9 + 0.1 * progress;
  // Moving the origin to the centre and back scales around the middle: at progress 0.5 the symbol
  // is drawn at 0.95.
  painter.translate(area.center());
  painter.scale(scale, scale);
  painter.translate(-area.center());
  kit::Symbols::paint(painter, area, symbol_, color_, 16);
}

}  // namespace quillbay::app
