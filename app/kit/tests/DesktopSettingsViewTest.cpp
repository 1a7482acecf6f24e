/*
 * Checks how desktop settings held in variants become a scheme and a motion preference. The first
 * test calls the two conversions directly; the second passes changes to settingChanged by hand and
 * watches the scheme, the signal and Motion. The settings instance and Motion are shared state, so
 * the order of the steps matters.
 */
#include <QDBusVariant>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "app/kit/DesktopSettings.h"
#include "app/kit/Motion.h"

namespace quillbay::app::kit {

namespace {

TEST(DesktopSettingsViewTest, ReadsThePortalsValuesThroughTheirVariants) {
  // Wraps the value in two QDBusVariant layers; the conversions must dig through both, and also
  // take a bare value.
  auto wrapped = [](QVariant v) { return QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(v)))); };
  EXPECT_EQ(DesktopSettings::schemeFromPortal(wrapped(1u)), Scheme::dark);
  EXPECT_EQ(DesktopSettings::schemeFromPortal(QVariant(1u)), Scheme::dark);
  EXPECT_EQ(DesktopSettings::schemeFromPortal(wrapped(0u)), Scheme::light);  // no preference
  EXPECT_EQ(DesktopSettings::schemeFromPortal(wrapped(2u)), Scheme::light);
  EXPECT_EQ(DesktopSettings::schemeFromPortal(QVariant("dark")), Scheme::light);
  EXPECT_EQ(DesktopSettings::schemeFromPortal(QVariant()), Scheme::light);
  EXPECT_EQ(DesktopSettings::animationsFromPortal(wrapped(false)), false);
  EXPECT_EQ(DesktopSettings::animationsFromPortal(wrapped(true)), true);
  // A number is not turned into a bool: the answer stays open.
  EXPECT_EQ(DesktopSettings::animationsFromPortal(QVariant(3u)), std::nullopt);
}

TEST(DesktopSettingsViewTest, FollowsTheChangeSignal) {
  DesktopSettings& desktop = DesktopSettings::instance();
  desktop.start();  // no portal in the test run: light
  QSignalSpy changes(&desktop, &DesktopSettings::colorSchemeChanged);
  desktop.settingChanged("org.freedesktop.appearance", "color-scheme", QVariant(1u));
  EXPECT_EQ(desktop.colorScheme(), Scheme::dark);
  desktop.settingChanged("org.freedesktop.appearance", "color-scheme", QVariant(1u));
  desktop.settingChanged("org.freedesktop.appearance", "accent-color", QVariant(0u));
  desktop.settingChanged("org.freedesktop.appearance", "color-scheme", QVariant(0u));
  EXPECT_EQ(desktop.colorScheme(), Scheme::light);
  // Four calls give two signals, light to dark and dark to light; the repeated 1 and the
  // accent-color key add none.
  EXPECT_EQ(changes.count(), 2);

  // A forced preference would hide the desktop's value, so it is lifted first.
  Motion::setForced(std::nullopt);
  desktop.settingChanged("org.gnome.desktop.interface", "enable-animations", QVariant(false));
  EXPECT_TRUE(Motion::reduced());
  desktop.settingChanged("org.gnome.desktop.interface", "enable-animations", QVariant(true));
  EXPECT_FALSE(Motion::reduced());
  Motion::setDesktopReduced(std::nullopt);
}

}  // namespace

}  // namespace quillbay::app::kit
