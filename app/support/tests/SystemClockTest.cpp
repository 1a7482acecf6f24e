/*
 * Runs SystemClock against real time and a live event loop. Pauses are queued first and fire only
 * while waitFor or serveEvents turns the loop. The now() tests compare it with the system clock
 * and with a fixed host clock.
 */
#include "app/support/SystemClock.h"

#include "app/testsupport/WaitFor.h"
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>

namespace quillbay::app {

namespace {

TEST(SystemClock, PausesFireOnceInOrderAndNeverAfterTheirContextIsGone) {
  SystemClock clock;
  QObject context;
  auto doomed = std::make_unique<QObject>();
  QStringList fired;
  QElapsedTimer elapsed;
  elapsed.start();
  clock.after(std::chrono::milliseconds(120), &context, [&] { fired << "late"; });
  clock.after(std::chrono::milliseconds(0), &context, [&] { fired << "at once"; });
  clock.after(std::chrono::milliseconds(30), doomed.get(), [&] { fired << "doomed"; });
  // Gone before the loop first runs; had its 30 ms pause fired, it would take the second place in
  // the list ahead of "late".
  doomed.reset();

  ASSERT_TRUE(waitFor([&] { return fired.size() == 2; }, 5000));
  EXPECT_EQ(fired, (QStringList{"at once", "late"}));
  EXPECT_GE(elapsed.elapsed(), 115);
  serveEvents(50);
  EXPECT_EQ(fired.size(), 2);  // once each
}

TEST(SystemClock, NowIsTheWallClockInUtc) {
  SystemClock clock;
  QDateTime now = clock.now();
  EXPECT_EQ(now.timeSpec(), Qt::UTC);
  EXPECT_LE(std::abs(now.msecsTo(QDateTime::currentDateTimeUtc())), 1000);
}

TEST(SystemClock, NowIsTheHostsClock) {
  // The trailing 250 ms would expose a conversion that keeps only whole seconds.
  const quillbay::WallClock::time_point stopped{std::chrono::milliseconds(1'767'268'800'250)};
  SystemClock clock(quillbay::Host::with({}, stopped).now);
  EXPECT_EQ(clock.now(), QDateTime::fromMSecsSinceEpoch(1'767'268'800'250, Qt::UTC));
  EXPECT_EQ(clock.now().timeSpec(), Qt::UTC);
}

}  // namespace

}  // namespace quillbay::app
