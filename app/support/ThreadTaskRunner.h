#pragma once

#include "app/support/TaskRunner.h"

#include <QObject>
#include <QThreadPool>

namespace quillbay::app {

// The real task runner: its own thread pool, with results posted back to this object on the main thread.
// Destroying it waits for the work already started: a core call is never cut off while it holds the
// library lock.
class ThreadTaskRunner : public QObject, public TaskRunner {
public:
  explicit ThreadTaskRunner(QObject* parent = nullptr);
  ~ThreadTaskRunner() override;

protected:
  void schedule(std::function<void()> work, std::function<void()> deliver) override;

private:
  QThreadPool pool_;
};

}  // namespace quillbay::app
