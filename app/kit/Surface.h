#pragma once

#include <QMargins>
#include <QPointF>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace quillbay::app::kit {

// A soft shadow of a rounded rectangle: black at `opacity`, Gaussian blur whose standard deviation is
// `blur` pixels, moved by `offset`. Painted outside (and under) `rect`; callers leave room for it.
void paintShadow(QPainter& painter, const QRectF& rect, qreal radius, qreal opacity, qreal blur, QPointF offset);

// The inner border of a rounded rectangle: a `width`-wide stroke kept inside the shape.
void paintInnerBorder(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal width = 1);

// The card look: `surface` fill with a faint shadow (black 4.5 %, blur 5, 2 down) and a 1-pixel
// hairline inner border. The shadow falls outside `rect`.
void raisedSurface(QPainter& painter, const QRectF& rect, qreal radius);

// A container drawn with raisedSurface. The card fills the widget less shadowMargins(), which are
// also its contents margins, so a layout set on it sits inside the card.
class RaisedSurface : public QWidget {
  Q_OBJECT
public:
  explicit RaisedSurface(qreal radius, QWidget* parent = nullptr);
  qreal radius() const { return radius_; }
  void setRadius(qreal radius);
  static QMargins shadowMargins();
  QRect cardRect() const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  qreal radius_;
};

}  // namespace quillbay::app::kit
