#pragma once

#include "support/TaskRunner.h"

#include <deque>
#include <utility>

// Holds every task until the test runs it, on the calling thread, with its delivery right after.
class QueuedTaskRunner : public TaskRunner {
public:
  int queued() const { return int(queue_.size()); }
  void runAll() {
    while (!queue_.empty()) {
      auto [work, deliver] = std::move(queue_.front());
      queue_.pop_front();
      work();
      deliver();
    }
  }

protected:
  void schedule(std::function<void()> work, std::function<void()> deliver) override {
    queue_.emplace_back(std::move(work), std::move(deliver));
  }

private:
  std::deque<std::pair<std::function<void()>, std::function<void()>>> queue_;
};
