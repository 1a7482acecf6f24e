#include <QDir>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

#include "app/kit/Kit.h"
#include "app/kit/Motion.h"
#include "app/testsupport/AccessibleControls.h"
#include "app/testsupport/SteppedAnimations.h"

namespace quillbay::app::kit {

namespace {

struct WidgetsViewTest : ::testing::Test {
  void SetUp() override { Theme::setScheme(Scheme::light); }
  void TearDown() override { Motion::setForced(std::nullopt); }
};

QImage grab(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

// The colour `over` at `alpha`, composited on `under`.
QColor over(QColor colour, qreal alpha, QColor under) {
  auto mix = [&](int a, int b) { return qRound(a * alpha + b * (1 - alpha)); };
  return QColor(mix(colour.red(), under.red()), mix(colour.green(), under.green()), mix(colour.blue(), under.blue()));
}

void expectNear(QColor actual, QColor expected, int tolerance, const char* what) {
  EXPECT_NEAR(actual.red(), expected.red(), tolerance) << what;
  EXPECT_NEAR(actual.green(), expected.green(), tolerance) << what;
  EXPECT_NEAR(actual.blue(), expected.blue(), tolerance) << what;
}

TEST_F(WidgetsViewTest, NoticeKeepsShortTextsNaturalAndScrollsLongOnes) {
  Notice shortNotice("Biblioteca sincronizada.", true);
  shortNotice.resize(400, shortNotice.heightForWidth(400));
  int line = QFontMetrics(textFont(TextStyle::body)).height();
  EXPECT_EQ(shortNotice.height(), std::max(line, 16) + 24);
  EXPECT_FALSE(shortNotice.scrolls());

  QString longText;
  for (int i = 0; i < 40; ++i) longText += "Uma linha longa de erro que não cabe. ";
  Notice longNotice(longText, false);
  longNotice.resize(400, longNotice.heightForWidth(400));
  longNotice.show();
  EXPECT_EQ(longNotice.height(), 86 + 24);
  EXPECT_TRUE(longNotice.scrolls());
  auto* scroll = longNotice.findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->height(), 86);
  EXPECT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  auto* message = longNotice.findChild<QLabel*>(QString(), Qt::FindChildrenRecursively);
  ASSERT_NE(message, nullptr);

  // The message can be selected.
  bool selectable = false;
  for (QLabel* label : longNotice.findChildren<QLabel*>())
    selectable |= label->text() == longText && (label->textInteractionFlags() & Qt::TextSelectableByMouse);
  EXPECT_TRUE(selectable);

  // An empty text still shows its icon row on the tint.
  Notice empty("", true);
  empty.resize(300, empty.heightForWidth(300));
  EXPECT_GE(empty.height(), 16 + 24);
}

TEST_F(WidgetsViewTest, NoticeBackgroundIsTheTintAtNinePercent) {
  for (bool success : {true, false}) {
    Notice notice("Mensagem", success);
    notice.resize(300, notice.heightForWidth(300));
    QImage image = grab(notice);
    QColor tint = success ? Palette::of(Scheme::light).connected : Palette::of(Scheme::light).red;
    expectNear(image.pixelColor(notice.width() - 6, notice.height() / 2),
               over(tint, 0.09, Palette::of(Scheme::light).paper), 2, success ? "success" : "failure");
    // Radius 10: the corner pixel is the paper behind.
    EXPECT_EQ(image.pixelColor(0, 0).rgb(), Palette::of(Scheme::light).paper.rgb());
    // The icon, in the tint, at the left inside the 12 padding.
    bool iconFound = false;
    for (int y = 0; y < notice.height(); ++y)
      for (int x = 12; x < 28; ++x)
        if (image.pixelColor(x, y).rgb() == tint.rgb()) iconFound = true;
    EXPECT_TRUE(iconFound);
  }
}

// A segment's label is its text, its symbol, or the symbol before the text; each takes its own width.
TEST_F(WidgetsViewTest, ChoiceBarSegmentsWithTextSymbolOrBoth) {
  const qreal text = std::ceil(QFontMetricsF(textFont(TextStyle::callout, QFont::Medium)).horizontalAdvance("Acesso"));
  struct Case {
    ChoiceBar::Segment segment;
    qreal width;
  } cases[] = {
      {{0, "Acesso"}, text + 2 * ChoiceBar::segmentPadding},
      {{0, {}, "slider.horizontal.3"}, ChoiceBar::symbolSide + 2 * ChoiceBar::segmentPadding},
      {{0, "Acesso", "slider.horizontal.3"},
       text + ChoiceBar::symbolSide + ChoiceBar::symbolGap + 2 * ChoiceBar::segmentPadding},
  };
  QImage images[3];
  for (int i = 0; i < 3; ++i) {
    ChoiceBar bar({cases[i].segment});
    bar.resize(bar.sizeHint());
    EXPECT_EQ(bar.segmentRects().value(0).width(), cases[i].width) << i;
    images[i] = grab(bar);
  }
  // The symbol leads the text: where the symbol-only bar draws it, at the start of the label.
  const QRect symbol(3 + ChoiceBar::segmentPadding, 3, ChoiceBar::symbolSide, ChoiceBar::segmentHeight);
  EXPECT_EQ(images[2].copy(symbol), images[1].copy(symbol));
  EXPECT_NE(images[0].copy(symbol), images[1].copy(symbol));
}

TEST_F(WidgetsViewTest, ChoiceBarTapsSlideAndColours) {
  SteppedAnimations animations;
  ChoiceBar bar({{QString("light"), "Claro"}, {QString("dark"), "Escuro"}, {QString("system"), "Sistema"}});
  bar.resize(bar.sizeHint());
  bar.show();
  QList<QRectF> rects = bar.segmentRects();
  ASSERT_EQ(rects.size(), 3);
  EXPECT_EQ(rects[0].topLeft(), QPointF(3, 3));
  EXPECT_EQ(rects[0].height(), 28);
  EXPECT_EQ(rects[1].left() - rects[0].right(), 2);
  EXPECT_EQ(bar.height(), 34);
  EXPECT_TRUE(bar.highlightRect().isEmpty()) << "no selection: no highlight";

  bar.setSelection(QString("light"));
  EXPECT_EQ(bar.highlightRect(), rects[0]);
  QList<QVariant> chosen;
  QObject::connect(&bar, &ChoiceBar::selectionChanged, [&](const QVariant& v) { chosen << v; });
  QTest::mouseClick(&bar, Qt::LeftButton, {}, rects[2].center().toPoint());
  EXPECT_EQ(chosen, (QList<QVariant>{QString("system")}));
  EXPECT_EQ(bar.selection(), QString("system"));
  EXPECT_TRUE(bar.isAnimating()) << "the capsule slides";
  EXPECT_EQ(bar.highlightRect(), rects[0]) << "rather than jumping";
  animations.step(std::chrono::milliseconds(Motion::springMilliseconds - 1));
  EXPECT_TRUE(bar.isAnimating());
  animations.step(std::chrono::milliseconds(1));
  EXPECT_FALSE(bar.isAnimating());
  EXPECT_EQ(bar.highlightRect(), rects[2]);

  // With reduced motion the highlight jumps.
  Motion::setForced(true);
  bar.setSelection(QString("dark"));
  EXPECT_FALSE(bar.isAnimating());
  EXPECT_EQ(bar.highlightRect(), rects[1]);

  // Selected text is ink, the others muted.
  QImage image = grab(bar);
  auto hasColour = [&](const QRectF& r, QColor c) {
    for (int y = int(r.top()); y < int(r.bottom()); ++y)
      for (int x = int(r.left()); x < int(r.right()); ++x)
        if (image.pixelColor(x, y).rgb() == c.rgb()) return true;
    return false;
  };
  const Palette& c = Palette::of(Scheme::light);
  EXPECT_TRUE(hasColour(rects[1], c.ink));
  EXPECT_FALSE(hasColour(rects[1], c.muted));
  EXPECT_TRUE(hasColour(rects[0], c.muted));
  EXPECT_FALSE(hasColour(rects[0], c.ink));
  // The selection capsule is surface, the track ink at 6.5 % over paper.
  EXPECT_EQ(image.pixelColor(int(rects[1].left()) + 6, int(rects[1].top()) + 4).rgb(), c.surface.rgb());
  expectNear(image.pixelColor(int(rects[0].center().x()), 1), over(c.ink, 0.065, c.paper), 2, "track");

  // A value outside the segments: no highlight until a tap.
  bar.setSelection(QString("other"));
  EXPECT_TRUE(bar.highlightRect().isEmpty());
}

// Through assistive technology the bar is one named group of radio buttons, one per segment: each
// reads as chosen or not and its press chooses it as a tap does; a disabled bar offers nothing.
TEST_F(WidgetsViewTest, ChoiceBarSegmentsAreRadioButtonsThatAssistiveTechnologyPresses) {
  ChoiceBar bar({{7, "7 dias"}, {30, "30 dias"}, {0, {}, "sun.max", "Claro"}});
  bar.setAccessibleName("Período");
  bar.resize(bar.sizeHint());
  bar.show();
  bar.setSelection(7);
  QList<QVariant> chosen;
  QObject::connect(&bar, &ChoiceBar::selectionChanged, [&](const QVariant& v) { chosen << v; });

  QAccessibleInterface* group = accessible::of(&bar);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->role(), QAccessible::Grouping);
  EXPECT_EQ(group->text(QAccessible::Name), "Período");
  EXPECT_EQ(group->text(QAccessible::Value), "7 dias");
  ASSERT_EQ(group->childCount(), 3);
  QStringList names;
  for (int i = 0; i < 3; ++i) {
    QAccessibleInterface* segment = group->child(i);
    names << segment->text(QAccessible::Name);
    EXPECT_EQ(segment->role(), QAccessible::RadioButton);
    EXPECT_EQ(segment->parent(), group);
    EXPECT_EQ(group->indexOfChild(segment), i);
    EXPECT_TRUE(segment->state().checkable);
    EXPECT_EQ(segment->state().checked, i == 0) << i;
    const QRect local = bar.segmentRects()[i].toAlignedRect();
    EXPECT_EQ(segment->rect(), QRect(bar.mapToGlobal(local.topLeft()), local.size()));
    EXPECT_EQ(group->childAt(segment->rect().center().x(), segment->rect().center().y()), segment);
  }
  EXPECT_EQ(names, (QStringList{"7 dias", "30 dias", "Claro"})) << "a symbol alone is named by its tooltip";
  EXPECT_TRUE(accessible::unusableControls(&bar).isEmpty())
      << accessible::unusableControls(&bar).join('\n').toStdString();

