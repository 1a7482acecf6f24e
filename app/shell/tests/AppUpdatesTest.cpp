/*
 * Checks AppUpdates against a fake layer that logs its calls, and once against the default layer.
 * The fixture's factory hands ownership of the fake to AppUpdates and keeps a plain pointer,
 * through which a test then plays the layer's side.
 */
#include "app/shell/AppUpdates.h"

#include <gtest/gtest.h>

#include "app/shell/tests/FakeUpdater.h"

namespace quillbay::app {

namespace {

struct AppUpdatesTest : ::testing::Test {
  QStringList log;
  FakeUpdater* fake = nullptr;
  AppUpdates::Factory factory() {
    return [this](UpdateUserDriver& driver) {
      auto updater = std::make_unique<FakeUpdater>(driver, log);
      // Valid only while the AppUpdates under test lives, and null if the factory is never called.
      fake = updater.get();
      log << "created";
      return updater;
    };
  }
};

TEST_F(AppUpdatesTest, WithoutDistributionStaysInertAndNeverMakesALayer) {
  AppUpdates updates(false, factory());
  EXPECT_EQ(updates.controller(), nullptr);
  EXPECT_FALSE(updates.canCheck());
  EXPECT_FALSE(updates.automatic());
  EXPECT_EQ(updates.availableVersion(), std::nullopt);
  updates.checkForUpdates();
  // Empty means the factory did not run and the check above reached no layer.
  EXPECT_TRUE(log.isEmpty());
}

TEST_F(AppUpdatesTest, MirrorsTheLayersPropertiesFromTheStart) {
  AppUpdates updates(true, factory());
  ASSERT_EQ(updates.controller(), fake);
  EXPECT_EQ(log, (QStringList{"created", "start"}));
  // The fake's flags begin true and AppUpdates' own begin false, so true here shows they were read
  // at construction, without any signal.
  EXPECT_TRUE(updates.canCheck());
  EXPECT_TRUE(updates.automatic());

  QList<bool> canCheck;
  QObject::connect(&updates, &AppUpdates::canCheckChanged, [&](bool v) { canCheck << v; });
  fake->reportCanCheck(false);
  updates.checkForUpdates();  // refused while the layer cannot check
  fake->reportCanCheck(true);
  updates.checkForUpdates();
  EXPECT_EQ(canCheck, (QList<bool>{false, true}));
  // Two requests, one logged check: the first came while canCheck() was false.
  EXPECT_EQ(log.count("check"), 1);

  fake->setAutomaticallyChecksForUpdates(false);
  EXPECT_FALSE(updates.automatic());
}

TEST_F(AppUpdatesTest, AScheduledUpdateIsAnnouncedUnlessCriticalAndClearedWhenHandlingEnds) {
  AppUpdates updates(true, factory());
  EXPECT_TRUE(updates.supportsGentleScheduledUpdateReminders());
  int changes = 0;
  QObject::connect(&updates, &AppUpdates::availableVersionChanged, [&] { ++changes; });

  fake->findScheduled({"2.1.0", false});
  EXPECT_EQ(updates.availableVersion(), QString("2.1.0"));
  EXPECT_TRUE(log.contains("shows=0"));

  fake->findScheduled({"2.2.0", true});  // the layer shows a critical one itself
  EXPECT_TRUE(log.contains("shows=1"));
  // The critical update is left to the layer, so the version kept from the earlier one is neither
  // replaced nor cleared.
  EXPECT_EQ(updates.availableVersion(), QString("2.1.0"));

  updates.didEndHandlingUpdate();
  EXPECT_EQ(updates.availableVersion(), std::nullopt);
  // One change from none to 2.1.0 and one back to none; the critical update adds nothing.
  EXPECT_EQ(changes, 2);
}

TEST_F(AppUpdatesTest, TheDefaultLayerOpensNoConnectionAndCannotCheck) {
  AppUpdates updates(true);
  ASSERT_NE(updates.controller(), nullptr);
  EXPECT_FALSE(updates.canCheck());
  updates.controller()->setAutomaticallyChecksForUpdates(true);
  // This layer's setting begins false, so true can only have arrived through its change signal.
  EXPECT_TRUE(updates.automatic());
}

}  // namespace

}  // namespace quillbay::app
