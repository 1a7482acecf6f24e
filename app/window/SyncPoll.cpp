/*
 * Drives the periodic check as a loop of single timers: pass() either runs a check or skips it,
 * and both ways lead to pause(), which schedules the next pass(). The loop holds no state of its
 * own; whether to check is read afresh from the view state and the clock each time.
 */
#include "app/window/SyncPoll.h"

#include "app/support/Clock.h"
#include "app/window/LibraryViewState.h"

namespace quillbay::app {

namespace {
constexpr std::chrono::seconds pauseBetweenPasses{2};
}

// Keeps references, so the state and the clock must outlive the poll.
SyncPoll::SyncPoll(LibraryViewState& state, Clock& clock, QObject* parent)
    : QObject(parent), state_(state), clock_(clock) {}

// Call it once: a second call would begin a second chain beside the first.
void SyncPoll::start() { pass(); }

bool SyncPoll::due(const LibraryViewState& state, const Clock& clock) {
  const NavigationState& navigation = state.navigation();
  const SyncStatusState& sync = state.syncStatus();
  Page::Case page = navigation.page().which();
  // Every condition must hold, and a false one merely postpones the check. nextSync stays in the
  // past meanwhile, so the check runs on the first pass after the window becomes quiet.
  return sync.automaticSync() && page != Page::Case::sync && page != Page::Case::agents && !navigation.working() &&
         !state.itemList().loading() && !state.importing() && !state.removing() && !navigation.panel() &&
         !state.deletion() && clock.now() >= sync.nextSync();
}

void SyncPoll::pass() {
  // The chain goes on only when the check calls its callback, so checkForChanges has to call it on
  // success and on failure. For a check that starts at 0 s and ends at 5 s, passes follow at 7, 9,
  // 11 s and so on; with the next check due at 60 s, the pass at 61 s runs it.
  if (due(state_, clock_)) state_.syncStatus().checkForChanges([this] { pause(); });
  else pause();
}

void SyncPoll::pause() {
  clock_.after(pauseBetweenPasses, this, [this] { pass(); });
}

}  // namespace quillbay::app
