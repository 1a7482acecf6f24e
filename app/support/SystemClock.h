#pragma once

#include "support/Clock.h"

// The real clock: the system's wall clock, and pauses on CLOCK_BOOTTIME (a timerfd watched by the
// event loop), which, unlike Qt's timers, keeps counting through a suspend.
class SystemClock : public Clock {
public:
  QDateTime now() const override;
  void after(std::chrono::milliseconds delay, QObject* context, std::function<void()> action) override;
};
