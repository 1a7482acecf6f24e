/*
 * Checks stored values, fallbacks and change signals against a real settings file in a temporary
 * folder. A first instance writes and is destroyed, then a second one reads the same folder, which
 * shows that the values were saved.
 */
#include "app/support/Settings.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillbay::app {

namespace {

struct SettingsTest : ::testing::Test {
  QTemporaryDir config;
  // Runs before the test body creates a Settings, so the store opens in this folder and not in the
  // user's own.
  void SetUp() override { qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); }
};

TEST_F(SettingsTest, KeepsValuesAcrossInstancesAndSignalsOnlyRealChanges) {
  QStringList seen;
  {
    Settings settings;
    QObject::connect(&settings, &Settings::changed, [&](const QString& key) { seen << key; });
    EXPECT_EQ(settings.text("appearance", "system"), "system");
    EXPECT_TRUE(settings.flag("automaticSync", true));
    settings.setValue("appearance", "dark");
    settings.setValue("appearance", "dark");
    settings.setValue("automaticSync", false);
    settings.remove("missing");
  }
  // Four calls leave two signals: the repeated "dark" and the removal of a missing key are silent.
  EXPECT_EQ(seen, (QStringList{"appearance", "automaticSync"}));

  Settings again;
  EXPECT_EQ(again.text("appearance"), "dark");
  // The stored false must win over the fallback true.
  EXPECT_FALSE(again.flag("automaticSync", true));
  again.remove("appearance");
  EXPECT_EQ(again.text("appearance", "system"), "system");
}

}  // namespace

}  // namespace quillbay::app
