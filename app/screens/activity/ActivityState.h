#pragma once

// What the gateway activity view shows for one agent: the last calls read from the gateway's log
// and the figures drawn from them. No widgets; the view draws it.
#include "core/agents/GatewayCall.h"
#include "core/library/Library.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace quillbay::app {

class TaskRunner;

class ActivityState : public QObject {
  Q_OBJECT
public:
  // What the body shows, the first case that applies.
  enum class Body { problem, calls, loading, empty };

  ActivityState(quillbay::Library library, quillbay::Agent agent, TaskRunner& tasks, QObject* parent = nullptr);

  quillbay::Agent agent() const { return agent_; }
  const std::vector<quillbay::GatewayCall>& calls() const { return calls_; }
  // Each call's time as the list writes it, in the user's zone; made with the calls off the main
  // thread, since the zone's data comes from disk.
  const std::vector<QString>& times() const { return times_; }
  int revision() const { return revision_; }
  bool busy() const { return busy_; }
  const std::optional<QString>& problem() const { return problem_; }

  Body body() const;
  int count() const { return static_cast<int>(calls_.size()); }
  double average() const;  // mean duration in milliseconds, 0 without calls
  int cached() const;
  int failed() const;
  // The empty-state description, naming the agent.
  QString emptyDescription() const;

  // The first load, when the view is shown.
  void start();
  // "Atualizar": a new revision, whose load replaces any older one.
  void refresh();

signals:
  void changed();

private:
  void load();

  quillbay::Library library_;
  quillbay::Agent agent_;
  TaskRunner& tasks_;
  std::vector<quillbay::GatewayCall> calls_;
  std::vector<QString> times_;
  int revision_ = 0;
  bool busy_ = true;  // the first load starts at once
  std::optional<QString> problem_;
};

}  // namespace quillbay::app
