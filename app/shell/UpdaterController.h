#pragma once

#include <QObject>
#include <QString>

namespace quillbay::app {

// One update a check found.
struct UpdateInfo {
  QString displayVersion;
  bool critical = false;
};

// The questions the update layer asks the application about showing updates.
class UpdateUserDriver {
public:
  virtual ~UpdateUserDriver() = default;
  virtual bool supportsGentleScheduledUpdateReminders() const = 0;
  // Whether the layer's own interface shows an update found by a scheduled check.
  virtual bool shouldHandleShowingScheduledUpdate(const UpdateInfo& update, bool immediateFocus) = 0;
  virtual void willHandleShowingUpdate(bool handleShowingUpdate, const UpdateInfo& update) = 0;
  // The layer's handling of the update (shown, installed, skipped or dismissed) ended.
  virtual void didEndHandlingUpdate() = 0;
};

// The update layer's controller: created stopped, then started once; never stopped or replaced.
class UpdaterController : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;
  virtual void start() = 0;
  virtual bool canCheckForUpdates() const = 0;
  virtual bool automaticallyChecksForUpdates() const = 0;
  virtual void setAutomaticallyChecksForUpdates(bool automatic) = 0;
  // A check the user asked for; the layer shows its own windows.
  virtual void checkForUpdates() = 0;

signals:
  void canCheckForUpdatesChanged(bool canCheck);
  void automaticallyChecksForUpdatesChanged(bool automatic);
};

}  // namespace quillbay::app
