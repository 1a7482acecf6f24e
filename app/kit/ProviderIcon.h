#pragma once

#include <QHash>
#include <QImage>
#include <QString>
#include <QWidget>
#include <optional>

#include "app/kit/Provider.h"

namespace quillbay::app::kit {

// The brand images, read once from <resources>/ProviderIcons/<raw>.png. A missing or unreadable
// file only leaves its provider out.
class ProviderImages {
public:
  ProviderImages() = default;
  static ProviderImages load(const QString& resourceFolder);
  // Loaded on first use from the install layout's resource folder, then kept for the process.
  static const ProviderImages& shared();

  const QImage* image(Provider provider) const;
  bool isEmpty() const { return images_.isEmpty(); }

private:
  QHash<int, QImage> images_;
};

// A provider's square brand icon: its image on white inset by 16 % of the side (none for codex), or
// without a provider or an image the "powerplug" symbol in muted on paper. Corner radius 26 % of the
// side, a 0.5-wide hairline inner border.
class ProviderIcon : public QWidget {
  Q_OBJECT
public:
  ProviderIcon(std::optional<Provider> provider, qreal size, QWidget* parent = nullptr);
  void setProvider(std::optional<Provider> provider);
  std::optional<Provider> provider() const { return provider_; }
  QSize sizeHint() const override;

  // For delegates and custom rows.
  static void paint(QPainter& painter, const QRectF& rect, std::optional<Provider> provider,
                    const ProviderImages& images = ProviderImages::shared());

  // Tests and the gallery draw with their own image set.
  void setImages(const ProviderImages* images);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  std::optional<Provider> provider_;
  qreal size_;
  const ProviderImages* images_ = nullptr;
};

}  // namespace quillbay::app::kit
