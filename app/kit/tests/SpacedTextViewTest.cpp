#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "app/kit/SpacedText.h"
#include "app/kit/TextStyle.h"

namespace quillbay::app::kit {

namespace {

using Pitch = SpacedText::Pitch;

// One word per line: three words at the width of one.
struct SpacedTextViewTest : ::testing::Test {
  void SetUp() override { font = textFont(TextStyle::body); }

  int oneWord() const { return QFontMetrics(font).horizontalAdvance("palavra") + 4; }

  std::unique_ptr<SpacedText> text(const QString& words, qreal spacing, Pitch pitch) const {
    auto spaced = std::make_unique<SpacedText>(words, spacing);
    spaced->setFont(font);
    spaced->setPitch(pitch);
    spaced->setFixedWidth(oneWord());
    return spaced;
  }

  QFont font;
};

// The body face is 15.125 pixels high: whole pixels round each line up to 16, exact keeps the fraction.
TEST_F(SpacedTextViewTest, HeightFollowsThePitchAndTheSpacing) {
  struct Case {
    QString words;
    qreal spacing;
    Pitch pitch;
    int height;
  };
  const Case cases[] = {
      {"palavra", 3, Pitch::wholePixels, 16},
      {"palavra", 3, Pitch::exact, 16},
      {"palavra palavra", 3, Pitch::wholePixels, 35},
      {"palavra palavra", 3, Pitch::exact, 34},
      {"palavra palavra palavra", 3, Pitch::wholePixels, 54},
      {"palavra palavra palavra", 3, Pitch::exact, 52},
      {"palavra palavra palavra", 2.5, Pitch::exact, 51},
      {"palavra palavra palavra", 0, Pitch::wholePixels, 48},
  };
  for (const Case& c : cases) {
    auto spaced = text(c.words, c.spacing, c.pitch);
    EXPECT_EQ(spaced->heightForWidth(oneWord()), c.height) << c.words.toStdString() << " " << c.spacing;
    EXPECT_EQ(spaced->sizeHint(), QSize(oneWord(), c.height));
  }
}

// A layout offers an aligned item the whole column; the text still breaks at its own width, so none of
// its lines is cut off.
TEST_F(SpacedTextViewTest, AFixedWidthIsTheWidthItBreaksAtInAWiderColumn) {
  QWidget column;
  auto* layout = new QVBoxLayout(&column);
  auto spaced = text("palavra palavra palavra", 3, Pitch::exact);
  EXPECT_EQ(spaced->heightForWidth(10 * oneWord()), 52);
  layout->addWidget(spaced.get(), 0, Qt::AlignHCenter);
  layout->addStretch(1);
  column.resize(10 * oneWord(), 400);
  column.show();
  EXPECT_EQ(spaced->size(), QSize(oneWord(), 52));
  layout->removeWidget(spaced.get());
}

// Exact lines are drawn where the font's own spacing puts them, between pixels: as centred lines of text
// drawn one below the other.
TEST_F(SpacedTextViewTest, ExactLinesAreDrawnAtTheFontsOwnSpacing) {
  auto spaced = text("palavra palavra palavra", 3, Pitch::exact);
  spaced->resize(spaced->sizeHint());
  QImage drawn(spaced->size(), QImage::Format_ARGB32_Premultiplied);
  drawn.fill(Qt::transparent);
  spaced->render(&drawn, {}, {}, QWidget::RenderFlags());

  QImage expected(drawn.size(), drawn.format());
  expected.fill(Qt::transparent);
  QPainter painter(&expected);
  painter.setFont(font);
  painter.setPen(spaced->palette().color(QPalette::WindowText));
  const QFontMetricsF metrics(font);
  for (int line = 0; line < 3; ++line)
    painter.drawText(QRectF(0, line * (metrics.lineSpacing() + 3), spaced->width(), metrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop, "palavra");
  painter.end();
  EXPECT_EQ(drawn, expected);

  spaced->setPitch(Pitch::wholePixels);
  drawn.fill(Qt::transparent);
  spaced->render(&drawn, {}, {}, QWidget::RenderFlags());
  EXPECT_NE(drawn, expected) << "whole pixels put the second line a pixel lower";
}

}  // namespace

}  // namespace quillbay::app::kit
