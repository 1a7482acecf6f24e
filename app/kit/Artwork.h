#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <optional>

#include "app/kit/Palette.h"

namespace quillbay::app::kit {

// The brand mark for light and dark backgrounds, Quillbay-Light.png and Quillbay-Dark.png at the top
// of the resource folder; each read once, on first use. Absent when missing or unreadable.
struct Artwork {
  static const QImage* light();
  static const QImage* dark();
  // `name` with the extension "png" in `folder` (the install layout's resources by default).
  static std::optional<QImage> load(const QString& name, const QString& folder = {});
};

// The brand image as a square of `size`: the dark mark in the dark scheme when there is one,
// else the light mark, else the application's icon.
class BrandMark : public QWidget {
  Q_OBJECT
public:
  explicit BrandMark(qreal size, QWidget* parent = nullptr);
  QSize sizeHint() const override;

  // The image drawn for a scheme, given the marks that exist; a null image when none applies and
  // the application has no icon.
  static QImage choose(Scheme scheme, const QImage* light, const QImage* dark, int side);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  qreal size_;
};

}  // namespace quillbay::app::kit
