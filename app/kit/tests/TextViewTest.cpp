#include <QFontInfo>
#include <QLabel>
#include <gtest/gtest.h>

#include <memory>

#include "app/kit/Palette.h"
#include "app/kit/Text.h"
#include "app/kit/Theme.h"

namespace quillbay::app::kit {

namespace {

struct TextViewTest : ::testing::Test {
  void SetUp() override { Theme::setScheme(Scheme::light); }
  void TearDown() override { Theme::setScheme(Scheme::light); }
};

TEST_F(TextViewTest, TextTakesItsStylesWeightUnlessToldAndWrapsOnlyWhenAsked) {
  struct Case {
    TextStyle style;
    std::optional<QFont::Weight> weight;
    bool wraps;
    QFont::Weight shown;
  };
  const Case cases[] = {
      {TextStyle::body, std::nullopt, false, QFont::Normal},
      {TextStyle::headline, std::nullopt, true, QFont::DemiBold},
      {TextStyle::body, QFont::Bold, false, QFont::Bold},
      {TextStyle::title2, QFont::DemiBold, true, QFont::DemiBold},
  };
  for (const Case& c : cases) {
    std::unique_ptr<QLabel> label(text(QStringLiteral("<b>x</b>"), c.style, &Color::muted, c.wraps, c.weight));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->font().pixelSize(), pixelSize(c.style));
    EXPECT_EQ(label->font().weight(), c.shown) << int(c.style);
    EXPECT_EQ(label->wordWrap(), c.wraps);
  }
}

// A text without a colour of its own shows whatever its parent gives it, through a change of scheme too;
// one with a colour keeps it against the parent's.
TEST_F(TextViewTest, TextWithoutAColourFollowsItsParent) {
  QWidget parent;
  QPalette palette = parent.palette();
  palette.setColor(QPalette::WindowText, Qt::red);
  parent.setPalette(palette);
  QLabel* plain = text(QStringLiteral("a"), TextStyle::body);
  QLabel* tinted = text(QStringLiteral("b"), TextStyle::body, &Color::muted);
  plain->setParent(&parent);
  tinted->setParent(&parent);
  EXPECT_EQ(plain->palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_EQ(tinted->palette().color(QPalette::WindowText), Color::muted());

  Theme::setScheme(Scheme::dark);
  EXPECT_EQ(plain->palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_EQ(tinted->palette().color(QPalette::WindowText), Color::muted());
  palette.setColor(QPalette::WindowText, Qt::blue);
  parent.setPalette(palette);
  EXPECT_EQ(plain->palette().color(QPalette::WindowText), QColor(Qt::blue));
  EXPECT_EQ(tinted->palette().color(QPalette::WindowText), Color::muted());
}

// Layouts that measure in pixels get the faces the styles use, the pinned families included.
TEST_F(TextViewTest, FacesAtAPixelSizeAreTheStylesFaces) {
  struct Case {
    QFont font;
    QString family;
    int pixels;
    QFont::Weight weight;
  };
  const Case cases[] = {
      {textFont(15), QStringLiteral("DejaVu Sans"), 15, QFont::Normal},
      {textFont(23, QFont::DemiBold), QStringLiteral("DejaVu Sans"), 23, QFont::DemiBold},
      {monospaced(13), QStringLiteral("DejaVu Sans Mono"), 13, QFont::Normal},
      {monospaced(14, QFont::Bold), QStringLiteral("DejaVu Sans Mono"), 14, QFont::Bold},
      {monospaced(TextStyle::caption), QStringLiteral("DejaVu Sans Mono"), pixelSize(TextStyle::caption),
       QFont::Normal},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.font.family(), c.family) << c.pixels;
    EXPECT_EQ(QFontInfo(c.font).family(), c.family) << c.pixels;
    EXPECT_EQ(c.font.pixelSize(), c.pixels);
    EXPECT_EQ(c.font.weight(), c.weight) << c.pixels;
  }
  EXPECT_EQ(textFont(pixelSize(TextStyle::callout)), textFont(TextStyle::callout));
  EXPECT_EQ(monospaced(pixelSize(TextStyle::body)), monospaced(TextStyle::body));
}

}  // namespace

}  // namespace quillbay::app::kit
