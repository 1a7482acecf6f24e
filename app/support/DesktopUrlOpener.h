#pragma once

#include "app/support/UrlOpener.h"

#include <QObject>
#include <QUrl>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace quillbay::app {

// The real opener: QDesktopServices on the main thread. A call from another thread waits for the main
// thread to open the address, like a blocking queued call, except that close() (at quit) releases every
// waiter with false, so a worker can never hold up the main thread waiting for its workers.
class DesktopUrlOpener : public QObject, public UrlOpener {
public:
  using Opener = std::function<bool(const QUrl&)>;

  // Lives on the main thread. `open` is QDesktopServices::openUrl unless a test gives another.
  explicit DesktopUrlOpener(Opener open = {}, QObject* parent = nullptr);
  ~DesktopUrlOpener() override;

  bool open(const QString& url) override;
  // From now on open() returns false without opening anything; waiting callers return at once.
  void close();

private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;
  };

  Opener open_;
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace quillbay::app
