#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/kit/ProviderIcon.h"
#include "app/kit/Theme.h"

namespace quillbay::app::kit {

namespace {

QImage draw(std::optional<Provider> provider, int side, const ProviderImages& images) {
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  ProviderIcon::paint(painter, QRectF(0, 0, side, side), provider, images);
  return image;
}

// A folder with one solid-colour image per named provider.
struct Images {
  QTemporaryDir dir;
  Images(std::initializer_list<Provider> providers) {
    QDir(dir.path()).mkpath("ProviderIcons");
    for (Provider p : providers) {
      QImage image(40, 40, QImage::Format_ARGB32);
      image.fill(QColor(0x11, 0x22, 0xCC));
      image.save(dir.filePath("ProviderIcons/" + provider::raw(p) + ".png"));
    }
    QFile junk(dir.filePath("ProviderIcons/notion.png"));  // unreadable: left out
    junk.open(QIODevice::WriteOnly);
    junk.write("not a png");
  }
};

TEST(ProviderIconViewTest, LoadsOnlyReadableImages) {
  Images folder{Provider::figma, Provider::codex};
  ProviderImages images = ProviderImages::load(folder.dir.path());
  EXPECT_NE(images.image(Provider::figma), nullptr);
  EXPECT_NE(images.image(Provider::codex), nullptr);
  EXPECT_EQ(images.image(Provider::notion), nullptr);
  EXPECT_EQ(images.image(Provider::linear), nullptr);
  EXPECT_TRUE(ProviderImages::load("/nonexistent").isEmpty());
}

TEST(ProviderIconViewTest, ABrandImageIsInsetOnWhiteExceptCodex) {
  Theme::setScheme(Scheme::light);
  Images folder{Provider::figma, Provider::codex};
  ProviderImages images = ProviderImages::load(folder.dir.path());
  const int side = 100;
  QImage figma = draw(Provider::figma, side, images);
  QColor blue(0x11, 0x22, 0xCC);
  // Inset by 16 % on white: 10 in is white, 17 in is the image.
  EXPECT_EQ(figma.pixelColor(50, 10).rgb(), QColor(Qt::white).rgb());
  EXPECT_EQ(figma.pixelColor(10, 50).rgb(), QColor(Qt::white).rgb());
  EXPECT_EQ(figma.pixelColor(50, 17).rgb(), blue.rgb());
  EXPECT_EQ(figma.pixelColor(83, 50).rgb(), blue.rgb());
  EXPECT_EQ(figma.pixelColor(84, 50).rgb(), QColor(Qt::white).rgb());
  QImage codex = draw(Provider::codex, side, images);
  EXPECT_EQ(codex.pixelColor(50, 2).rgb(), blue.rgb());
  EXPECT_EQ(codex.pixelColor(50, 50).rgb(), blue.rgb());
  // The image itself is not clipped to the rounded shape.
  EXPECT_EQ(codex.pixelColor(1, 1).rgb(), blue.rgb());
}

TEST(ProviderIconViewTest, WithoutAnImageThePowerplugOnPaperWithRoundedCorners) {
  for (Scheme scheme : {Scheme::light, Scheme::dark}) {
    Theme::setScheme(scheme);
    const Palette& c = Palette::of(scheme);
    ProviderImages none;
    for (std::optional<Provider> provider : {std::optional<Provider>(), std::optional(Provider::figma)}) {
      const int side = 100;
      QImage icon = draw(provider, side, none);
      EXPECT_EQ(icon.pixelColor(50, 8).rgb(), c.paper.rgb());
      // The symbol, muted, half the side, centred.
      bool muted = false;
      QRect glyph;
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
          if (icon.pixelColor(x, y).rgb() == c.muted.rgb()) {
            muted = true;
            glyph |= QRect(x, y, 1, 1);
          }
      EXPECT_TRUE(muted);
      EXPECT_NEAR(glyph.center().x(), 50, 4);
      EXPECT_LE(glyph.width(), 50);
      EXPECT_GE(glyph.height(), 25);
      // Radius 26: the corner is empty, and the point 26 in on the diagonal's edge is inside.
      EXPECT_EQ(icon.pixelColor(2, 2).alpha(), 0);
      EXPECT_EQ(icon.pixelColor(5, 5).alpha(), 0);  // inside the square, outside the curve
      EXPECT_EQ(icon.pixelColor(10, 10).alpha(), 255);
      // The hairline border: ink at 12 % over paper along the edge.
      QColor edge = icon.pixelColor(50, 0);
      EXPECT_NE(edge.rgb(), c.paper.rgb());
    }
  }
  Theme::setScheme(Scheme::light);
}

TEST(ProviderIconViewTest, TheWidgetHasItsSize) {
  ProviderIcon icon(Provider::linear, 22);
  EXPECT_EQ(icon.size(), QSize(22, 22));
  EXPECT_EQ(icon.sizeHint(), QSize(22, 22));
}

}  // namespace

}  // namespace quillbay::app::kit