  ASSERT_TRUE(accessible::press(&bar, "30 dias"));
  EXPECT_EQ(chosen, (QList<QVariant>{30}));
  EXPECT_EQ(bar.selection(), 30);
  EXPECT_FALSE(group->child(0)->state().checked);
  EXPECT_TRUE(group->child(1)->state().checked);
  EXPECT_EQ(group->text(QAccessible::Value), "30 dias");

  bar.setEnabled(false);
  EXPECT_TRUE(group->child(2)->state().disabled);
  EXPECT_FALSE(accessible::press(&bar, "Claro"));
  EXPECT_EQ(bar.selection(), 30);
  EXPECT_EQ(chosen.size(), 1);
}

TEST_F(WidgetsViewTest, SheetHeadingTileAndTitle) {
  SheetHeading heading("Novo servidor MCP", "powerplug");
  heading.resize(420, heading.sizeHint().height());
  EXPECT_EQ(heading.height(), 38);
  QImage image = grab(heading);
  const Palette& c = Palette::of(Scheme::light);
  expectNear(image.pixelColor(19, 4), over(c.vermilion, 0.11, c.paper), 2, "tile");
  EXPECT_EQ(image.pixelColor(0, 0).rgb(), c.paper.rgb()) << "rounded tile corner";
  bool symbol = false;
  for (int y = 0; y < 38; ++y)
    for (int x = 0; x < 38; ++x)
      if (image.pixelColor(x, y).rgb() == c.actionInk.rgb()) symbol = true;
  EXPECT_TRUE(symbol);
  bool title = false;
  for (int y = 0; y < 38; ++y)
    for (int x = 50; x < 420; ++x)
      if (image.pixelColor(x, y).rgb() == c.ink.rgb()) title = true;
  EXPECT_TRUE(title) << "the title starts 12 after the tile";
  for (int y = 0; y < 38; ++y)
    for (int x = 38; x < 50; ++x) EXPECT_EQ(image.pixelColor(x, y).rgb(), c.paper.rgb());
}

TEST_F(WidgetsViewTest, SidebarRowsTintSelectionAndHover) {
  const Palette& c = Palette::of(Scheme::light);
  Motion::setForced(true);
  QPushButton selected("Memórias"), plain("Skills");
  SidebarStyle::apply(&selected, true);
  SidebarStyle::apply(&plain, false);
  for (QPushButton* b : {&selected, &plain}) b->resize(200, 30);
  expectNear(grab(selected).pixelColor(190, 15), over(c.vermilion, 0.16, c.paper), 2, "selected");
  EXPECT_EQ(grab(plain).pixelColor(190, 15).rgb(), c.paper.rgb());
  plain.setAttribute(Qt::WA_UnderMouse, true);
  QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 5), QPointF(5, 5), QPointF(-1, -1));
  QCoreApplication::sendEvent(&plain, &enter);
  expectNear(grab(plain).pixelColor(190, 15), over(c.ink, 0.06, c.paper), 2, "hover");
  SidebarStyle::setSelected(&plain, true);
  expectNear(grab(plain).pixelColor(190, 15), over(c.vermilion, 0.16, c.paper), 2, "selected at once");
  EXPECT_EQ(grab(plain).pixelColor(0, 0).rgb(), c.paper.rgb()) << "radius 9";
  plain.setDown(true);
  expectNear(grab(plain).pixelColor(190, 15), over(over(c.vermilion, 0.16, c.paper), 0.65, c.paper), 3, "pressed");
}

