#include <QAccessible>
#include <QImage>
#include <QMargins>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/kit/Accessibility.h"
#include "app/kit/ActionStyle.h"
#include "app/kit/MenuActionButton.h"
#include "app/kit/Motion.h"
#include "app/kit/Theme.h"
#include "app/testsupport/SteppedAnimations.h"

namespace quillbay::app::kit {

namespace {

// The bounding box of pixels close to `colour` (within `tolerance` per channel).
QRect boxOf(const QImage& image, QColor colour, int tolerance = 3) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
          std::abs(c.blue() - colour.blue()) <= tolerance)
        box |= QRect(x, y, 1, 1);
    }
  return box;
}

// The box of pixels that stand out from the window's paper (the faint shadow does not).
QRect shapeOf(const QImage& image) {
  QColor paper = Palette::of(Theme::scheme()).paper;
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - paper.red()) + std::abs(c.green() - paper.green()) + std::abs(c.blue() - paper.blue()) >
          40)
        box |= QRect(x, y, 1, 1);
    }
  return box;
}

QImage grab(QWidget& widget) {
  QImage image = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  return image;
}

struct ButtonViewTest : ::testing::Test {
  void SetUp() override { Theme::setScheme(Scheme::light); }
};

TEST_F(ButtonViewTest, ActionButtonGeometry) {
  QPushButton button("Conectar");
  ActionStyle::apply(&button, true);
  button.resize(button.sizeHint());
  QMargins m = ActionStyle::shadowMargins();
  QFontMetrics metrics(button.font());
  EXPECT_EQ(button.sizeHint().height(), 32 + m.top() + m.bottom());
  EXPECT_EQ(button.sizeHint().width(), metrics.horizontalAdvance("Conectar") + 26 + m.left() + m.right());

  QImage image = grab(button);
  // The shape: 32 high, as wide as the label plus 13 each side, inside the shadow's margins.
  QRect shape = shapeOf(image);
  EXPECT_EQ(shape, QRect(m.left(), m.top(), button.width() - m.left() - m.right(), 32));
  // Inside the border, the fill is actionInk.
  QColor ink = Palette::of(Scheme::light).actionInk;
  EXPECT_EQ(image.pixelColor(shape.left() + 3, shape.center().y()).rgb(), ink.rgb());
  // Corner radius 8: the corner pixel shows the paper, 8 in along either edge it is shape.
  QColor paper = Palette::of(Scheme::light).paper;
  EXPECT_EQ(image.pixelColor(shape.topLeft()).rgb(), paper.rgb());
  EXPECT_EQ(image.pixelColor(shape.topLeft() + QPoint(1, 1)).rgb(), paper.rgb());
  EXPECT_EQ(image.pixelColor(shape.left() + 8, shape.top() + 2).rgb(), ink.rgb());
  EXPECT_EQ(image.pixelColor(shape.left() + 2, shape.top() + 8).rgb(), ink.rgb());
  // The label is onAction (white) and lies within the 13-point padding.
  QRect text = boxOf(image, QColor(Qt::white), 8);
  ASSERT_FALSE(text.isEmpty());
  EXPECT_GE(text.left(), shape.left() + 13);
  EXPECT_LE(text.right(), shape.right() - 13);
}

TEST_F(ButtonViewTest, PlainButtonIsSurfaceWithAHairline) {
  QPushButton button("Cancelar");
  ActionStyle::apply(&button, false);
  button.resize(button.sizeHint());
  QImage image = grab(button);
  QMargins m = ActionStyle::shadowMargins();
  // The top edge's middle pixel is the hairline: ink at 12 % over what is behind (window paper).
  QColor edge = image.pixelColor(button.width() / 2, m.top());
  QColor inside = image.pixelColor(button.width() / 2, m.top() + 2);
  EXPECT_EQ(inside.rgb(), Palette::of(Scheme::light).surface.rgb());
  EXPECT_LT(edge.red(), 240);
  EXPECT_GT(edge.red(), 200);
}

// A destructive choice keeps the plain surface and draws its label in red; a prominent one ignores it.
TEST_F(ButtonViewTest, ADestructivePlainButtonHasARedLabel) {
  const QColor red = Palette::of(Scheme::light).red;
  for (bool prominent : {false, true}) {
    QPushButton button("Descartar");
    ActionStyle::apply(&button, prominent);
    ActionStyle::setDestructive(&button);
    button.resize(button.sizeHint());
    const bool redLabel = !boxOf(grab(button), red, 40).isEmpty();
    EXPECT_EQ(redLabel, !prominent) << prominent;
  }
  QPushButton plain("Descartar");
  ActionStyle::apply(&plain, false);
  plain.resize(plain.sizeHint());
  EXPECT_TRUE(boxOf(grab(plain), red, 40).isEmpty());
}

TEST_F(ButtonViewTest, DisabledIsDrawnAtHalfOpacityWithoutHover) {
  QPushButton button("Conectar");
  ActionStyle::apply(&button, true);
  button.resize(button.sizeHint());
  button.setEnabled(false);
  QImage image = grab(button);
  QMargins m = ActionStyle::shadowMargins();
  QColor middle = image.pixelColor(m.left() + 3, button.height() / 2);
  // actionInk at half opacity over the window's paper.
  QColor ink = Palette::of(Scheme::light).actionInk, paper = Palette::of(Scheme::light).paper;
  EXPECT_NEAR(middle.red(), (ink.red() + paper.red()) / 2, 5);  // the shadow shows through a little
  EXPECT_NEAR(middle.green(), (ink.green() + paper.green()) / 2, 5);
  EXPECT_NEAR(middle.blue(), (ink.blue() + paper.blue()) / 2, 5);

  ActionLook look = ActionLook::of(Scheme::light, true, false, true, 0, false);
  EXPECT_EQ(look.overlay, 0);
  EXPECT_EQ(look.opacity, 0.5);
}

