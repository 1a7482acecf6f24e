/*
 * Loads one image per provider and paints it in a rounded tile, falling back to a symbol when
 * there is none. The widget and outside callers share one static paint function, so both look
 * alike. A widget without an image set of its own uses the shared one, which is read from disk the
 * first time it is needed.
 */
#include "app/kit/ProviderIcon.h"

#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include "app/kit/Palette.h"
#include "app/kit/Surface.h"
#include "app/kit/Symbols.h"
#include "app/support/InstallLayout.h"

namespace quillbay::app::kit {

ProviderImages ProviderImages::load(const QString& resourceFolder) {
  ProviderImages result;
  QDir folder(QDir(resourceFolder).filePath(QStringLiteral("ProviderIcons")));
  for (Provider provider : provider::allCases()) {
    QImageReader reader(folder.filePath(provider::raw(provider) + QStringLiteral(".png")));
    QImage image = reader.read();
    // A null image is not stored, so a lookup by image() gives null and the fallback is painted.
    if (!image.isNull()) result.images_.insert(int(provider), image);
  }
  return result;
}

const ProviderImages& ProviderImages::shared() {
  static const ProviderImages images = load(InstallLayout::current().resources());
  return images;
}

// The pointer leads into this object's hash, so it holds only while the object lives unchanged.
const QImage* ProviderImages::image(Provider provider) const {
  auto found = images_.find(int(provider));
  return found == images_.end() ? nullptr : &*found;
}

ProviderIcon::ProviderIcon(std::optional<Provider> provider, qreal size, QWidget* parent)
    : QWidget(parent), provider_(provider), size_(size) {
  // A fractional size is rounded up for the widget but kept for painting: 17.5 gives an 18x18
  // widget with a 17.5 tile.
  setFixedSize(sizeHint());
  setAccessibleName(QString());  // the name beside it carries the meaning
}

void ProviderIcon::setProvider(std::optional<Provider> provider) {
  provider_ = provider;
  update();
}

// The set is not owned and has to outlive its use here; null goes back to the shared one.
void ProviderIcon::setImages(const ProviderImages* images) {
  images_ = images;
  update();
}

QSize ProviderIcon::sizeHint() const { return QSize(qCeil(size_), qCeil(size_)); }

void ProviderIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, QRectF(0, 0, size_, size_), provider_, images_ ? *images_ : ProviderImages::shared());
}

void ProviderIcon::paint(QPainter& painter, const QRectF& rect, std::optional<Provider> provider,
                         const ProviderImages& images) {
  qreal side = std::min(rect.width(), rect.height());
  // A rectangle that is not square gets the largest centred square that fits.
  QRectF square(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
  qreal radius = 0.26 * side;
  QPainterPath shape;
  shape.addRoundedRect(square, radius, radius);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QImage* image = provider ? images.image(*provider) : nullptr;
  if (image) {
    painter.fillPath(shape, Qt::white);
    // With a side of 50 the inset is 8 and the box 34 wide; a 200x100 image is then scaled to
    // 34x17 and centred.
    qreal inset = *provider == Provider::codex ? 0 : 0.16 * side;
    QRectF box = square.adjusted(inset, inset, -inset, -inset);
    QSizeF fitted = QSizeF(image->size()).scaled(box.size(), Qt::KeepAspectRatio);
    QRectF target(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    painter.drawImage(target, *image);
  } else {
    painter.fillPath(shape, Color::paper());
    Symbols::paint(painter, square, QStringLiteral("powerplug"), Color::muted(), 0.5 * side);
  }
  // Restoring first hands the border helper the painter with the caller's render hints.
  painter.restore();
  paintInnerBorder(painter, square, radius, Color::hairline(), 0.5);
}

}  // namespace quillbay::app::kit
