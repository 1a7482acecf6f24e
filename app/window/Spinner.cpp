/*
 * Draws an arc that an endless animation turns: each tick stores an angle and asks for a repaint,
 * and ticks come only between a show and a hide event.
 */
#include "window/Spinner.h"

#include "kit/Palette.h"

#include <QPainter>
#include <QVariantAnimation>

Spinner::Spinner(int size, QWidget* parent) : QWidget(parent), size_(size) {
  setFixedSize(size, size);
  turn_ = new QVariantAnimation(this);
  turn_->setStartValue(0.0);
  turn_->setEndValue(360.0);
  turn_->setDuration(1000);
  turn_->setLoopCount(-1);
  connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    angle_ = v.toReal();
    update();
  });
}

QSize Spinner::sizeHint() const { return {size_, size_}; }

void Spinner::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  turn_->start();
}

void Spinner::hideEvent(QHideEvent* event) {
  turn_->stop();
  QWidget::hideEvent(event);
}

void Spinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // An eighth of the size, but at least 1.5: size 16 gives 2, size 8 gives 1.5.
  const qreal width = std::max<qreal>(1.5, size_ / 8.0);
  const QRectF circle = QRectF(rect()).adjusted(width, width, -width, -width);
  painter.setPen(QPen(withOpacity(Color::muted(), 0.25), width));
  painter.drawEllipse(circle);
  painter.setPen(QPen(Color::muted(), width, Qt::SolidLine, Qt::RoundCap));
  // Angles are in sixteenths of a degree and positive is counter-clockwise, so the minus turns the
  // 100-degree arc clockwise.
  painter.drawArc(circle, qRound(-angle_ * 16), 100 * 16);
}
