/*
 * Copies the update controller's two flags into members at construction, keeps them current
 * through direct connections and reports each real change as a signal of its own. The controller
 * calls back through the UpdateUserDriver methods, which decide who shows a scheduled update and
 * hold its version until handling ends. Without a controller the flags stay false and
 * checkForUpdates() does nothing.
 */
#include "app/shell/AppUpdates.h"

#include "app/shell/FeedlessUpdater.h"

namespace quillbay::app {

AppUpdates::AppUpdates(bool distribution, Factory makeController, QObject* parent) : QObject(parent) {
  if (!distribution) return;
  controller_ = makeController ? makeController(*this) : std::make_unique<FeedlessUpdater>();
  if (!controller_) return;
  // Started before the flags are read: a change signalled inside start() has no listener yet, and
  // the reads below pick it up.
  controller_->start();
  // Current values at once, then every change, assigned where they are delivered.
  canCheck_ = controller_->canCheckForUpdates();
  connect(controller_.get(), &UpdaterController::canCheckForUpdatesChanged, this, &AppUpdates::setCanCheck,
          Qt::DirectConnection);
  automatic_ = controller_->automaticallyChecksForUpdates();
  connect(controller_.get(), &UpdaterController::automaticallyChecksForUpdatesChanged, this, &AppUpdates::setAutomatic,
          Qt::DirectConnection);
}

AppUpdates::~AppUpdates() = default;

void AppUpdates::checkForUpdates() {
  if (canCheck_ && controller_) controller_->checkForUpdates();
}

bool AppUpdates::supportsGentleScheduledUpdateReminders() const { return true; }

// False for a non-critical update comes back through willHandleShowingUpdate(), which then keeps
// the version.
bool AppUpdates::shouldHandleShowingScheduledUpdate(const UpdateInfo& update, bool) { return update.critical; }

void AppUpdates::willHandleShowingUpdate(bool handleShowingUpdate, const UpdateInfo& update) {
  if (!handleShowingUpdate) setAvailableVersion(update.displayVersion);
}

void AppUpdates::didEndHandlingUpdate() { setAvailableVersion(std::nullopt); }

void AppUpdates::setCanCheck(bool value) {
  if (value == canCheck_) return;
  // Assigned before the signal, so a slot calling canCheck() reads the new value.
  canCheck_ = value;
  emit canCheckChanged(value);
}

void AppUpdates::setAutomatic(bool value) {
  if (value == automatic_) return;
  automatic_ = value;
  emit automaticChanged(value);
}

void AppUpdates::setAvailableVersion(std::optional<QString> value) {
  if (value == availableVersion_) return;
  availableVersion_ = std::move(value);
  emit availableVersionChanged();
}

}  // namespace quillbay::app