TEST_F(WidgetsViewTest, RaisedSurfaceFillsSurfaceWithAHairlineAndAShadowBelow) {
  const Palette& c = Palette::of(Scheme::light);
  RaisedSurface card(12);
  card.resize(200, 100);
  QImage image = grab(card);
  QRect inner = card.cardRect();
  EXPECT_EQ(image.pixelColor(inner.center()).rgb(), c.surface.rgb());
  // The top edge: ink at 12 % over surface.
  expectNear(image.pixelColor(inner.center().x(), inner.top()), over(c.ink, 0.12, c.surface), 3, "hairline");
  // Below the card the shadow darkens the paper a little; above it hardly at all.
  QColor below = image.pixelColor(inner.center().x(), inner.bottom() + 2);
  QColor above = image.pixelColor(inner.center().x(), inner.top() - 2);
  EXPECT_LT(below.red(), c.paper.red());
  EXPECT_GE(above.red(), below.red());
  EXPECT_GT(below.red(), c.paper.red() - 12) << "faint";
}

TEST_F(WidgetsViewTest, BrandMarkFallsBackFromDarkToLightToTheApplicationIcon) {
  QImage light(8, 8, QImage::Format_ARGB32), dark(8, 8, QImage::Format_ARGB32);
  light.fill(Qt::white);
  dark.fill(Qt::black);
  EXPECT_EQ(BrandMark::choose(Scheme::dark, &light, &dark, 8), dark);
  EXPECT_EQ(BrandMark::choose(Scheme::light, &light, &dark, 8), light);
  EXPECT_EQ(BrandMark::choose(Scheme::dark, &light, nullptr, 8), light);
  QIcon previous = QApplication::windowIcon();
  QPixmap icon(8, 8);
  icon.fill(Qt::red);
  QApplication::setWindowIcon(icon);
  EXPECT_EQ(BrandMark::choose(Scheme::dark, nullptr, nullptr, 8).pixelColor(4, 4), QColor(Qt::red));
  QApplication::setWindowIcon(previous);

  QTemporaryDir dir;
  EXPECT_EQ(Artwork::load("Quillbay-Light", dir.path()), std::nullopt);
  light.save(dir.filePath("Quillbay-Light.png"));
  ASSERT_TRUE(Artwork::load("Quillbay-Light", dir.path()));
  EXPECT_EQ(Artwork::load("Quillbay-Light", dir.path())->size(), QSize(8, 8));
}

}  // namespace

