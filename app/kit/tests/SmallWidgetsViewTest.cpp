#include <algorithm>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QToolTip>
#include <gtest/gtest.h>

#include "app/kit/ElidedLabel.h"
#include "app/kit/Hairline.h"
#include "app/kit/Palette.h"
#include "app/kit/SchemeChange.h"
#include "app/kit/TextTint.h"
#include "app/kit/Theme.h"

namespace quillbay::app::kit {

namespace {

struct SmallWidgetsViewTest : ::testing::Test {
  void SetUp() override { Theme::setScheme(Scheme::light); }
  void TearDown() override { Theme::setScheme(Scheme::light); }
};

TEST_F(SmallWidgetsViewTest, HairlineLeavesItsInsetEmptyInEitherDirection) {
  for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, Qt::white);
    host.setPalette(palette);
    auto* line = new Hairline(orientation, &host);
    line->setInset(10);
    line->setGeometry(orientation == Qt::Horizontal ? QRect(0, 0, 40, 1) : QRect(0, 0, 1, 40));
    host.resize(40, 40);
    const QImage image = host.grab().toImage();
    auto at = [&](int along) {
      return orientation == Qt::Horizontal ? image.pixelColor(along, 0) : image.pixelColor(0, along);
    };
    EXPECT_EQ(at(5), QColor(Qt::white)) << orientation;
    EXPECT_NE(at(20), QColor(Qt::white)) << orientation;
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::white)) << "one pixel thick";
  }
}

TEST_F(SmallWidgetsViewTest, ElidedLabelCutsWhereItIsToldAndKeepsTheWholeText) {
  const QString text = QStringLiteral("/home/ana/projetos/quillbay/servidores/github.json");
  ElidedLabel end(text);
  ElidedLabel middle(text, Qt::ElideMiddle);
  for (ElidedLabel* label : {&end, &middle}) {
    label->resize(label->sizeHint());
    EXPECT_EQ(label->shownText(), text);
    label->resize(label->sizeHint().width() / 2, label->sizeHint().height());
    EXPECT_EQ(label->text(), text);
    EXPECT_EQ(label->toolTip(), text);
  }
  EXPECT_TRUE(end.shownText().startsWith(QStringLiteral("/home/ana")));
  EXPECT_TRUE(end.shownText().endsWith(QChar(0x2026)));
  EXPECT_TRUE(middle.shownText().startsWith(QStringLiteral("/home")));
  EXPECT_TRUE(middle.shownText().endsWith(QStringLiteral(".json")));
  EXPECT_TRUE(middle.shownText().contains(QChar(0x2026)));

  middle.setText(QStringLiteral("curto"));
  EXPECT_EQ(middle.shownText(), QStringLiteral("curto"));
  EXPECT_EQ(middle.accessibleName(), QStringLiteral("curto"));
}

TEST_F(SmallWidgetsViewTest, TintFollowsTheSchemeAsItChanges) {
  QLabel label(QStringLiteral("texto"));
  tintText(&label, &Color::muted);
  EXPECT_EQ(label.palette().color(QPalette::WindowText), Color::muted());
  Theme::setScheme(Scheme::dark);
  const QColor dark = Color::muted();
  EXPECT_EQ(label.palette().color(QPalette::WindowText), dark);
  EXPECT_EQ(label.palette().color(QPalette::Text), dark);
  EXPECT_EQ(label.palette().color(QPalette::ButtonText), dark);
  Theme::setScheme(Scheme::light);
  EXPECT_NE(Color::muted(), dark);
  EXPECT_EQ(label.palette().color(QPalette::WindowText), Color::muted());
}

// A window and a widget inside it both restyle once per change, the new scheme already current, even a
// widget whose style sheet keeps Qt from handing it the new palette.
TEST_F(SmallWidgetsViewTest, SchemeChangeRestylesWindowsAndChildrenWithTheNewScheme) {
  QWidget window;
  auto* child = new QWidget(&window);
  child->setStyleSheet(QStringLiteral("background: transparent"));
  window.show();
  std::vector<std::pair<QString, Scheme>> seen;
  kit::onSchemeChange(&window, [&] { seen.emplace_back(QStringLiteral("window"), Theme::scheme()); });
  kit::onSchemeChange(child, [&] { seen.emplace_back(QStringLiteral("child"), Theme::scheme()); });
  Theme::setScheme(Scheme::light);  // no change: nothing to restyle
  EXPECT_TRUE(seen.empty());
  Theme::setScheme(Scheme::dark);
  std::sort(seen.begin(), seen.end());
  const std::vector<std::pair<QString, Scheme>> dark{{QStringLiteral("child"), Scheme::dark},
                                                     {QStringLiteral("window"), Scheme::dark}};
  EXPECT_EQ(seen, dark);
  seen.clear();
  delete child;
  Theme::setScheme(Scheme::light);
  const std::vector<std::pair<QString, Scheme>> light{{QStringLiteral("window"), Scheme::light}};
  EXPECT_EQ(seen, light);
}

// Qt gives tooltips a palette of their own, taken from the platform once: without the scheme's
// colours a dark window shows white tips.
TEST_F(SmallWidgetsViewTest, TooltipsTakeTheSchemesColoursAsItChanges) {
  QWidget anchor;
  anchor.resize(100, 40);
  anchor.show();
  for (Scheme scheme : {Scheme::dark, Scheme::light}) {
    Theme::setScheme(scheme);
    const Palette& colours = Palette::of(scheme);
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), colours.surface);
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipText), colours.ink);
    QToolTip::showText(anchor.mapToGlobal(QPoint(10, 10)), QStringLiteral("Sincronização"), &anchor);
    QWidget* tip = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->inherits("QTipLabel") && widget->isVisible()) tip = widget;
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->palette().color(QPalette::ToolTipBase), colours.surface);
    QToolTip::hideText();
    QApplication::processEvents();
  }
}

}  // namespace

}  // namespace quillbay::app::kit
