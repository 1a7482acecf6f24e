/*
 * Paints a one-pixel rule that is fixed in thickness and stretches along its orientation, with an
 * optional gap at its start.
 */
#include "app/kit/Hairline.h"

#include "app/kit/Palette.h"

#include <QPainter>

namespace quillbay::app::kit {

Hairline::Hairline(Qt::Orientation orientation, QWidget* parent) : QWidget(parent), orientation_(orientation) {
  if (orientation == Qt::Horizontal) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  } else {
    setFixedWidth(1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  }
}

void Hairline::setInset(int inset) {
  // A negative inset counts as 0, so the line never starts outside the widget.
  inset_ = std::max(0, inset);
  update();
}

void Hairline::paintEvent(QPaintEvent*) {
  QRect line = rect();
  if (orientation_ == Qt::Horizontal) line.setLeft(inset_);
  else line.setTop(inset_);
  // An inset as long as the widget leaves nothing to paint: at width 200, inset 200 puts left at
  // 200 and right at 199, an invalid rectangle.
  if (line.isValid()) QPainter(this).fillRect(line, Color::hairline());
}

QWidget* divider(Qt::Orientation orientation, QWidget* parent) {
  auto* line = new Hairline(orientation, parent);
  // Along its length the rule takes what its row gives it and never asks the row to grow.
  if (orientation == Qt::Horizontal) line->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  else line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  return line;
}

}  // namespace quillbay::app::kit
