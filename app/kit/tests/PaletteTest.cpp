/*
 * Pins the colours of both schemes and the places that hand them out. Palette::of is checked
 * against a table of literal values, then serves as the reference for the hairline and the
 * application palette. Theme::setScheme changes state shared by the whole test program, so the
 * test that switches to dark goes back to light.
 */
#include "app/kit/Palette.h"
#include "app/kit/Theme.h"

#include <gtest/gtest.h>

namespace quillbay::app::kit {

namespace {

struct Expected {
  const char* name;
  // A pointer to member lets one row read its colour from either scheme's Palette.
  QColor Palette::*colour;
  unsigned light, dark;
};

TEST(PaletteTest, EachSchemeHasTheExactValues) {
  const Expected table[] = {
      {"paper", &Palette::paper, 0xF7F7F6, 0x191919},
      {"surface", &Palette::surface, 0xFFFFFF, 0x242424},
      {"ink", &Palette::ink, 0x23231F, 0xF5F4EF},
      {"muted", &Palette::muted, 0x696860, 0xB6B6AD},
      {"vermilion", &Palette::vermilion, 0xE65327, 0xFF9068},
      {"actionInk", &Palette::actionInk, 0xC54018, 0xFF9068},
      {"onAction", &Palette::onAction, 0xFFFFFF, 0x191A18},
      {"connected", &Palette::connected, 0x23704D, 0x7FDBAC},
      {"red", &Palette::red, 0xFF3B30, 0xFF453A},
  };
  for (const Expected& row : table) {
    for (auto [scheme, value] : {std::pair{Scheme::light, row.light}, std::pair{Scheme::dark, row.dark}}) {
      QColor c = Palette::of(scheme).*row.colour;
      // rgba() holds alpha in the top byte, so 0xF7F7F6 is compared as 0xFFF7F7F6 and a
      // translucent colour fails.
      EXPECT_EQ(c.rgba(), 0xFF000000u | value) << row.name << (scheme == Scheme::dark ? " dark" : " light");
      // QColor's == compares the spec too, so the same colour stored as HSV would not be equal.
      EXPECT_EQ(c.spec(), QColor::Rgb) << row.name;
    }
  }
}

TEST(PaletteTest, HairlineIsInkAtTwelvePercent) {
  for (Scheme scheme : {Scheme::light, Scheme::dark}) {
    const Palette& p = Palette::of(scheme);
    // rgb() leaves alpha out, which lets the translucent hairline match the opaque ink.
    EXPECT_EQ(p.hairline.rgb(), p.ink.rgb());
    EXPECT_NEAR(p.hairline.alphaF(), 0.12, 1e-4);  // QColor keeps 16-bit alpha
    EXPECT_EQ(p.hairline.alpha(), 31);             // 0.12 × 255, rounded
  }
}

TEST(PaletteTest, SharedColoursFollowTheSchemeInUse) {
  Theme::setScheme(Scheme::dark);
  EXPECT_EQ(Color::paper().rgb(), 0xFF191919u);
  EXPECT_EQ(Color::hairline(), Palette::of(Scheme::dark).hairline);
  Theme::setScheme(Scheme::light);
  EXPECT_EQ(Color::paper().rgb(), 0xFFF7F7F6u);
  EXPECT_EQ(Color::actionInk().rgb(), 0xFFC54018u);
}

TEST(PaletteTest, ApplicationPaletteTintsWithActionInk) {
  for (Scheme scheme : {Scheme::light, Scheme::dark}) {
    // The scheme in use is not set here: the colours must come from the argument.
    QPalette p = Theme::applicationPalette(scheme);
    const Palette& c = Palette::of(scheme);
    EXPECT_EQ(p.color(QPalette::Highlight), c.actionInk);
    EXPECT_EQ(p.color(QPalette::HighlightedText), c.onAction);
    EXPECT_EQ(p.color(QPalette::Window), c.paper);
    EXPECT_EQ(p.color(QPalette::WindowText), c.ink);
    EXPECT_EQ(p.color(QPalette::Base), c.surface);
    EXPECT_EQ(p.color(QPalette::PlaceholderText), c.muted);
  }
}

}  // namespace

}  // namespace quillbay::app::kit
