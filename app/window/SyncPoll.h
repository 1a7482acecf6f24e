#pragma once

#include <QObject>

namespace quillbay::app {

class Clock;
class LibraryViewState;

// The background synchronisation: a pass 2 seconds after the previous one ended, each pass running one
// check when automatic synchronisation is on, the window is quiet and the next-check time has come. The
// passes are chained single pauses, so a pass never overlaps a check.
class SyncPoll : public QObject {
public:
  SyncPoll(LibraryViewState& state, Clock& clock, QObject* parent = nullptr);

  // The first pass, at once.
  void start();

  // Whether a pass now would run a check.
  static bool due(const LibraryViewState& state, const Clock& clock);

private:
  void pass();
  void pause();

  LibraryViewState& state_;
  Clock& clock_;
};

}  // namespace quillbay::app
