#pragma once

#include "core/library/Library.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quillbay::app {

class Clock;
class Settings;
class TaskRunner;

// What the window knows of the background synchronisation, without widgets: the setting, when the
// next check is due, whether one runs, the last check's issue and when the remote was last checked.
// Lives on the main thread; a check runs through the task runner and lands here on the main thread.
class SyncStatusState : public QObject {
  Q_OBJECT
public:
  // Every service outlives the state and every task it started.
  SyncStatusState(quillbay::Library library, Settings& settings, Clock& clock, TaskRunner& tasks,
                  QObject* parent = nullptr);

  // The persisted setting "automaticSync" (false when absent).
  bool automaticSync() const;
  QDateTime nextSync() const { return nextSync_; }
  bool syncing() const { return syncing_; }
  const std::optional<QString>& syncIssue() const { return syncIssue_; }
  const std::optional<QDateTime>& lastChecked() const { return lastChecked_; }

  // The synchronisation page's switch.
  void setAutomaticSync(bool on);
  // An item was saved, installed, imported or deleted: the next check waits a moment for more.
  void changeMade();
  // A manual synchronisation succeeded on the synchronisation page.
  void didSync();
  // One check, run by the poll; `ended` is called when it is over.
  void checkForChanges(std::function<void()> ended);

signals:
  void changed();  // automaticSync, nextSync, syncing, syncIssue, lastChecked
  // A check brought the remote's changes into the library.
  void synchronised();

private:
  void setNextSync(QDateTime moment);
  void setSyncing(bool value);
  void setSyncIssue(std::optional<QString> issue);
  void setLastChecked(std::optional<QDateTime> moment);

  quillbay::Library library_;
  Settings& settings_;
  Clock& clock_;
  TaskRunner& tasks_;

  QDateTime nextSync_;
  bool syncing_ = false;
  std::optional<QString> syncIssue_;
  std::optional<QDateTime> lastChecked_;
};

}  // namespace quillbay::app
