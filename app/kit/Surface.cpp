#include "app/kit/Surface.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <vector>

#include "app/kit/Palette.h"

namespace quillbay::app::kit {

namespace {

// One separable Gaussian pass over an 8-bit alpha image.
void blurAlpha(QImage& image, qreal sigma) {
  if (sigma <= 0) return;
  int reach = int(std::ceil(sigma * 3));
  std::vector<float> kernel(size_t(2 * reach + 1));
  float sum = 0;
  for (int i = -reach; i <= reach; ++i)
    sum += kernel[size_t(i + reach)] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
  for (float& k : kernel) k /= sum;
  int w = image.width(), h = image.height();
  std::vector<float> line(size_t(std::max(w, h)));
  for (int y = 0; y < h; ++y) {
    uchar* row = image.scanLine(y);
    for (int x = 0; x < w; ++x) {
      float v = 0;
      for (int i = -reach; i <= reach; ++i) {
        int sx = x + i;
        if (sx >= 0 && sx < w) v += row[sx] * kernel[size_t(i + reach)];
      }
      line[size_t(x)] = v;
    }
    for (int x = 0; x < w; ++x) row[x] = uchar(std::lround(std::min(255.f, line[size_t(x)])));
  }
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) {
      float v = 0;
      for (int i = -reach; i <= reach; ++i) {
        int sy = y + i;
        if (sy >= 0 && sy < h) v += image.scanLine(sy)[x] * kernel[size_t(i + reach)];
      }
      line[size_t(y)] = v;
    }
    for (int y = 0; y < h; ++y) image.scanLine(y)[x] = uchar(std::lround(std::min(255.f, line[size_t(y)])));
  }
}

QPainterPath rounded(const QRectF& rect, qreal radius) {
  QPainterPath path;
  // An over-large radius is cut to half the shorter side: 14 on a 40x20 rectangle becomes 10.
  qreal r = std::min(radius, std::min(rect.width(), rect.height()) / 2);
  path.addRoundedRect(rect, r, r);
  return path;
}

}  // namespace

namespace {

// The blurred shadow of a rounded rectangle as a black image with alpha, `reach` wider on each side.
QImage blurredShape(QSizeF size, qreal radius, qreal blur, qreal reach, qreal ratio) {
  QImage mask((QSizeF(size.width() + 2 * reach, size.height() + 2 * reach) * ratio).toSize(), QImage::Format_Alpha8);
  mask.fill(0);
  {
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(ratio, ratio);
    p.fillPath(rounded(QRectF(QPointF(reach, reach), size), radius), Qt::black);
  }
  blurAlpha(mask, blur * ratio);
  QImage shadow(mask.size(), QImage::Format_ARGB32_Premultiplied);
  shadow.fill(Qt::transparent);
  {
    QPainter p(&shadow);
    p.drawImage(0, 0, mask);
    // SourceIn keeps the alpha already there and takes the colour from the fill.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(shadow.rect(), Qt::black);
  }
  return shadow;
}

}  // namespace

void paintShadow(QPainter& painter, const QRectF& rect, qreal radius, qreal opacity, qreal blur, QPointF offset) {
  if (rect.isEmpty() || opacity <= 0) return;
  qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  int reach = int(std::ceil(blur * 3)) + 1;
  qreal r = std::min(radius, std::min(rect.width(), rect.height()) / 2);
  // Far enough from the corners the shadow only varies across an edge, so one small blurred
  // template serves every size: corners copied, edges and middle stretched from its centre line.
  int c = int(std::ceil(r)) + reach + 1;
  int side = 2 * c + 1;
  QRectF target = rect.translated(offset).adjusted(-reach, -reach, reach, reach);
  painter.save();
  painter.setOpacity(painter.opacity() * opacity);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  if (rect.width() < side || rect.height() < side) {
    painter.drawImage(target, blurredShape(rect.size(), r, blur, reach, ratio));
    painter.restore();
    return;
  }
  static QCache<QString, QImage> templates(32);
  QString key = QStringLiteral("%1/%2/%3").arg(r).arg(blur).arg(ratio);
  QImage* shape = templates.object(key);
  if (!shape) {
    shape = new QImage(blurredShape(QSizeF(side, side), r, blur, reach, ratio));
    templates.insert(key, shape);
  }
  qreal k = reach + c;  // corner slice, logical pixels
  qreal kd = k * ratio, md = 1 * ratio;
  qreal w = target.width(), h = target.height(), x = target.left(), y = target.top();
  auto piece = [&](QRectF to, QRectF from) { painter.drawImage(to, *shape, from); };
  piece({x, y, k, k}, {0, 0, kd, kd});
  piece({x + w - k, y, k, k}, {kd + md, 0, kd, kd});
  piece({x, y + h - k, k, k}, {0, kd + md, kd, kd});
  piece({x + w - k, y + h - k, k, k}, {kd + md, kd + md, kd, kd});
  piece({x + k, y, w - 2 * k, k}, {kd, 0, md, kd});
  piece({x + k, y + h - k, w - 2 * k, k}, {kd, kd + md, md, kd});
  piece({x, y + k, k, h - 2 * k}, {0, kd, kd, md});
  piece({x + w - k, y + k, k, h - 2 * k}, {kd + md, kd, kd, md});
  piece({x + k, y + k, w - 2 * k, h - 2 * k}, {kd, kd, md, md});
  painter.restore();
}

void paintInnerBorder(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal width) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(color, width));
  qreal half = width / 2;
  painter.drawPath(rounded(rect.adjusted(half, half, -half, -half), std::max<qreal>(0, radius - half)));
  painter.restore();
}

void raisedSurface(QPainter& painter, const QRectF& rect, qreal radius) {
  paintShadow(painter, rect, radius, 0.045, 5, QPointF(0, 2));
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(rounded(rect, radius), Color::surface());
  painter.restore();
  paintInnerBorder(painter, rect, radius, Color::hairline(), 1);
}

RaisedSurface::RaisedSurface(qreal radius, QWidget* parent) : QWidget(parent), radius_(radius) {
  setContentsMargins(shadowMargins());
}

void RaisedSurface::setRadius(qreal radius) {
  radius_ = radius;
  update();
}

// The 2-pixel drop takes 2 from the top margin and adds it at the bottom; these numbers have to
// follow the blur and offset in raisedSurface().
QMargins RaisedSurface::shadowMargins() {
  // Beyond one blur width (plus the 2-pixel drop) the shadow is below one level of 255.
  return QMargins(5, 3, 5, 7);
}

QRect RaisedSurface::cardRect() const { return rect().marginsRemoved(shadowMargins()); }

void RaisedSurface::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  raisedSurface(painter, cardRect(), radius_);
}

}  // namespace quillbay::app::kit
