/*
 * Checks how an appearance is read from text and turned into a scheme. fromRaw gives nullopt for a
 * text it does not know, while fromStored falls back to system. resolve lets the desktop's scheme
 * through for system alone.
 */
#include "app/kit/Appearance.h"

#include <gtest/gtest.h>

namespace quillbay::app::kit {

namespace {

TEST(AppearanceTest, RawValuesBothWaysInOrder) {
  EXPECT_EQ(appearance::allCases(), (QList<Appearance>{Appearance::light, Appearance::dark, Appearance::system}));
  for (Appearance value : appearance::allCases()) EXPECT_EQ(appearance::fromRaw(appearance::raw(value)), value);
  EXPECT_EQ(appearance::raw(Appearance::dark), "dark");
  // Matching is exact: a capital or a leading space is refused, not tidied up.
  for (const char* text : {"Dark", "", "LIGHT", " system", "auto"})
    EXPECT_EQ(appearance::fromRaw(text), std::nullopt) << text;
}

TEST(AppearanceTest, AnUnknownStoredTextReadsAsSystem) {
  // A missing value takes the same fallback as an unknown text.
  EXPECT_EQ(appearance::fromStored(std::nullopt), Appearance::system);
  for (const char* text : {"Dark", "", "claro"})
    EXPECT_EQ(appearance::fromStored(QString(text)), Appearance::system) << text;
  EXPECT_EQ(appearance::fromStored(QString("dark")), Appearance::dark);
  EXPECT_EQ(appearance::fromStored(QString("light")), Appearance::light);
}

TEST(AppearanceTest, SystemFollowsTheDesktopAndTheOthersDoNot) {
  for (Scheme desktop : {Scheme::light, Scheme::dark}) {
    EXPECT_EQ(appearance::resolve(Appearance::light, desktop), Scheme::light);
    EXPECT_EQ(appearance::resolve(Appearance::dark, desktop), Scheme::dark);
    EXPECT_EQ(appearance::resolve(Appearance::system, desktop), desktop);
  }
}

}  // namespace

}  // namespace quillbay::app::kit
