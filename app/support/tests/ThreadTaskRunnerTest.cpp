/*
 * Exercises ThreadTaskRunner with real worker threads. Work runs off the test's thread, while
 * results and errors arrive on it, so each test that expects a delivery serves the event loop
 * through waitFor. Locals are captured by reference and must outlive the tasks that use them.
 */
#include "app/support/ThreadTaskRunner.h"

#include "core/support/Failure.h"

#include "app/testsupport/WaitFor.h"

#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <semaphore>
#include <system_error>

namespace quillbay::app {

namespace {

TEST(ThreadTaskRunner, RunsOffTheMainThreadAndDeliversOnIt) {
  ThreadTaskRunner runner;
  QObject owner;
  QThread* main = QThread::currentThread();
  QThread* worker = nullptr;
  QThread* delivered = nullptr;
  int value = 0;
  runner.run(
      &owner,
      [&](std::stop_token) {
        worker = QThread::currentThread();
        return 42;
      },
      [&](int result) {
        delivered = QThread::currentThread();
        value = result;
      },
      [](const QString&) { ADD_FAILURE(); });
  // Waits on value because the delivery sets it last, so delivered is already filled in.
  ASSERT_TRUE(waitFor([&] { return value == 42; }, 5000));
  EXPECT_NE(worker, main);
  EXPECT_EQ(delivered, main);
}

TEST(ThreadTaskRunner, HandsOverTheErrorsDescription) {
  ThreadTaskRunner runner;
  QObject owner;
  QStringList errors;
  auto failed = [&](const QString& error) { errors << error; };
  runner.run(
      &owner, [](std::stop_token) { throw quillbay::Failure("Biblioteca ocupada."); }, [] { ADD_FAILURE(); }, failed);
  runner.run(
      &owner, [](std::stop_token) -> int { throw std::system_error(ENOENT, std::generic_category(), "/x"); },
      [](int) { ADD_FAILURE(); }, failed);
  // An int is no std::exception and has no what(), so the general sentence is expected.
  runner.run(
      &owner, [](std::stop_token) -> int { throw 7; }, [](int) { ADD_FAILURE(); }, failed);
  // The three tasks may finish in any order, hence contains below rather than a comparison of
  // lists.
  ASSERT_TRUE(waitFor([&] { return errors.size() == 3; }, 5000));
  EXPECT_TRUE(errors.contains("Biblioteca ocupada."));
  EXPECT_TRUE(errors.contains("/x: No such file or directory"));
  EXPECT_TRUE(errors.contains("Erro inesperado."));
}

TEST(ThreadTaskRunner, DropsTheResultOfACancelledTaskOrOfAnOwnerThatIsGone) {
  ThreadTaskRunner runner;
  QObject owner;
  auto gone = std::make_unique<QObject>();
  // Holds the first task inside its work until cancel() has been called; otherwise it could finish
  // early and see no stop request.
  std::binary_semaphore release(0);
  std::atomic<int> finished = 0;
  std::atomic<bool> sawStop = false;
  int delivered = 0;

  TaskHandle cancelled = runner.run(
      &owner,
      [&](std::stop_token stop) {
        release.acquire();
        sawStop = stop.stop_requested();
        ++finished;
      },
      [&] { ++delivered; }, [&](const QString&) { ++delivered; });
  runner.run(
      gone.get(), [&](std::stop_token) { ++finished; }, [&] { ++delivered; }, [&](const QString&) { ++delivered; });
  cancelled.cancel();
  gone.reset();
  release.release();

  ASSERT_TRUE(waitFor([&] { return finished.load() == 2; }, 5000));
  // The count rises inside the work, before a delivery could arrive, so the loop is served a
  // little longer to let a wrong one land.
  serveEvents(50);
  EXPECT_EQ(delivered, 0);
  EXPECT_TRUE(sawStop);
  EXPECT_TRUE(cancelled.cancelled());
}

TEST(ThreadTaskRunner, DestroyingTheRunnerWaitsForWorkAlreadyStarted) {
  // Declared outside the inner scope because the worker still writes it while the runner is being
  // destroyed.
  std::atomic<bool> done = false;
  QObject owner;
  {
    ThreadTaskRunner runner;
    runner.run(
        &owner,
        [&](std::stop_token) {
          // Keeps the work busy past the end of the scope, so done is true afterwards only if the
          // destructor waited.
          QThread::msleep(100);
          done = true;
        },
        [] {}, [](const QString&) {});
  }
  EXPECT_TRUE(done);
}

}  // namespace

}  // namespace quillbay::app
