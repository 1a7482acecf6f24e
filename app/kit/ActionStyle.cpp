/*
 * Draws push buttons in three looks through one shared style object. The style functions store the
 * look on the button as dynamic properties, and styleAs attaches the shared ButtonStyle and one
 * ButtonMotion child. When Qt measures or paints the button, ButtonStyle reads the properties for
 * what to draw and the ButtonMotion for how far press, selection and hover have run; each
 * animation step asks for a repaint. The ButtonMotion exists only after styleAs, so code that sets
 * its state directly must come later. destructiveStyle stands apart and uses a style sheet.
 */
#include "app/kit/ActionStyle.h"

#include "app/kit/TextStyle.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QVariantAnimation>

#include "app/kit/Motion.h"
#include "app/kit/Surface.h"
#include "app/kit/Symbols.h"
#include "app/kit/TextStyle.h"
#include "app/kit/Theme.h"

namespace quillbay::app::kit {

namespace {

// Per-button facts live in these properties because the one ButtonStyle serves all styled buttons
// and cannot hold them itself.
constexpr char kindProperty[] = "quillbayButton";
constexpr char prominentProperty[] = "quillbayProminent";
constexpr char destructiveProperty[] = "quillbayDestructive";
constexpr char selectedProperty[] = "quillbaySelected";
constexpr char symbolProperty[] = "quillbaySymbol";

// none must stay 0: a widget without the property yields an invalid variant, toInt gives 0, and
// the widget then gets the plain Fusion drawing.
enum class Kind { none, action, primary, sidebar };

Kind kindOf(const QWidget* widget) {
  if (!widget) return Kind::none;
  return Kind(widget->property(kindProperty).toInt());
}

QPainterPath rounded(const QRectF& rect, qreal radius) {
  QPainterPath path;
  path.addRoundedRect(rect, radius, radius);
  return path;
}

// Per-button animation state: press (action buttons), selection and hover (sidebar rows).
class ButtonMotion : public QObject {
public:
  // Parented to the button, so it dies with it and button_ needs no guard. The press channel
  // animates even under reduced motion, because it also drives the darkening; ActionLook::of drops
  // only the scale.
  explicit ButtonMotion(QAbstractButton* button) : QObject(button), button_(button) {
    setObjectName(QStringLiteral("quillbayButtonMotion"));
    setup(press_, Motion::pressCurve(), Motion::pressMilliseconds);
    setup(select_, QEasingCurve(QEasingCurve::OutQuad), 120);
    setup(hover_, QEasingCurve(QEasingCurve::OutQuad), 100);
    QObject::connect(button, &QAbstractButton::pressed, this, [this] { animate(press_, 1, true); });
    QObject::connect(button, &QAbstractButton::released, this, [this] { animate(press_, 0, true); });
    button->installEventFilter(this);
  }

  static ButtonMotion* of(const QWidget* widget) {
    // Matches the object name set in the constructor, so both strings must stay equal; null for a
    // widget that styleAs has not seen.
    return widget ? widget->findChild<ButtonMotion*>(QStringLiteral("quillbayButtonMotion"), Qt::FindDirectChildrenOnly)
                  : nullptr;
  }

  qreal press() const { return press_.value; }
  qreal selected() const { return select_.value; }
  qreal hover() const { return hover_.value; }

  void setSelected(bool selected) { animate(select_, selected ? 1 : 0, !Motion::reduced()); }
  void jumpSelected(bool selected) { jump(select_, selected ? 1 : 0); }

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // An action button answers the pointer on its shape only, not on the room left for its shadow.
    if (kindOf(button_) == Kind::action &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // Returning true keeps the press from the button, so pressed is not emitted. In a widget 90
      // by 36 the shape spans y 1 to 33, and a press at y 34 is dropped.
      if (!ActionStyle::shape(QRectF(button_->rect())).contains(mouse->position())) return true;
    }
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
      qreal target = event->type() == QEvent::HoverEnter ? 1 : 0;
      // Action buttons change hover at once; sidebar rows fade unless motion is reduced.
      if (kindOf(button_) == Kind::sidebar && !Motion::reduced()) animate(hover_, target, true);
      else jump(hover_, target);
    }
    return false;
  }

private:
  struct Channel {
    QVariantAnimation animation;
    qreal value = 0;
  };

  void setup(Channel& channel, const QEasingCurve& curve, int ms) {
    channel.animation.setEasingCurve(curve);
    channel.animation.setDuration(ms);
    QObject::connect(&channel.animation, &QVariantAnimation::valueChanged, this, [this, &channel](const QVariant& v) {
      channel.value = v.toReal();
      button_->update();
    });
  }

