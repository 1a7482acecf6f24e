#pragma once

// Pieces the agent screens need that the shared kit does not offer (a switch, the destructive
// button, a fade) and a few small helpers over it. Kept in one place so they can move into
// the kit as one change.
#include "kit/Kit.h"
#include "kit/Motion.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <vector>

namespace kit {

// The monospaced face at a text style's size.
QFont monospaced(TextStyle style);
// A text in a colour of the palette; plain text, never rich.
QLabel* text(const QString& content, TextStyle style, const QColor& colour, bool wraps = false);
// A symbol as a fixed-size picture.
QLabel* symbolLabel(const QString& symbol, const QColor& colour, int size = 16, QWidget* parent = nullptr);
// A symbol and a text in one row.
QWidget* labelled(const QString& symbol, const QString& title, TextStyle style = TextStyle::headline);

// A switch-style toggle: a capsule track with a round knob, in the action colour when on.
class Switch : public QAbstractButton {
  Q_OBJECT
public:
  explicit Switch(bool small = false, QWidget* parent = nullptr);
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent*) override;

private:
  bool small_;
};

// The destructive confirmation: the prominent look tinted red.
void destructiveStyle(QPushButton* button);

// Fades a newly shown widget in with an ease-out curve; nothing when motion is reduced.
void fadeIn(QWidget* widget, int milliseconds);

// The kit's hairline, sized like the rows it separates.
QWidget* divider(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

// Takes a widget off screen and out of its parent's children now, and deletes it once control
// returns to the event loop (it may be the sender of the signal being handled).
void retire(QWidget* widget);

}  // namespace kit