namespace {

TEST_F(WidgetsViewTest, SwitchingTheSchemeRepaintsExistingWidgetsWithItsValues) {
  QWidget page;
  page.setAutoFillBackground(true);
  auto* notice = new Notice("Biblioteca sincronizada.", true, &page);
  notice->setGeometry(0, 0, 300, notice->heightForWidth(300));
  auto* button = new QPushButton("Conectar", &page);
  ActionStyle::apply(button, true);
  button->setGeometry(0, 80, button->sizeHint().width(), button->sizeHint().height());
  page.resize(320, 140);
  page.show();
  for (Scheme scheme : {Scheme::dark, Scheme::light, Scheme::dark}) {
    Theme::setScheme(scheme);
    QApplication::processEvents();
    const Palette& c = Palette::of(scheme);
    QImage image = grab(page);
    EXPECT_EQ(image.pixelColor(310, 130).rgb(), c.paper.rgb());
    expectNear(image.pixelColor(290, 20), over(c.connected, 0.09, c.paper), 2, "notice tint");
    EXPECT_EQ(image.pixelColor(ActionStyle::shadowMargins().left() + 3, 80 + button->height() / 2).rgb(),
              c.actionInk.rgb());
  }
  Theme::setScheme(Scheme::light);
}

}  // namespace

}  // namespace quillbay::app::kit
