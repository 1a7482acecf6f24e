/*
 * Draws a single line of text shortened to the widget's current width, while the full text stays
 * available in text_.
 */
#include "app/kit/ElidedLabel.h"
#include "app/kit/PlainText.h"

#include <QPainter>

namespace quillbay::app::kit {

ElidedLabel::ElidedLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent) : QWidget(parent), mode_(mode) {
  // Ignored lets a layout set the width without regard to the text's length, which is what makes
  // eliding happen.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  setText(text);
}

void ElidedLabel::setText(const QString& text) {
  text_ = text;
  setToolTip(plainToolTip(text));
  setAccessibleName(text);
  updateGeometry();
  update();
}

QSize ElidedLabel::sizeHint() const {
  QFontMetrics metrics(font());
  return QSize(metrics.horizontalAdvance(text_), metrics.height());
}

QSize ElidedLabel::minimumSizeHint() const { return QSize(0, QFontMetrics(font()).height()); }

// Worked out from the current width on each call, so a resize needs no cached text refreshed.
QString ElidedLabel::shownText() const { return QFontMetrics(font()).elidedText(text_, mode_, width()); }

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.setFont(font());
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

}  // namespace quillbay::app::kit
