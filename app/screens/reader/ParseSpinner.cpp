/*
 * Draws a turning arc, with a timer that runs only between the show and hide events.
 */
#include "screens/reader/ParseSpinner.h"

#include "kit/Palette.h"

#include <QPainter>
#include <QTimerEvent>

ParseSpinner::ParseSpinner(int side, QWidget* parent) : QWidget(parent), side_(side) {
  setFixedSize(side, side);
  setAccessibleName("Carregando");
}

void ParseSpinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  qreal pen = std::max(1.5, side_ / 8.0);
  painter.setPen(QPen(Color::muted(), pen, Qt::SolidLine, Qt::RoundCap));
  QRectF ring = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
  // Angles are in sixteenths of a degree and grow counter-clockwise, so the negated start turns
  // the arc clockwise.
  painter.drawArc(ring, -angle_ * 16, 270 * 16);
}

void ParseSpinner::timerEvent(QTimerEvent* event) {
  if (event->timerId() != timer_) return;
  angle_ = (angle_ + 30) % 360;
  update();
}

void ParseSpinner::showEvent(QShowEvent*) {
  // Twelve steps of 30 degrees at 83 ms make a turn in 996 ms.
  if (!timer_) timer_ = startTimer(83);
}

void ParseSpinner::hideEvent(QHideEvent*) {
  if (timer_) killTimer(timer_);
  timer_ = 0;
}
