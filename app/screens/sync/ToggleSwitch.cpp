#include "sync/ToggleSwitch.h"

#include "kit/Palette.h"

#include <QPainter>
#include <QPainterPath>

ToggleSwitch::ToggleSwitch(const QString& text, QWidget* parent) : QAbstractButton(parent) {
  setText(text);
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAccessibleName(text);
}

QSize ToggleSwitch::sizeHint() const {
  QFontMetrics metrics(font());
  return QSize(metrics.horizontalAdvance(text()) + 16 + trackWidth, std::max(metrics.height(), trackHeight) + 2);
}

QSize ToggleSwitch::minimumSizeHint() const { return sizeHint(); }

void ToggleSwitch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) painter.setOpacity(0.5);
  painter.setPen(Color::ink());
  painter.setFont(font());
  painter.drawText(rect().adjusted(0, 0, -(trackWidth + 12), 0), Qt::AlignLeft | Qt::AlignVCenter, text());

  QRectF track(width() - trackWidth - 1, (height() - trackHeight) / 2.0, trackWidth, trackHeight);
  QColor fill = isChecked() ? Color::actionInk() : withOpacity(Color::ink(), 0.16);
  if (isDown()) fill = fill.darker(110);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(track, trackHeight / 2.0, trackHeight / 2.0);
  const qreal knob = trackHeight - 4;
  QRectF circle(isChecked() ? track.right() - 2 - knob : track.left() + 2, track.top() + 2, knob, knob);
  painter.setBrush(QColor(0, 0, 0, 28));
  painter.drawEllipse(circle.translated(0, 0.6));
  painter.setBrush(Qt::white);
  painter.drawEllipse(circle);
  if (hasFocus()) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withOpacity(Color::actionInk(), 0.5), 2));
    painter.drawRoundedRect(track.adjusted(-2, -2, 2, 2), trackHeight / 2.0 + 2, trackHeight / 2.0 + 2);
  }
}
