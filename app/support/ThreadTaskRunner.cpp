#include "app/support/ThreadTaskRunner.h"

namespace quillbay::app {

ThreadTaskRunner::ThreadTaskRunner(QObject* parent) : QObject(parent) {
  // Idle threads stay a while so a burst of small calls reuses them.
  pool_.setExpiryTimeout(60'000);
}

ThreadTaskRunner::~ThreadTaskRunner() { pool_.waitForDone(); }

void ThreadTaskRunner::schedule(std::function<void()> work, std::function<void()> deliver) {
  pool_.start([this, work = std::move(work), deliver = std::move(deliver)]() mutable {
    work();
    // Posted to this runner, which outlives every task it started; the owner is checked on arrival.
    QMetaObject::invokeMethod(this, std::move(deliver), Qt::QueuedConnection);
  });
}

}  // namespace quillbay::app
