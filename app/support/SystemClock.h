#pragma once

#include "app/support/Clock.h"
#include "core/support/Host.h"

#include <functional>

namespace quillbay::app {

// The real clock: the wall clock of the core's host (the one the library reads), and pauses on
// CLOCK_BOOTTIME (a timerfd watched by the event loop), which, unlike Qt's timers, keeps counting
// through a suspend.
class SystemClock : public Clock {
public:
  explicit SystemClock(std::function<quillbay::WallClock::time_point()> wall = quillbay::Host{}.now);

  QDateTime now() const override;
  void after(std::chrono::milliseconds delay, QObject* context, std::function<void()> action) override;

private:
  std::function<quillbay::WallClock::time_point()> wall_;
};

}  // namespace quillbay::app
