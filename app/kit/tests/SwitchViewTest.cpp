#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QImage>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "app/kit/Palette.h"
#include "app/kit/Switch.h"
#include "app/kit/Theme.h"
#include "app/testsupport/AccessibleControls.h"

namespace quillbay::app::kit {

namespace {

struct SwitchViewTest : ::testing::Test {
  void SetUp() override { Theme::setScheme(Scheme::light); }
};

QImage grab(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

// The switch alone keeps its track's size; on, its track is actionInk, off it is not, in either look.
TEST_F(SwitchViewTest, EachSizeAndLookDrawsItsTrackInTheActionColourOnlyWhenOn) {
  struct Case {
    kit::Switch::Size size;
    kit::Switch::Look look;
    QSize expected;
  };
  for (const Case& c : {Case{kit::Switch::Size::small, kit::Switch::Look::outlined, {30, 18}},
                        Case{kit::Switch::Size::regular, kit::Switch::Look::outlined, {38, 22}},
                        Case{kit::Switch::Size::regular, kit::Switch::Look::raised, {38, 22}}}) {
    kit::Switch toggle(c.size, c.look);
    EXPECT_EQ(toggle.size(), c.expected);
    EXPECT_EQ(toggle.minimumSize(), c.expected) << "fixed";
    // The track shows beside the knob: on the right while off, on the left while on.
    const int y = c.expected.height() / 2;
    EXPECT_NE(grab(toggle).pixelColor(c.expected.width() - 6, y), Color::actionInk());
    toggle.setChecked(true);
    EXPECT_EQ(grab(toggle).pixelColor(6, y), Color::actionInk());
  }
}

// With a label: the label names it, the track sits at the trailing edge, and a toggle made through
// assistive technology comes as toggled like a click.
TEST_F(SwitchViewTest, ALabelledSwitchIsNamedByItsLabelAndDrawsItsTrackAtTheTrailingEdge) {
  kit::Switch toggle(QStringLiteral("Sincronizar automaticamente"), kit::Switch::Size::regular,
                     kit::Switch::Look::raised);
  toggle.resize(400, toggle.sizeHint().height());
  EXPECT_GT(toggle.sizeHint().width(), 38 + 16);
  EXPECT_EQ(toggle.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
  EXPECT_EQ(accessible::of(&toggle)->text(QAccessible::Name), QStringLiteral("Sincronizar automaticamente"));

  QSignalSpy toggled(&toggle, &QAbstractButton::toggled);
  ASSERT_TRUE(accessible::act(accessible::of(&toggle), QAccessibleActionInterface::toggleAction()));
  ASSERT_EQ(toggled.size(), 1);
  EXPECT_TRUE(toggle.isChecked());
  const QImage image = grab(toggle);
  const int y = image.height() / 2;
  EXPECT_EQ(image.pixelColor(400 - 1 - 38 + 6, y), Color::actionInk()) << "the track, left of the knob";
  EXPECT_NE(image.pixelColor(400 - 1 - 38 - 12, y), Color::actionInk()) << "the gap before it";
}

}  // namespace

}  // namespace quillbay::app::kit
