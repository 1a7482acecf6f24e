/*
 * Sizes and paints a frameless button in one of three modes, tested in the same order in both
 * places: a layout first, then a text, then an icon. Keep the two orders alike, or the button is
 * measured for one kind of content and draws another.
 */
#include "app/kit/PlainButton.h"

#include "app/kit/Palette.h"
#include "app/kit/TextStyle.h"

#include <QLayout>
#include <QPainter>

namespace quillbay::app::kit {

PlainButton::PlainButton(QWidget* parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
  // Tab reaches the button, but a click leaves the keyboard focus where it was.
  setFocusPolicy(Qt::TabFocus);
}

PlainButton::PlainButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
  setText(text);
  setCursor(Qt::PointingHandCursor);
  setFont(textFont(TextStyle::body));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PlainButton::sizeHint() const {
  if (layout()) return layout()->sizeHint();
  if (!text().isEmpty()) {
    QFontMetrics metrics(font());
    // The text is centred vertically, so the four extra pixels leave two below it, where the focus
    // line fits on the bottom row.
    return QSize(metrics.horizontalAdvance(text()) + 2, metrics.height() + 4);
  }
  return iconSize() + QSize(4, 4);
}

QSize PlainButton::minimumSizeHint() const {
  if (!layout() && !text().isEmpty()) return sizeHint();
  return QAbstractButton::minimumSizeHint();
}

void PlainButton::paintEvent(QPaintEvent*) {
  if (layout()) return;
  QPainter painter(this);
  if (!text().isEmpty()) {
    QColor ink = Color::actionInk();
    // Disabled is tested before pressed, so the two fades never combine.
    if (!isEnabled()) ink = withOpacity(ink, 0.5);
    else if (isDown()) ink = withOpacity(ink, 0.65);
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (hasFocus()) {
      painter.setPen(withOpacity(Color::actionInk(), 0.5));
      painter.drawLine(QPoint(0, height() - 1), QPoint(width(), height() - 1));
    }
    return;
  }
  if (icon().isNull()) return;
  if (isDown()) painter.setOpacity(0.6);
  const QSize size = iconSize();
  const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
  icon().paint(&painter, target);
}

}  // namespace quillbay::app::kit
