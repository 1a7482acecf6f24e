#include "kit/Surface.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <vector>

#include "kit/Palette.h"

namespace {

// One separable Gaussian pass over an 8-bit alpha image.
void blurAlpha(QImage& image, qreal sigma) {
  if (sigma <= 0) return;
  int reach = int(std::ceil(sigma * 3));
  std::vector<float> kernel(size_t(2 * reach + 1));
  float sum = 0;
  for (int i = -reach; i <= reach; ++i) sum += kernel[size_t(i + reach)] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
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
  qreal r = std::min(radius, std::min(rect.width(), rect.height()) / 2);
  path.addRoundedRect(rect, r, r);
  return path;
}

}  // namespace

void paintShadow(QPainter& painter, const QRectF& rect, qreal radius, qreal opacity, qreal blur,
                 QPointF offset) {
  if (rect.isEmpty() || opacity <= 0) return;
  qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  qreal reach = std::ceil(blur * 3) + 1;
  QSizeF size = rect.size() + QSizeF(2 * reach, 2 * reach);
  QString key = QStringLiteral("%1x%2r%3b%4d%5")
                    .arg(rect.width()).arg(rect.height()).arg(radius).arg(blur).arg(ratio);
  // Cards and buttons repeat the same few sizes: keep their blurred masks.
  static QCache<QString, QImage> masks(64);
  QImage* mask = masks.object(key);
  if (!mask) {
    auto* image = new QImage((size * ratio).toSize(), QImage::Format_Alpha8);
    image->fill(0);
    {
      QPainter p(image);
      p.setRenderHint(QPainter::Antialiasing);
      p.scale(ratio, ratio);
      p.fillPath(rounded(QRectF(QPointF(reach, reach), rect.size()), radius), Qt::black);
    }
    blurAlpha(*image, blur * ratio);
    image->setDevicePixelRatio(ratio);
    masks.insert(key, image);
    mask = image;
  }
  QImage tinted(mask->size(), QImage::Format_ARGB32_Premultiplied);
  tinted.fill(Qt::transparent);
  {
    QPainter p(&tinted);
    p.drawImage(0, 0, *mask);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(tinted.rect(), Qt::black);
  }
  tinted.setDevicePixelRatio(ratio);
  painter.save();
  painter.setOpacity(painter.opacity() * opacity);
  painter.drawImage(rect.topLeft() + offset - QPointF(reach, reach), tinted);
  painter.restore();
}

void paintInnerBorder(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color,
                      qreal width) {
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

QMargins RaisedSurface::shadowMargins() {
  // Beyond one blur width (plus the 2-pixel drop) the shadow is below one level of 255.
  return QMargins(5, 3, 5, 7);
}

QRect RaisedSurface::cardRect() const { return rect().marginsRemoved(shadowMargins()); }

void RaisedSurface::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  raisedSurface(painter, cardRect(), radius_);
}
