/*
 * Small widget builders and effects over the shared kit, each returning or changing plain Qt
 * objects. The builders set fonts, colours and sizes up front, and some return widgets without a
 * parent, which the caller must place in a layout or delete. The switch keeps its checked state in
 * its button base and only paints it. The fade and the removal helper rely on Qt ownership and the
 * event loop to clean up after themselves.
 */
#include "activity/LocalKit.h"

#include <QFontDatabase>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QHBoxLayout>
#include <QPainter>

namespace kit {

QFont monospaced(TextStyle style) {
  QFont result = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  result.setPixelSize(pixelSize(style));
  return result;
}

QLabel* text(const QString& content, TextStyle style, const QColor& colour, bool wraps) {
  auto* label = new QLabel(content);
  // Plain text keeps content such as "<b>" visible as typed; the default format would guess
  // whether it is markup.
  label->setTextFormat(Qt::PlainText);
  label->setFont(textFont(style));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  label->setWordWrap(wraps);
  return label;
}

QLabel* symbolLabel(const QString& symbol, const QColor& colour, int size, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(Symbols::icon(symbol, colour, size).pixmap(size, size));
  label->setFixedSize(size, size);
  return label;
}

// The trailing stretch takes the spare width, so symbol and title stay together at the leading
// edge.
QWidget* labelled(const QString& symbol, const QString& title, TextStyle style) {
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(6);
  line->addWidget(symbolLabel(symbol, Color::ink(), 16));
  line->addWidget(text(title, style, Color::ink()));
  line->addStretch();
  return row;
}

Switch::Switch(bool small, QWidget* parent) : QAbstractButton(parent), small_(small) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  // sizeHint() reads small_, which the initialiser list has already set.
  setFixedSize(sizeHint());
}

QSize Switch::sizeHint() const { return small_ ? QSize(30, 18) : QSize(38, 22); }

void Switch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) painter.setOpacity(0.5);
  // The half-pixel inset keeps the one-pixel outline inside the widget, centred on whole pixels.
  QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  qreal radius = track.height() / 2;
  painter.setPen(QPen(Color::hairline(), 1));
  painter.setBrush(isChecked() ? Color::actionInk() : withOpacity(Color::ink(), 0.12));
  painter.drawRoundedRect(track, radius, radius);
  qreal knob = track.height() - 4;
  // Two pixels separate knob and track. At 38 by 22 the track runs from 0.5 to 37.5 and is 21
  // high, so the knob is 17 wide and starts at 2.5 when off, 18.5 when on.
  QRectF circle(isChecked() ? track.right() - 2 - knob : track.left() + 2, track.top() + 2, knob, knob);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255));
  painter.drawEllipse(circle);
}

void destructiveStyle(QPushButton* button) {
  QColor red = Color::red();
  button->setFont(textFont(TextStyle::body, QFont::Medium));
  // The disabled colour is written with its alpha (HexArgb), as the plain name() would drop the
  // 0.45 opacity.
  button->setStyleSheet(QString("QPushButton { background: %1; color: white; border: none; border-radius: 7px;"
                                " padding: 0 14px; min-height: 30px; }"
                                "QPushButton:pressed { background: %2; }"
                                "QPushButton:disabled { background: %3; }")
                            .arg(red.name(), red.darker(115).name(), withOpacity(red, 0.45).name(QColor::HexArgb)));
}

QWidget* divider(Qt::Orientation orientation, QWidget* parent) {
  auto* line = new Hairline(orientation, parent);
  // Along its length the rule takes what its row gives it and never asks the row to grow.
  if (orientation == Qt::Horizontal) line->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  else line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  return line;
}

void fadeIn(QWidget* widget, int milliseconds) {
  if (Motion::reduced()) return;
  auto* effect = new QGraphicsOpacityEffect(widget);
  // Starts at zero before the animation runs, so the widget is not painted once at full strength.
  // The widget owns both effect and animation, so they go with it if it is deleted midway.
  effect->setOpacity(0);
  widget->setGraphicsEffect(effect);
  auto* fade = new QPropertyAnimation(effect, "opacity", widget);
  fade->setDuration(milliseconds);
  fade->setStartValue(0.0);
  fade->setEndValue(1.0);
  fade->setEasingCurve(QEasingCurve::OutCubic);
  // The effect renders the widget through a pixmap: drop it once the fade is over.
  QObject::connect(fade, &QPropertyAnimation::finished, widget, [widget] { widget->setGraphicsEffect(nullptr); });
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// Null is accepted. The widget is hidden before it loses its parent, because a widget without a
// parent is a window of its own.
void retire(QWidget* widget) {
  if (!widget) return;
  widget->hide();
  widget->setParent(nullptr);
  widget->deleteLater();
}

}  // namespace kit
