#pragma once

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>

namespace quillbay::app {

// Wall-clock time and pauses, behind one interface so tests can step time by hand.
class Clock {
public:
  virtual ~Clock() = default;

  // The wall-clock time, in UTC.
  virtual QDateTime now() const = 0;

  // Calls `action` once on `context`'s thread after `delay` has passed on a monotonic clock that keeps
  // counting while the computer sleeps. Nothing is called when `context` is destroyed first.
  virtual void after(std::chrono::milliseconds delay, QObject* context, std::function<void()> action) = 0;
};

}  // namespace quillbay::app
