#pragma once

#include "app/shell/UpdaterController.h"

namespace quillbay::app {

// The update layer of a distribution build with no feed configured: it opens no connection and so
// can never check. The automatic-check setting is kept for the session only.
class FeedlessUpdater : public UpdaterController {
  Q_OBJECT
public:
  using UpdaterController::UpdaterController;
  void start() override {}
  bool canCheckForUpdates() const override { return false; }
  bool automaticallyChecksForUpdates() const override { return automatic_; }
  void setAutomaticallyChecksForUpdates(bool automatic) override {
    if (automatic == automatic_) return;
    automatic_ = automatic;
    emit automaticallyChecksForUpdatesChanged(automatic);
  }
  void checkForUpdates() override {}

private:
  bool automatic_ = false;
};

}  // namespace quillbay::app
