#pragma once

// Stand-ins for the window's outside world, so tests step time, tasks and dialogs by hand.
#include "app/support/BundledGateway.h"
#include "app/support/Clock.h"
#include "app/support/FileManager.h"
#include "app/support/FilePicker.h"
#include "app/support/TaskRunner.h"
#include "app/support/UrlOpener.h"
#include "core/support/Failure.h"

#include <QPointer>
#include <QStringList>

#include <deque>
#include <filesystem>
#include <optional>
#include <vector>

namespace quillbay::app {

// Wall clock and monotonic pauses that move only when told to, together.
class FakeClock : public Clock {
public:
  QDateTime current = QDateTime(QDate(2026, 12, 19), QTime(14, 5), Qt::UTC);

  QDateTime now() const override { return current; }

  void after(std::chrono::milliseconds delay, QObject* context, std::function<void()> action) override {
    pauses_.push_back(Pause{elapsed_ + delay.count(), QPointer<QObject>(context), std::move(action)});
  }

  // Moves time forward by `step`, running each pause that falls due at its own moment, in order.
  void advance(std::chrono::milliseconds step) {
    const qint64 end = elapsed_ + step.count();
    for (;;) {
      auto next = pauses_.end();
      for (auto it = pauses_.begin(); it != pauses_.end(); ++it)
        if (it->due <= end && (next == pauses_.end() || it->due < next->due)) next = it;
      if (next == pauses_.end()) break;
      Pause pause = std::move(*next);
      pauses_.erase(next);
      moveTo(std::max(pause.due, elapsed_));
      if (pause.context) pause.action();
    }
    moveTo(end);
  }

  // Pauses waiting whose context still exists.
  int waiting() const {
    int count = 0;
    for (const Pause& pause : pauses_) count += pause.context ? 1 : 0;
    return count;
  }

private:
  struct Pause {
    qint64 due;
    QPointer<QObject> context;
    std::function<void()> action;
  };

  void moveTo(qint64 moment) {
    current = current.addMSecs(moment - elapsed_);
    elapsed_ = moment;
  }

  qint64 elapsed_ = 0;
  std::vector<Pause> pauses_;
};

// Keeps every task until the test runs it: the work on the calling thread, then the delivery.
class ManualTaskRunner : public TaskRunner {
public:
  int started = 0;
  std::function<void()> whenScheduled;  // what a worker does the moment its task starts

  int queued() const { return static_cast<int>(queue_.size()); }

  bool runNext() {
    return runNext([] {});
  }

  // The next task's work, then `meanwhile` (what happens on the main thread before the result
  // lands), then its delivery.
  bool runNext(const std::function<void()>& meanwhile) {
    if (queue_.empty()) return false;
    auto [work, deliver] = std::move(queue_.front());
    queue_.pop_front();
    work();
    meanwhile();
    deliver();
    return true;
  }

  // Runs tasks, including those the deliveries start, until none is left.
  void runAll() {
    while (runNext()) {
    }
  }

protected:
  void schedule(std::function<void()> work, std::function<void()> deliver) override {
    ++started;
    if (whenScheduled) whenScheduled();
    queue_.emplace_back(std::move(work), std::move(deliver));
  }

private:
  std::deque<std::pair<std::function<void()>, std::function<void()>>> queue_;
};

class FakePicker : public FilePicker {
public:
  std::deque<QString> answers;  // an empty answer dismisses the panel; so does running out of answers
  std::vector<FilePickerRequest> requests;

  std::optional<QString> choose(const FilePickerRequest& request) override {
    requests.push_back(request);
    if (answers.empty()) return std::nullopt;
    QString answer = answers.front();
    answers.pop_front();
    if (answer.isEmpty()) return std::nullopt;
    return answer;
  }
};

class RecordingFileManager : public FileManager {
public:
  std::vector<std::filesystem::path> revealed;
  std::vector<std::filesystem::path> opened;

  void reveal(const std::filesystem::path& file) override { revealed.push_back(file); }
  void openFolder(const std::filesystem::path& folder) override { opened.push_back(folder); }
};

// A browser that only notes each address it was asked to open.
class RecordingUrlOpener : public UrlOpener {
public:
  QStringList opened;

  bool open(const QString& url) override {
    opened << url;
    return true;
  }
};

class FakeGatewayTool : public BundledGateway {
public:
  std::optional<quillbay::ManagedGateway> shipped;
  std::optional<std::string> failure;  // prepare throws this sentence
  mutable int prepared = 0;

  std::optional<quillbay::ManagedGateway> bundled() const override { return shipped; }
  void prepare(const quillbay::ManagedGateway&, std::stop_token) const override {
    ++prepared;
    if (failure) throw quillbay::Failure(*failure);
  }
};

}  // namespace quillbay::app
