#include "app/kit/Spinner.h"

#include <QPainter>

#include "app/kit/Palette.h"

namespace quillbay::app::kit {

Spinner::Spinner(Size size, QWidget* parent) : QWidget(parent), side_(size == Size::mini ? 10 : 16) {
  setFixedSize(side_, side_);
  timer_.setInterval(80);
  connect(&timer_, &QTimer::timeout, this, [this] {
    step_ = (step_ + 1) % 12;
    update();
  });
}

QSize Spinner::sizeHint() const { return QSize(side_, side_); }

void Spinner::showEvent(QShowEvent*) { timer_.start(); }
void Spinner::hideEvent(QHideEvent*) { timer_.stop(); }

void Spinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(side_ / 2.0, side_ / 2.0);
  qreal outer = side_ / 2.0, inner = outer * 0.45, width = std::max(1.2, side_ / 9.0);
  for (int i = 0; i < 12; ++i) {
    // Adding 12 keeps the remainder from going negative: step 2 and spoke 11 give age 3, opacity
    // 0.79.
    int age = (step_ - i + 12) % 12;
    painter.setPen(QPen(withOpacity(Color::muted(), 1.0 - age * 0.07), width, Qt::SolidLine, Qt::RoundCap));
    painter.save();
    painter.rotate(i * 30);
    // Ends half a pen width short so the round cap stays inside the box.
    painter.drawLine(QPointF(0, -inner), QPointF(0, -outer + width / 2));
    painter.restore();
  }
}

}  // namespace quillbay::app::kit
