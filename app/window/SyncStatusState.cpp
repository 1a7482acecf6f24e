/*
 * Holds the state of the background synchronisation and runs one check at a time on behalf of the
 * poll. Private setters compare before they assign, so changed() is emitted for real differences.
 * The on/off setting isn't copied here: it is read from Settings, and its change signal resets the
 * schedule. A check does its library work in a task and reports through one of two callbacks, each
 * of which ends by calling the caller's `ended`.
 */
#include "app/window/SyncStatusState.h"

#include "app/support/Clock.h"
#include "app/support/Settings.h"
#include "app/support/TaskRunner.h"

#include <utility>

namespace quillbay::app {

namespace {
const QString automaticSyncKey = QStringLiteral("automaticSync");
}

SyncStatusState::SyncStatusState(quillbay::Library library, Settings& settings, Clock& clock, TaskRunner& tasks,
                                 QObject* parent)
    : QObject(parent),
      library_(std::move(library)),
      settings_(settings),
      clock_(clock),
      tasks_(tasks),
      nextSync_(clock.now()) {
  connect(&settings_, &Settings::changed, this, [this](const QString& key) {
    // Settings reports every key through this signal; the others don't concern this state.
    if (key != automaticSyncKey) return;
    // Either way the next check is due at once, and the old failure no longer applies.
    setNextSync(clock_.now());
    setSyncIssue(std::nullopt);
    // Emitted even if both setters found nothing to change, because the setting itself has changed
    // and no setter here covers it.
    emit changed();
  });
}

bool SyncStatusState::automaticSync() const { return settings_.flag(automaticSyncKey, false); }

void SyncStatusState::setAutomaticSync(bool on) {
  if (automaticSync() == on) return;  // absent and off is no change
  // No signal is emitted here. The handler connected in the constructor does that when Settings
  // reports the change, so a change made elsewhere has the same effect.
  settings_.setValue(automaticSyncKey, on);
}

void SyncStatusState::setNextSync(QDateTime moment) {
  if (nextSync_ == moment) return;
  nextSync_ = std::move(moment);
  emit changed();
}

void SyncStatusState::setSyncing(bool value) {
  if (syncing_ == value) return;
  syncing_ = value;
  emit changed();
}

void SyncStatusState::setSyncIssue(std::optional<QString> issue) {
  if (syncIssue_ == issue) return;
  syncIssue_ = std::move(issue);
  emit changed();
}

void SyncStatusState::setLastChecked(std::optional<QDateTime> moment) {
  if (lastChecked_ == moment) return;
  lastChecked_ = std::move(moment);
  emit changed();
}

// Replaces the due time instead of adding to it. Changes at 0 s and 2 s make the check due at 3 s
// and then at 5 s, and a change after a failure brings the 120 second wait down to 3.
void SyncStatusState::changeMade() { setNextSync(clock_.now().addSecs(3)); }

void SyncStatusState::didSync() {
  setSyncIssue(std::nullopt);
  setLastChecked(clock_.now());
  setNextSync(clock_.now().addSecs(60));
}

void SyncStatusState::checkForChanges(std::function<void()> ended) {
  setSyncing(true);
  // Set before the task starts, so the 60 seconds count from the start of the check. The success
  // callback leaves the time alone, so a changeMade() during the check keeps its earlier date.
  setNextSync(clock_.now().addSecs(60));
  tasks_.run(
      this,
      [library = library_](std::stop_token) {
        // The task works on its own copy of the library. This call stands outside the try block,
        // so its exception leaves the task, unlike one from remote().
        bool synchronised = library.syncIfNeeded();
        bool recorded = false;
        try {
          recorded = !library.remote().empty();
        } catch (...) {
          // An unreadable record leaves the last check as it was.
        }
        return std::pair{synchronised, recorded};
      },
      [this, ended](std::pair<bool, bool> checked) {
        // The first value is renamed because a local called synchronised would hide the signal
        // emitted below.
        auto [pulled, recorded] = checked;
        setSyncIssue(std::nullopt);
        if (recorded) setLastChecked(clock_.now());
        if (pulled) emit synchronised();
        // The order matters: listeners of synchronised() still see syncing() as true, while
        // `ended` runs last and finds the state idle.
        setSyncing(false);
        ended();
      },
      [this, ended](const QString& error) {
        setSyncIssue(error);
        // Counted from the failure, and replaces the time set at the start. lastChecked stays as
        // it was.
        setNextSync(clock_.now().addSecs(120));
        setSyncing(false);
        ended();
      });
}

}  // namespace quillbay::app
