/*
 * Reads an agent's recent gateway calls through the task runner and derives the figures from them.
 * Each load emits changed twice, once as it begins and once with its calls or its problem, unless
 * a refresh has overtaken it. The revision number ties a result to the load that asked for it.
 */
#include "app/screens/activity/ActivityState.h"

#include "app/screens/activity/CallFormat.h"
#include "app/support/Strings.h"
#include "app/support/TaskRunner.h"

#include <chrono>

namespace quillbay::app {

ActivityState::ActivityState(Library library, Agent agent, TaskRunner& tasks, QObject* parent)
    : QObject(parent), library_(std::move(library)), agent_(agent), tasks_(tasks) {}

// The order is the rule: a problem hides calls kept from before, and calls come before busy, so a
// refresh leaves the old list on screen.
ActivityState::Body ActivityState::body() const {
  if (problem_) return Body::problem;
  if (!calls_.empty()) return Body::calls;
  if (busy_) return Body::loading;
  return Body::empty;
}

double ActivityState::average() const {
  double sum = 0;
  for (const GatewayCall& call : calls_) sum += call.durationMs;
  // The divisor is at least 1, so no calls gives 0 / 1 = 0 and not NaN.
  return sum / static_cast<double>(std::max<std::size_t>(calls_.size(), 1));
}

int ActivityState::cached() const {
  int n = 0;
  for (const GatewayCall& call : calls_) n += call.cached ? 1 : 0;
  return n;
}

int ActivityState::failed() const {
  int n = 0;
  for (const GatewayCall& call : calls_) n += call.ok ? 0 : 1;
  return n;
}

QString ActivityState::emptyDescription() const {
  return QStringLiteral("Apenas chamadas pelo gateway aparecem aqui. Em Acesso, confira se o gateway está ativo e "
                        "reinicie ") +
         qt(title(agent_)) + QStringLiteral(" após aplicar alterações.");
}

void ActivityState::start() { load(); }

void ActivityState::refresh() {
  // Raised before load() captures it, so results of earlier loads no longer match.
  ++revision_;
  load();
}

void ActivityState::load() {
  busy_ = true;
  problem_.reset();
  emit changed();
  int revision = revision_;
  struct Loaded {
    std::vector<GatewayCall> calls;
    std::vector<QString> times;
  };
  tasks_.run(
      this,
      [library = library_, agent = agent_](std::stop_token) {
        Loaded loaded{library.recentCalls(agent, library.host().now()), {}};
        // One text per call in the same order, so both lists share an index.
        for (const GatewayCall& call : loaded.calls) loaded.times.push_back(callTimeText(call.at));
        return loaded;
      },
      [this, revision](Loaded loaded) {
        if (revision != revision_) return;  // a newer load took over
        calls_ = std::move(loaded.calls);
        times_ = std::move(loaded.times);
        busy_ = false;
        emit changed();
      },
      [this, revision](const QString& problem) {
        // A late failure must not hide what a newer load brings.
        if (revision != revision_) return;
        problem_ = problem;  // the old calls stay, hidden behind the notice
        busy_ = false;
        emit changed();
      });
}

}  // namespace quillbay::app