  void animate(Channel& channel, qreal target, bool animated) {
    channel.animation.stop();
    if (!animated || channel.value == target) return jump(channel, target);
    // Starts from the value on screen, so a reversal does not jump: a button released at press 0.4
    // runs from 0.4 back to 0, over the full duration. Both ends must be qreal, as the animation
    // interpolates only between values of one type.
    channel.animation.setStartValue(channel.value);
    channel.animation.setEndValue(target);
    channel.animation.start();
  }

  void jump(Channel& channel, qreal target) {
    // Stopped first, or the next animation step would overwrite the value set here.
    channel.animation.stop();
    channel.value = target;
    button_->update();
  }

  QAbstractButton* button_;
  Channel press_, select_, hover_;
};

// Icon (or symbol) and text centred in `rect`, in `color`.
void paintLabel(QPainter& painter, const QStyleOptionButton& option, const QWidget* widget, const QRectF& rect,
                const QColor& color, Qt::Alignment alignment) {
  QString symbol = widget ? widget->property(symbolProperty).toString() : QString();
  QFontMetricsF metrics(painter.font());
  qreal iconSide = option.iconSize.isValid() ? option.iconSize.width() : 16;
  bool hasIcon = !symbol.isEmpty() || !option.icon.isNull();
  qreal gap = hasIcon && !option.text.isEmpty() ? 6 : 0;
  qreal textWidth = metrics.horizontalAdvance(option.text);
  qreal total = (hasIcon ? iconSide : 0) + gap + textWidth;
  // With an icon 16 wide, the gap of 6 and text 60 wide the total is 82, so in a rectangle centred
  // on 100 the label starts at 59.
  qreal x = alignment & Qt::AlignLeft ? rect.left() : rect.center().x() - total / 2;
  if (hasIcon) {
    QRectF iconRect(x, rect.center().y() - iconSide / 2, iconSide, iconSide);
    if (!symbol.isEmpty()) Symbols::paint(painter, iconRect, symbol, color, iconSide);
    else option.icon.paint(&painter, iconRect.toAlignedRect());
    x += iconSide + gap;
  }
  painter.setPen(color);
  // The spare pixel here and in the next line keeps rounding from eliding text that fits; text is
  // cut only when the rectangle's right edge leaves less room.
  QRectF textRect(x, rect.top(), std::min(textWidth + 1, rect.right() - x), rect.height());
  QString text = metrics.elidedText(option.text, Qt::ElideRight, textRect.width() + 1);
  painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic, text);
}

class ButtonStyle : public QProxyStyle {
public:
  ButtonStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

  static ButtonStyle* shared() {
    static ButtonStyle* style = new ButtonStyle;  // outlives every styled button
    return style;
  }

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    Kind kind = kindOf(widget);
    if (element != CE_PushButton || !button || kind == Kind::none)
      return QProxyStyle::drawControl(element, option, painter, widget);
    // The drawing functions change opacity, transform and pen, which must not leak into what is
    // painted next with this painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    // paintLabel measures with the painter's font and labelSize with the widget's, so they must be
    // the same for the label to fit.
    painter->setFont(widget->font());
    switch (kind) {
      case Kind::action: drawAction(*button, painter, widget); break;
      case Kind::primary: drawPrimary(*button, painter, widget); break;
      case Kind::sidebar: drawSidebar(*button, painter, widget); break;
      case Kind::none: break;
    }
    painter->restore();
  }

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                         const QWidget* widget) const override {
    Kind kind = kindOf(widget);
    if (type != CT_PushButton || kind == Kind::none)
      return QProxyStyle::sizeFromContents(type, option, contents, widget);
    // Measured afresh because the contents size from Qt does not count a symbol set by property.
    // Text 60 wide and 20 high gives an action button 60 + 26 + 4 = 90 by 32 + 4 = 36, a primary
    // one 88 by 30 and a sidebar row 76 by 28.
    QSize label = labelSize(option, widget);
    switch (kind) {
      case Kind::action: {
        QMargins m = ActionStyle::shadowMargins();
        return QSize(label.width() + 2 * ActionStyle::padding + m.left() + m.right(),
                     std::max(ActionStyle::minimumHeight, label.height()) + m.top() + m.bottom());
      }
      case Kind::primary: return QSize(label.width() + 2 * 14, std::max(30, label.height() + 8));
      case Kind::sidebar: return QSize(label.width() + 2 * 8, std::max(28, label.height() + 8));
      case Kind::none: break;
    }
    return contents;
  }

