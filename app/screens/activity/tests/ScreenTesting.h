#pragma once

// Shared by the agent screens' tests: waiting on the event loop for background work.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include "support/FilePicker.h"
#include "support/GatewayTool.h"
#include "support/ThreadTaskRunner.h"

#include <deque>
#include <functional>

// Runs the event loop until `done` holds or ten seconds pass; returns whether it held.
inline bool waitUntil(const std::function<bool()>& done, int milliseconds = 10000) {
  QDeadlineTimer deadline(milliseconds);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

// Answers the open panel from a list; running out of answers dismisses it.
class StubPicker : public FilePicker {
public:
  std::deque<QString> answers;
  std::vector<FilePickerRequest> requests;

  std::optional<QString> choose(const FilePickerRequest& request) override {
    requests.push_back(request);
    if (answers.empty()) return std::nullopt;
    QString answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// A shipped gateway tool that lives where a test put it; preparing runs it for real, so the exit
// status is mapped by the core.
class StubGatewayTool : public GatewayTool {
public:
  std::optional<quillbay::ManagedGateway> shipped;
  mutable int prepared = 0;

  std::optional<quillbay::ManagedGateway> bundled() const override { return shipped; }
  void prepare(const quillbay::ManagedGateway& gateway) const override {
    ++prepared;
    gateway.prepare();
  }
};
