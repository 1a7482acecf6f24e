/*
 * Filters an address by scheme and opens it on the thread this object lives on, whichever thread
 * asks. A call from that thread runs the opener directly; a call from another posts a queued call
 * and sleeps until it reports a result or close() sets the flag. Flag, result and wait share one
 * mutex, kept by shared_ptr so a released waiter does not depend on this object's lifetime.
 */
#include "app/support/DesktopUrlOpener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QThread>

namespace quillbay::app {

DesktopUrlOpener::DesktopUrlOpener(Opener open, QObject* parent)
    : QObject(parent), open_(open ? std::move(open) : Opener(&QDesktopServices::openUrl)) {
  if (QCoreApplication* application = QCoreApplication::instance())
    connect(application, &QCoreApplication::aboutToQuit, this, &DesktopUrlOpener::close);
}

DesktopUrlOpener::~DesktopUrlOpener() { close(); }

void DesktopUrlOpener::close() {
  std::lock_guard lock(shared_->mutex);
  shared_->closed = true;
  shared_->changed.notify_all();
}

bool DesktopUrlOpener::open(const QString& url) {
  // The address as given: a strict parse keeps its encoding instead of normalising it.
  QUrl address = QUrl::fromEncoded(url.toUtf8(), QUrl::StrictMode);
  // Only the browser's own schemes: a file, or another program's handler, is never opened from a link.
  if (!address.isValid() || (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")))
    return false;
  // Waiting for a queued call here would block forever, as this is the thread that has to run it.
  if (QThread::currentThread() == thread()) {
    {
      // Released before open_ runs, so an opener that calls close() does not lock the mutex twice.
      std::lock_guard lock(shared_->mutex);
      if (shared_->closed) return false;
    }
    return open_(address);
  }

  struct Call {
    bool done = false;
    bool opened = false;
  };
  // On the heap because a caller released by close() returns while the queued call may still hold
  // it.
  auto call = std::make_shared<Call>();
  std::shared_ptr<Shared> shared = shared_;
  {
    std::lock_guard lock(shared->mutex);
    if (shared->closed) return false;
  }
  QMetaObject::invokeMethod(
      this,
      [this, address, call, shared] {
        bool opened = false;
        {
          std::lock_guard lock(shared->mutex);
          // The caller has already been released with false, so opening now would contradict its
          // answer.
          if (shared->closed) return;
        }
        opened = open_(address);
        std::lock_guard lock(shared->mutex);
        call->opened = opened;
        call->done = true;
        shared->changed.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(shared->mutex);
  // One condition variable serves every waiter, so each wakes on any notify and checks its own
  // `done`. The predicate also covers a call that finished before the wait began.
  shared->changed.wait(lock, [&] { return call->done || shared->closed; });
  // A call that completed keeps its real answer even if close() came just after it.
  return call->done && call->opened;
}

}  // namespace quillbay::app
