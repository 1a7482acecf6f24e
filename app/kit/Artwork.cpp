/*
 * Loads the brand marks from PNG files and paints one as a square. BrandMark picks its image anew
 * at each paint, from the current scheme and the cached marks, so a scheme change need only
 * request a repaint.
 */
#include "app/kit/Artwork.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImageReader>
#include <QPainter>

#include "app/kit/SchemeChange.h"
#include "app/kit/Theme.h"
#include "app/support/InstallLayout.h"

namespace quillbay::app::kit {

std::optional<QImage> Artwork::load(const QString& name, const QString& folder) {
  QString base = folder.isEmpty() ? InstallLayout::current().resources() : folder;
  QImageReader reader(QDir(base).filePath(name + QStringLiteral(".png")));
  QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  return image;
}

const QImage* Artwork::light() {
  // A failed load is remembered too, so a file that appears later is not picked up while the
  // program runs.
  static const std::optional<QImage> image = load(QStringLiteral("Quillbay-Light"));
  return image ? &*image : nullptr;
}

const QImage* Artwork::dark() {
  static const std::optional<QImage> image = load(QStringLiteral("Quillbay-Dark"));
  return image ? &*image : nullptr;
}

BrandMark::BrandMark(qreal size, QWidget* parent) : QWidget(parent), size_(size) {
  setFixedSize(sizeHint());
  kit::onSchemeChange(this, [this] { update(); });
}

QSize BrandMark::sizeHint() const { return QSize(qCeil(size_), qCeil(size_)); }

QImage BrandMark::choose(Scheme scheme, const QImage* light, const QImage* dark, int side) {
  if (scheme == Scheme::dark && dark) return *dark;
  if (light) return *light;
  QIcon icon = QApplication::windowIcon();
  return icon.isNull() ? QImage() : icon.pixmap(side).toImage();
}

void BrandMark::paintEvent(QPaintEvent*) {
  // The side is in device pixels and matters only to the icon fallback: size 20 at ratio 1.5 asks
  // for 30, while a mark keeps its own resolution and is scaled when drawn.
  QImage image = choose(Theme::scheme(), Artwork::light(), Artwork::dark(), qCeil(size_ * devicePixelRatioF()));
  if (image.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(0, 0, size_, size_), image);  // stretched to fill
}

}  // namespace quillbay::app::kit