private:
  // Keep the default icon side of 16 and the gap of 6 equal to those in paintLabel, or the room
  // reserved no longer matches the label drawn.
  static QSize labelSize(const QStyleOption* option, const QWidget* widget) {
    auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    QFontMetrics metrics(widget->font());
    int width = button ? metrics.horizontalAdvance(button->text) : 0;
    bool hasIcon = button && (!button->icon.isNull() || !widget->property(symbolProperty).toString().isEmpty());
    int iconSide = button && button->iconSize.isValid() ? button->iconSize.width() : 16;
    if (hasIcon) width += iconSide + (width > 0 ? 6 : 0);
    return QSize(width, std::max(metrics.height(), hasIcon ? iconSide : 0));
  }

  static void drawFocus(QPainter* painter, const QStyleOptionButton& option, const QRectF& shape, qreal radius) {
    if (!(option.state & State_HasFocus) || !(option.state & State_KeyboardFocusChange)) return;
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(withOpacity(Color::actionInk(), 0.6), 2));
    painter->drawPath(rounded(shape.adjusted(-1, -1, 1, 1), radius + 1));
  }

  static void drawAction(const QStyleOptionButton& option, QPainter* painter, const QWidget* widget) {
    ButtonMotion* motion = ButtonMotion::of(widget);
    bool enabled = option.state & State_Enabled;
    bool hovering = (option.state & State_MouseOver) && enabled;
    qreal press = motion ? motion->press() : ((option.state & State_Sunken) ? 1 : 0);
    ActionLook look = ActionLook::of(Theme::scheme(), widget->property(prominentProperty).toBool(), enabled, hovering,
                                     press, Motion::reduced());
    QRectF shape = ActionStyle::shape(option.rect);
    painter->setOpacity(look.opacity);
    QPointF centre = shape.center();
    // Scales about the centre: at 0.97 a shape 100 wide draws in by 1.5 on each side. This comes
    // before the shadow so that shadow, border and label shrink together.
    painter->translate(centre);
    painter->scale(look.scale, look.scale);
    painter->translate(-centre);
    paintShadow(*painter, shape, ActionStyle::radius, 0.06, 1, QPointF(0, 1));
    QPainterPath path = rounded(shape, ActionStyle::radius);
    painter->fillPath(path, look.fill);
    if (look.overlay > 0) painter->fillPath(path, withOpacity(Qt::black, look.overlay));
    paintInnerBorder(*painter, shape, ActionStyle::radius, Color::hairline(), 1);
    drawFocus(painter, option, shape, ActionStyle::radius);
    const bool destructive =
        widget->property(destructiveProperty).toBool() && !widget->property(prominentProperty).toBool();
    paintLabel(*painter, option, widget, shape.adjusted(ActionStyle::padding, 0, -ActionStyle::padding, 0),
               destructive ? Color::red() : look.label, Qt::AlignCenter);
  }

  static void drawPrimary(const QStyleOptionButton& option, QPainter* painter, const QWidget* widget) {
    bool enabled = option.state & State_Enabled;
    QRectF shape = QRectF(option.rect);
    QPainterPath path = rounded(shape, 7);
    if (enabled) {
      painter->fillPath(path, Color::actionInk());
      if (option.state & State_Sunken) painter->fillPath(path, withOpacity(Qt::black, 0.15));
    } else {
      // A disabled button gets a faint fill of its own in place of a lower opacity, so the muted
      // label is not faded further.
      painter->fillPath(path, withOpacity(Color::ink(), 0.08));
    }
    drawFocus(painter, option, shape, 7);
    paintLabel(*painter, option, widget, shape.adjusted(14, 0, -14, 0), enabled ? Color::onAction() : Color::muted(),
               Qt::AlignCenter);
  }

  static void drawSidebar(const QStyleOptionButton& option, QPainter* painter, const QWidget* widget) {
    ButtonMotion* motion = ButtonMotion::of(widget);
    bool selected = widget->property(selectedProperty).toBool();
    qreal s = motion ? motion->selected() : (selected ? 1 : 0);
    qreal h = motion ? motion->hover() : ((option.state & State_MouseOver) ? 1 : 0);
    // Set before any drawing so that background, ring and label dim together.
    if (option.state & State_Sunken) painter->setOpacity(SidebarStyle::pressedOpacity);
    QRectF rect(option.rect);
    SidebarStyle::paintBackground(*painter, rect, s, h);
    drawFocus(painter, option, rect, SidebarStyle::radius);
    paintLabel(*painter, option, widget, rect.adjusted(8, 0, -8, 0), Color::ink(), Qt::AlignLeft);
  }
};

