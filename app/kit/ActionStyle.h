#pragma once

#include <QColor>
#include <QMargins>
#include <QRectF>
#include <QString>

#include "app/kit/Palette.h"

class QAbstractButton;
class QPainter;
class QPushButton;
class QWidget;

namespace quillbay::app::kit {

// The look of an action button at one moment, without a widget: what ActionStyle paints.
struct ActionLook {
  QColor fill;    // actionInk when prominent, else surface
  QColor label;   // onAction when prominent, else ink
  qreal overlay;  // black over the fill: 0.13 pressed, 0.06 hovering (enabled only), else 0
  qreal opacity;  // of the whole: 1, or 0.5 disabled
  qreal scale;    // 0.97 pressed unless motion is reduced

  // `press` runs from 0 (released) to 1 (pressed) along the press animation.
  static ActionLook of(Scheme scheme, bool prominent, bool enabled, bool hovering, qreal press, bool reduced);
};

// The application's own action buttons: a rounded rectangle (radius 8) 32 high with 13 of padding
// left and right, the body font at medium weight, a hairline inner border and a faint shadow.
// Pressing darkens and shrinks it over 0.13 s; the scale is dropped when motion is reduced.
struct ActionStyle {
  static constexpr qreal radius = 8;
  static constexpr int padding = 13;
  static constexpr int minimumHeight = 32;
  // Room left around the shape for its shadow (black 6 %, blur 1, 1 down): the widget is this
  // much larger than the shape it draws.
  static QMargins shadowMargins();

  // Restyles `button` (any QPushButton: text, icon or both). Call again to change `prominent`.
  static void apply(QPushButton* button, bool prominent = false);
  static bool isProminent(const QAbstractButton* button);
  // A plain button whose choice destroys something: its label is drawn in the system red.
  static void setDestructive(QPushButton* button, bool destructive = true);
  static bool isDestructive(const QAbstractButton* button);
  // A symbol from Symbols drawn before the text in the label's own colour.
  static void setSymbol(QPushButton* button, const QString& symbol);
  // The rectangle the shape fills inside a styled widget of `bounds`.
  static QRectF shape(const QRectF& bounds);
};

// The main action of a page: the platform's prominent filled look at large size, tinted actionInk
// (radius 7, 30 high, 14 of padding, onAction label).
void primaryActionStyle(QPushButton* button);

// Sidebar rows: a rounded rectangle (radius 9) in vermilion at 16 % when selected, else the primary
// colour (ink) at 6 % while hovering; the whole row at 0.65 opacity while pressed. Selection fades
// over 0.12 s and hover over 0.1 s (ease-out), at once when motion is reduced.
struct SidebarStyle {
  static constexpr qreal radius = 9;
  static void apply(QPushButton* button, bool selected = false);
  static void setSelected(QAbstractButton* button, bool selected);
  static bool isSelected(const QAbstractButton* button);
  // The background alone, for rows drawn by a delegate or a custom widget. `selected` and `hover`
  // are animation progress from 0 to 1.
  static void paintBackground(QPainter& painter, const QRectF& rect, qreal selected, qreal hover);
  static constexpr qreal pressedOpacity = 0.65;
};

// The destructive confirmation: the prominent look tinted red.
void destructiveStyle(QPushButton* button);

}  // namespace quillbay::app::kit
