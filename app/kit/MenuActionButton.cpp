/*
 * Replaces the painting of a split tool button and divides its area into a main part and a chevron
 * part. Both parts come from shape(), so painting and mouse handling use the same boundary.
 * Presses on the chevron are handled here and open the menu, while other presses go to
 * QToolButton, which produces the click. Painting reads the scheme, pointer position and pressed
 * state each time, so a state change needs only update().
 */
#include "app/kit/MenuActionButton.h"

#include "app/kit/ActionStyle.h"
#include "app/kit/SchemeChange.h"
#include "app/kit/Surface.h"
#include "app/kit/Symbols.h"
#include "app/kit/TextStyle.h"
#include "app/kit/Theme.h"

#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace quillbay::app::kit {

namespace {

constexpr int symbolSide = 16;
constexpr int gap = 6;

}  // namespace

MenuActionButton::MenuActionButton(QWidget* parent) : QToolButton(parent) {
  setPopupMode(QToolButton::MenuButtonPopup);
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  setFont(textFont(TextStyle::body, QFont::Medium));
  // Qt sends the HoverMove events that event() relies on only to widgets with this attribute.
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  kit::onSchemeChange(this, [this] { update(); });
}

void MenuActionButton::setSymbol(const QString& symbol) {
  symbol_ = symbol;
  updateGeometry();
  update();
}

QSize MenuActionButton::sizeHint() const {
  const QFontMetrics metrics(font());
  int label = metrics.horizontalAdvance(text());
  if (!symbol_.isEmpty()) label += symbolSide + gap;
  const QMargins m = ActionStyle::shadowMargins();
  // The padding after the label is 3 less than the one before it. A 60 wide text with a symbol
  // makes label 60 + 16 + 6 = 82.
  return QSize(ActionStyle::padding + label + ActionStyle::padding - 3 + chevronWidth + m.left() + m.right(),
               std::max(ActionStyle::minimumHeight, metrics.height()) + m.top() + m.bottom());
}

QRectF MenuActionButton::shape() const { return ActionStyle::shape(QRectF(rect())); }

QRectF MenuActionButton::chevronPart() const {
  const QRectF whole = shape();
  return QRectF(whole.right() - chevronWidth, whole.top(), chevronWidth, whole.height());
}

bool MenuActionButton::event(QEvent* event) {
  // Each part shows its own hover.
  if (event->type() == QEvent::HoverMove) update();
  return QToolButton::event(event);
}

// Presses and releases in the shadow margin do not count as hits for the base class.
bool MenuActionButton::hitButton(const QPoint& position) const { return shape().contains(position); }

void MenuActionButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && chevronPart().contains(event->position())) {
    event->accept();
    // Set before showMenu, which blocks until the menu closes, so the chevron is painted as
    // pressed for as long as the menu is open.
    menuDown_ = true;
    update();
    showMenu();  // returns when the menu closes
    menuDown_ = false;
    update();
    return;
  }
  QToolButton::mousePressEvent(event);
}

void MenuActionButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool enabled = isEnabled();
  const QRectF whole = shape();
  const QRectF chevron = chevronPart();
  const QRectF main(whole.left(), whole.top(), whole.width() - chevron.width(), whole.height());
  const QPoint pointer = mapFromGlobal(QCursor::pos());
  const bool hovering = underMouse() && enabled;
  // The look without hover or press supplies the fill, opacity and label colour for the whole
  // button; hover and press are added per part below.
  const ActionLook rest = ActionLook::of(Theme::scheme(), false, enabled, false, 0, true);
  painter.setOpacity(rest.opacity);

  QPainterPath path;
  path.addRoundedRect(whole, ActionStyle::radius, ActionStyle::radius);
  paintShadow(painter, whole, ActionStyle::radius, 0.06, 1, QPointF(0, 1));
  painter.fillPath(path, rest.fill);
  // Each part darkens on its own, as the two halves of a split button do.
  auto overlay = [&](const QRectF& part, bool down) {
    const ActionLook look =
        ActionLook::of(Theme::scheme(), false, enabled, hovering && part.contains(pointer), down ? 1 : 0, true);
    if (look.overlay <= 0) return;
    painter.save();
    // Clipping to the part while filling the whole path keeps the outer corners rounded and the
    // inner edge straight. The restore afterwards matters, since the border and label would
    // otherwise be clipped too.
    painter.setClipRect(part);
    painter.fillPath(path, withOpacity(Qt::black, look.overlay));
    painter.restore();
  };
  overlay(main, isDown());
  overlay(chevron, menuDown_);
  paintInnerBorder(painter, whole, ActionStyle::radius, Color::hairline(), 1);
  painter.fillRect(QRectF(chevron.left(), whole.top() + 7, 1, whole.height() - 14), Color::hairline());
  if (hasFocus() && (focusPolicy() & Qt::TabFocus)) {
    painter.setBrush(Qt::NoBrush);
    // The outline is grown by 1 and its pen is 2 wide, so the ring covers the 2 pixels just
    // outside the shape and leaves the border visible.
    painter.setPen(QPen(withOpacity(Color::actionInk(), 0.6), 2));
    painter.drawRoundedRect(whole.adjusted(-1, -1, 1, 1), ActionStyle::radius + 1, ActionStyle::radius + 1);
  }

  // Symbol and text, centred in the main part.
  painter.setFont(font());
  const QFontMetricsF metrics(font());
  const qreal textWidth = metrics.horizontalAdvance(text());
  const qreal total = (symbol_.isEmpty() ? 0 : symbolSide + gap) + textWidth;
  // At the hinted size the main part is 2 * padding - 3 wider than the label, so plain centring
  // would leave padding - 1.5 on each side. Adding 1.5 restores the full padding on the left and
  // leaves padding - 3 before the chevron.
  qreal x = main.center().x() - total / 2 + 1.5;
  if (!symbol_.isEmpty()) {
    Symbols::paint(painter, QRectF(x, main.center().y() - symbolSide / 2.0, symbolSide, symbolSide), symbol_,
                   rest.label, symbolSide);
    x += symbolSide + gap;
  }
  painter.setPen(rest.label);
  painter.drawText(QRectF(x, main.top(), textWidth + 1, main.height()), Qt::AlignVCenter | Qt::AlignLeft, text());

  // The chevron: a small downward V.
  const QPointF c = chevron.center();
  QPainterPath v;
  v.moveTo(c.x() - 3.5, c.y() - 1.5);
  v.lineTo(c.x(), c.y() + 2);
  v.lineTo(c.x() + 3.5, c.y() - 1.5);
  painter.setPen(QPen(rest.label, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(v);
}

}  // namespace quillbay::app::kit
