#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "app/shell/UpdaterController.h"

namespace quillbay::app {

// The application's view of software updates. Inert unless the build is a distribution build: no
// controller, nothing to check, no menu items, no sidebar button. Active, it mirrors the
// controller's two properties and keeps the version of an update a scheduled check left to the
// application to announce.
class AppUpdates : public QObject, public UpdateUserDriver {
  Q_OBJECT
public:
  using Factory = std::function<std::unique_ptr<UpdaterController>(UpdateUserDriver& driver)>;

  // `makeController` is called only in a distribution build; by default, our feedless layer.
  explicit AppUpdates(bool distribution, Factory makeController = {}, QObject* parent = nullptr);
  ~AppUpdates() override;

  UpdaterController* controller() const { return controller_.get(); }
  std::optional<QString> availableVersion() const { return availableVersion_; }
  bool canCheck() const { return canCheck_; }
  bool automatic() const { return automatic_; }

  // Only when a controller is there and it can check now.
  void checkForUpdates();

  // UpdateUserDriver
  bool supportsGentleScheduledUpdateReminders() const override;
  bool shouldHandleShowingScheduledUpdate(const UpdateInfo& update, bool immediateFocus) override;
  void willHandleShowingUpdate(bool handleShowingUpdate, const UpdateInfo& update) override;
  void didEndHandlingUpdate() override;

signals:
  void availableVersionChanged();
  void canCheckChanged(bool canCheck);
  void automaticChanged(bool automatic);

private:
  void setCanCheck(bool value);
  void setAutomatic(bool value);
  void setAvailableVersion(std::optional<QString> value);

  std::unique_ptr<UpdaterController> controller_;
  std::optional<QString> availableVersion_;
  bool canCheck_ = false;
  bool automatic_ = false;
};

}  // namespace quillbay::app
