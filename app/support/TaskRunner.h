#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <type_traits>

namespace quillbay::app {

// The handle of one task started by a TaskRunner. Cancelling drops its result and asks the work to stop
// through its stop token; work already running is not interrupted otherwise.
class TaskHandle {
public:
  void cancel() { stop_.request_stop(); }
  bool cancelled() const { return stop_.stop_requested(); }
  std::stop_token token() const { return stop_.get_token(); }

private:
  std::stop_source stop_;
};

// Runs core calls off the main thread and hands their results back on the main thread. A result is
// dropped when its task was cancelled or its owner was destroyed before it arrived.
class TaskRunner {
public:
  virtual ~TaskRunner() = default;

  // Runs `work(stop)` off the main thread, then `success(result)` or `failed(description)` on the main
  // thread. The description is the exception's what(): a Failure's sentence, unchanged.
  template <typename Work, typename Success, typename Failed>
  TaskHandle run(QObject* owner, Work work, Success success, Failed failed);

protected:
  // Runs `work` off the main thread and, after it, `deliver` on the main thread. Neither may be dropped
  // unless the runner itself is going away.
  virtual void schedule(std::function<void()> work, std::function<void()> deliver) = 0;
};

namespace task_detail {

QString describe(std::exception_ptr error);

template <typename Result>
struct Outcome {
  std::optional<Result> value;
  QString error;
};

template <>
struct Outcome<void> {
  bool done = false;
  QString error;
};

}  // namespace task_detail

template <typename Work, typename Success, typename Failed>
TaskHandle TaskRunner::run(QObject* owner, Work work, Success success, Failed failed) {
  using Result = std::invoke_result_t<Work&, std::stop_token>;
  TaskHandle handle;
  auto outcome = std::make_shared<task_detail::Outcome<Result>>();
  std::stop_token stop = handle.token();
  QPointer<QObject> guard(owner);
  schedule(
      [outcome, stop, work = std::move(work)]() mutable {
        try {
          if constexpr (std::is_void_v<Result>) {
            work(stop);
            outcome->done = true;
          } else {
            outcome->value.emplace(work(stop));
          }
        } catch (...) {
          outcome->error = task_detail::describe(std::current_exception());
        }
      },
      [outcome, stop, guard, success = std::move(success), failed = std::move(failed)]() mutable {
        if (!guard || stop.stop_requested()) return;
        if constexpr (std::is_void_v<Result>) {
          if (outcome->done) return success();
        } else {
          if (outcome->value) return success(std::move(*outcome->value));
        }
        failed(outcome->error);
      });
  return handle;
}

}  // namespace quillbay::app
