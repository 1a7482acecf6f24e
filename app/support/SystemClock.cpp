#include "app/support/SystemClock.h"

#include <QSocketNotifier>
#include <QTimer>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

namespace quillbay::app {

namespace {

// One pause: owns its timer descriptor and deletes itself after firing. Parented to the context, so
// it goes away unfired with it.
class BootTimer : public QObject {
public:
  BootTimer(int descriptor, QObject* context, std::function<void()> action)
      : QObject(context),
        descriptor_(descriptor),
        action_(std::move(action)),
        notifier_(descriptor, QSocketNotifier::Read, this) {
    connect(&notifier_, &QSocketNotifier::activated, this, &BootTimer::fire);
  }
  ~BootTimer() override {
    notifier_.setEnabled(false);
    ::close(descriptor_);
  }

private:
  void fire() {
    std::uint64_t expirations = 0;
    if (::read(descriptor_, &expirations, sizeof expirations) != sizeof expirations) return;  // spurious wake-up
    notifier_.setEnabled(false);
    std::function<void()> action = std::move(action_);
    deleteLater();
    action();
  }

  int descriptor_;
  std::function<void()> action_;
  QSocketNotifier notifier_;
};

}  // namespace

SystemClock::SystemClock(std::function<quillbay::WallClock::time_point()> wall) : wall_(std::move(wall)) {}

QDateTime SystemClock::now() const {
  const auto at = std::chrono::time_point_cast<std::chrono::milliseconds>(wall_());
  return QDateTime::fromMSecsSinceEpoch(at.time_since_epoch().count(), Qt::UTC);
}

void SystemClock::after(std::chrono::milliseconds delay, QObject* context, std::function<void()> action) {
  int descriptor = ::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (descriptor < 0) {
    // No timer descriptor left: a Qt timer still pauses, only not through a suspend.
    QTimer::singleShot(delay, Qt::PreciseTimer, context, std::move(action));
    return;
  }
  // A zero it_value would disarm the timer: one nanosecond stands for "at once".
  auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(delay).count();
  if (nanoseconds <= 0) nanoseconds = 1;
  itimerspec expiry{};
  expiry.it_value.tv_sec = static_cast<time_t>(nanoseconds / 1'000'000'000);
  expiry.it_value.tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000);
  ::timerfd_settime(descriptor, 0, &expiry, nullptr);
  new BootTimer(descriptor, context, std::move(action));
}

}  // namespace quillbay::app
