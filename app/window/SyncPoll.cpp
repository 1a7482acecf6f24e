#include "window/SyncPoll.h"

#include "support/Clock.h"
#include "window/LibraryViewState.h"

namespace {
constexpr std::chrono::seconds pauseBetweenPasses{2};
}

SyncPoll::SyncPoll(LibraryViewState& state, Clock& clock, QObject* parent)
    : QObject(parent), state_(state), clock_(clock) {}

void SyncPoll::start() { pass(); }

bool SyncPoll::due(const LibraryViewState& state, const Clock& clock) {
  Page::Case page = state.page().which();
  return state.automaticSync() && page != Page::Case::sync && page != Page::Case::agents && !state.working() &&
         !state.loading() && !state.importing() && !state.removing() && !state.panel() && !state.deletion() &&
         clock.now() >= state.nextSync();
}

void SyncPoll::pass() {
  if (due(state_, clock_)) state_.checkForChanges([this] { pause(); });
  else pause();
}

void SyncPoll::pause() { clock_.after(pauseBetweenPasses, this, [this] { pass(); }); }
