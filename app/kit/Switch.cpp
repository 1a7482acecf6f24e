#include "app/kit/Switch.h"

#include "app/kit/Palette.h"

#include <QPainter>

#include <algorithm>

namespace quillbay::app::kit {

namespace {

// Room between the label and the track.
constexpr int labelGap = 12;

}  // namespace

Switch::Switch(Size size, Look look, QWidget* parent) : QAbstractButton(parent), size_(size), look_(look) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
}

Switch::Switch(const QString& label, Size size, Look look, QWidget* parent)
    : QAbstractButton(parent), size_(size), look_(look) {
  setText(label);
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAccessibleName(label);
}

QSize Switch::trackSize() const { return size_ == Size::small ? QSize(30, 18) : QSize(38, 22); }

QSize Switch::sizeHint() const {
  const QSize track = trackSize();
  if (text().isEmpty()) return track;
  QFontMetrics metrics(font());
  return QSize(metrics.horizontalAdvance(text()) + labelGap + 4 + track.width(),
               std::max(metrics.height(), track.height()) + 2);
}

QSize Switch::minimumSizeHint() const { return sizeHint(); }

void Switch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) painter.setOpacity(0.5);
  const QSize size = trackSize();
  QRectF track(rect());
  if (!text().isEmpty()) {
    painter.setPen(Color::ink());
    painter.setFont(font());
    painter.drawText(rect().adjusted(0, 0, -(size.width() + labelGap), 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    track = QRectF(width() - size.width() - 1, (height() - size.height()) / 2.0, size.width(), size.height());
  }
  const bool outlined = look_ == Look::outlined;
  // The hairline is drawn on the half pixel so it stays one pixel wide.
  if (outlined) track.adjust(0.5, 0.5, -0.5, -0.5);
  const qreal radius = track.height() / 2;
  QColor fill = isChecked() ? Color::actionInk() : withOpacity(Color::ink(), outlined ? 0.12 : 0.16);
  if (isDown()) fill = fill.darker(110);
  painter.setPen(outlined ? QPen(Color::hairline(), 1) : QPen(Qt::NoPen));
  painter.setBrush(fill);
  painter.drawRoundedRect(track, radius, radius);

  const qreal knob = track.height() - 4;
  QRectF circle(isChecked() ? track.right() - 2 - knob : track.left() + 2, track.top() + 2, knob, knob);
  painter.setPen(Qt::NoPen);
  if (!outlined) {
    painter.setBrush(QColor(0, 0, 0, 28));
    painter.drawEllipse(circle.translated(0, 0.6));
  }
  painter.setBrush(QColor(255, 255, 255));
  painter.drawEllipse(circle);

  if (hasFocus()) {
    const QRectF ring = track.adjusted(-2, -2, 2, 2) & QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withOpacity(Color::actionInk(), 0.5), 2));
    painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
  }
}

}  // namespace quillbay::app::kit