void styleAs(QPushButton* button, Kind kind) {
  button->setProperty(kindProperty, int(kind));
  // Qt sends HoverEnter and HoverLeave, which ButtonMotion relies on, only to widgets with this
  // attribute.
  button->setAttribute(Qt::WA_Hover);
  if (button->style() != ButtonStyle::shared()) button->setStyle(ButtonStyle::shared());
  // One per button: a repeated call must not add a second, whose filter and signals would run
  // beside the first.
  if (!ButtonMotion::of(button)) new ButtonMotion(button);
  button->updateGeometry();
  button->update();
}

}  // namespace

ActionLook ActionLook::of(Scheme scheme, bool prominent, bool enabled, bool hovering, qreal press, bool reduced) {
  const Palette& c = Palette::of(scheme);
  qreal rest = hovering && enabled ? 0.06 : 0;
  ActionLook look;
  look.fill = prominent ? c.actionInk : c.surface;
  look.label = prominent ? c.onAction : c.ink;
  // Press closes the distance from the resting shade to 0.13, so a full press looks the same
  // hovered or not: at press 0.5 the overlay is 0.095 with hover and 0.065 without.
  look.overlay = rest + (0.13 - rest) * press;
  look.opacity = enabled ? 1 : 0.5;
  look.scale = reduced ? 1 : 1 - 0.03 * press;
  return look;
}

// Both sizeFromContents, which adds these, and shape, which removes them, read this one value, so
// a widget 90 by 36 gives back a shape of 86 by 32.
QMargins ActionStyle::shadowMargins() { return QMargins(2, 1, 2, 3); }

QRectF ActionStyle::shape(const QRectF& bounds) { return bounds.marginsRemoved(QMarginsF(shadowMargins())); }

void ActionStyle::apply(QPushButton* button, bool prominent) {
  button->setProperty(prominentProperty, prominent);
  button->setFont(textFont(TextStyle::body, QFont::Medium));
  styleAs(button, Kind::action);
}

bool ActionStyle::isProminent(const QAbstractButton* button) { return button->property(prominentProperty).toBool(); }

void ActionStyle::setDestructive(QPushButton* button, bool destructive) {
  button->setProperty(destructiveProperty, destructive);
  button->update();
}

bool ActionStyle::isDestructive(const QAbstractButton* button) {
  return button->property(destructiveProperty).toBool();
}

void ActionStyle::setSymbol(QPushButton* button, const QString& symbol) {
  button->setProperty(symbolProperty, symbol);
  button->updateGeometry();
  button->update();
}

void primaryActionStyle(QPushButton* button) {
  button->setFont(textFont(TextStyle::body, QFont::Medium));
  styleAs(button, Kind::primary);
}

void SidebarStyle::apply(QPushButton* button, bool selected) {
  button->setProperty(selectedProperty, selected);
  styleAs(button, Kind::sidebar);
  // styleAs has made sure the ButtonMotion exists. Jumping keeps a row that starts out selected
  // from fading in.
  ButtonMotion::of(button)->jumpSelected(selected);
}

void SidebarStyle::setSelected(QAbstractButton* button, bool selected) {
  // Returning here lets a fade already under way go on undisturbed when the same state is set
  // again.
  if (button->property(selectedProperty).toBool() == selected) return;
  button->setProperty(selectedProperty, selected);
  if (ButtonMotion* motion = ButtonMotion::of(button)) motion->setSelected(selected);
  button->update();
}

bool SidebarStyle::isSelected(const QAbstractButton* button) { return button->property(selectedProperty).toBool(); }

void SidebarStyle::paintBackground(QPainter& painter, const QRectF& rect, qreal selected, qreal hover) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path = rounded(rect, radius);
  // The hover tint gives way as selection comes in: at selected 0.5 under full hover the row gets
  // ink at 0.03 and vermilion at 0.08.
  if (hover > 0 && selected < 1) painter.fillPath(path, withOpacity(Color::ink(), 0.06 * hover * (1 - selected)));
  if (selected > 0) painter.fillPath(path, withOpacity(Color::vermilion(), 0.16 * selected));
  painter.restore();
}

void destructiveStyle(QPushButton* button) {
  QColor red = Color::red();
  button->setFont(textFont(TextStyle::body, QFont::Medium));
  // The colours are fixed as text when this runs. Plain name() drops alpha, so the disabled fill
  // needs HexArgb to keep its 45 %. styleAlertButtons knows such a button by its non-empty style
  // sheet and leaves its look alone.
  button->setStyleSheet(QString("QPushButton { background: %1; color: white; border: none; border-radius: 7px;"
                                " padding: 0 14px; min-height: 30px; }"
                                "QPushButton:pressed { background: %2; }"
                                "QPushButton:disabled { background: %3; }")
                            .arg(red.name(), red.darker(115).name(), withOpacity(red, 0.45).name(QColor::HexArgb)));
}

}  // namespace quillbay::app::kit