TEST_F(ButtonViewTest, PressDarkensAndShrinksUnlessMotionIsReduced) {
  ActionLook pressed = ActionLook::of(Scheme::light, true, true, true, 1, false);
  EXPECT_EQ(pressed.fill, Palette::of(Scheme::light).actionInk);
  EXPECT_EQ(pressed.label, Palette::of(Scheme::light).onAction);
  EXPECT_DOUBLE_EQ(pressed.overlay, 0.13);
  EXPECT_DOUBLE_EQ(pressed.scale, 0.97);
  ActionLook reduced = ActionLook::of(Scheme::light, true, true, false, 1, true);
  EXPECT_DOUBLE_EQ(reduced.overlay, 0.13);
  EXPECT_DOUBLE_EQ(reduced.scale, 1);
  ActionLook hovering = ActionLook::of(Scheme::dark, false, true, true, 0, false);
  EXPECT_DOUBLE_EQ(hovering.overlay, 0.06);
  EXPECT_EQ(hovering.fill, Palette::of(Scheme::dark).surface);
  EXPECT_EQ(hovering.label, Palette::of(Scheme::dark).ink);

  // On screen: held down, the shape shrinks once the 0.13 s press animation has run.
  SteppedAnimations animations;
  QPushButton button("Conectar");
  ActionStyle::apply(&button, true);
  button.resize(button.sizeHint());
  button.show();
  QRect rest = shapeOf(grab(button));
  button.setDown(true);
  emit button.pressed();
  animations.step(std::chrono::milliseconds(Motion::pressMilliseconds));
  QImage down = grab(button);
  EXPECT_TRUE(boxOf(down, Palette::of(Scheme::light).actionInk, 4).isEmpty()) << "the overlay darkens the whole fill";
  // actionInk under black at 0.13.
  QRect shrunk = shapeOf(down);
  QColor darker = down.pixelColor(shrunk.left() + 4, shrunk.center().y());
  EXPECT_NEAR(darker.red(), Palette::of(Scheme::light).actionInk.red() * 0.87, 2);
  // 0.97 about the centre.
  EXPECT_NEAR(shrunk.width(), rest.width() * 0.97, 1.5);
  EXPECT_NEAR(shrunk.height(), 32 * 0.97, 1.5);
  EXPECT_NEAR(shrunk.center().x(), rest.center().x(), 1);
  button.setDown(false);
  emit button.released();
}

}  // namespace

namespace {

TEST(ButtonHitTest, OnlyTheShapeAnswersThePointer) {
  QPushButton button("Salvar");
  ActionStyle::apply(&button, false);
  button.resize(button.sizeHint());
  button.show();
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
  QMargins m = ActionStyle::shadowMargins();
  QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(button.width() / 2, button.height() - m.bottom() + 1));
  QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(0, button.height() / 2));
  EXPECT_EQ(clicks, 0);
  QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(m.left() + 1, button.height() / 2));
  EXPECT_EQ(clicks, 1);
}

}  // namespace

namespace {

// The add control: one rounded action shape, 32 high like the kit's buttons, whose text part
// clicks and whose chevron part opens the menu.
TEST(MenuActionButtonTest, TheTextPartClicksAndTheChevronPartOpensTheMenu) {
  QWidget window;
  window.resize(300, 80);
  auto* button = new MenuActionButton(&window);
  button->setText("Criar");
  button->setSymbol("plus");
  auto* menu = new QMenu(button);
  menu->addAction("Nova memória");
  button->setMenu(menu);
  button->move(20, 20);
  button->resize(button->sizeHint());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  EXPECT_EQ(button->shape().height(), ActionStyle::minimumHeight);
  EXPECT_EQ(button->shape(), ActionStyle::shape(QRectF(button->rect())));
  EXPECT_TRUE(button->icon().isNull());
  QSignalSpy clicked(button, &QToolButton::clicked);
  int menusShown = 0;
  QObject::connect(menu, &QMenu::aboutToShow, menu, [&] {
    ++menusShown;
    QTimer::singleShot(0, menu, &QMenu::close);
  });
  const QPoint text = button->shape().adjusted(10, 0, -MenuActionButton::chevronWidth, 0).center().toPoint();
  QTest::mouseClick(button, Qt::LeftButton, {}, text);
  EXPECT_EQ(clicked.count(), 1);
  EXPECT_EQ(menusShown, 0);
  QTest::mouseClick(button, Qt::LeftButton, {}, button->chevronPart().center().toPoint());
  EXPECT_EQ(clicked.count(), 1);
  EXPECT_EQ(menusShown, 1);
  // The room left for the shadow is not the button.
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(1, button->height() - 1));
  EXPECT_EQ(clicked.count(), 1);

  // Assistive technology reaches both parts, each as its click does.
  Accessibility::install();
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->text(QAccessible::Name), "Criar");
  QAccessibleActionInterface* actions = accessible->actionInterface();
  ASSERT_NE(actions, nullptr);
  EXPECT_EQ(actions->actionNames(),
            QStringList({QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::showMenuAction()}));
  actions->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(clicked.count(), 2);
  EXPECT_EQ(menusShown, 1);
  actions->doAction(QAccessibleActionInterface::showMenuAction());
  EXPECT_EQ(clicked.count(), 2);
  EXPECT_EQ(menusShown, 2);
}

}  // namespace

}  // namespace quillbay::app::kit
