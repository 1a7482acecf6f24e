#pragma once

#include <QStringList>

#include "app/shell/UpdaterController.h"

namespace quillbay::app {

// An update layer driven by the test: it records what it was asked and reports what it is told.
class FakeUpdater : public UpdaterController {
  Q_OBJECT
public:
  explicit FakeUpdater(UpdateUserDriver& driver, QStringList& log) : driver(driver), log(log) {}
  void start() override { log << "start"; }
  bool canCheckForUpdates() const override { return canCheck; }
  bool automaticallyChecksForUpdates() const override { return automatic; }
  void setAutomaticallyChecksForUpdates(bool value) override {
    log << QStringLiteral("automatic=%1").arg(value);
    automatic = value;
    emit automaticallyChecksForUpdatesChanged(value);
  }
  void checkForUpdates() override { log << "check"; }

  void reportCanCheck(bool value) {
    canCheck = value;
    emit canCheckForUpdatesChanged(value);
  }
  // A scheduled check found `update`: the layer asks the driver, then tells it what it will do.
  void findScheduled(const UpdateInfo& update) {
    bool handle = driver.shouldHandleShowingScheduledUpdate(update, false);
    log << QStringLiteral("shows=%1").arg(handle);
    driver.willHandleShowingUpdate(handle, update);
  }

  UpdateUserDriver& driver;
  QStringList& log;
  bool canCheck = true;
  bool automatic = true;
};

}  // namespace quillbay::app
