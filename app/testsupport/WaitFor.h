#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace quillbay::app {

// Serves the event loop until `condition` holds or `milliseconds` pass; whether it held. For tests.
template <typename Condition>
bool waitFor(Condition condition, int milliseconds = 5000) {
  QDeadlineTimer deadline(milliseconds);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

// Serves the event loop for `milliseconds`.
inline void serveEvents(int milliseconds) {
  QDeadlineTimer deadline(milliseconds);
  while (!deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
}

}  // namespace quillbay::app
