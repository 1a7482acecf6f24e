#include "activity/ActivityState.h"

#include "activity/Background.h"

#include <chrono>

using namespace quillbay;

ActivityState::ActivityState(Library library, Agent agent, QObject* parent)
    : QObject(parent), library_(std::move(library)), agent_(agent) {}

ActivityState::Body ActivityState::body() const {
  if (problem_) return Body::problem;
  if (!calls_.empty()) return Body::calls;
  if (busy_) return Body::loading;
  return Body::empty;
}

double ActivityState::average() const {
  double sum = 0;
  for (const GatewayCall& call : calls_) sum += call.durationMs;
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
         QString::fromUtf8(title(agent_)) + QStringLiteral(" após aplicar alterações.");
}

void ActivityState::start() { load(); }

void ActivityState::refresh() {
  ++revision_;
  load();
}

void ActivityState::load() {
  busy_ = true;
  problem_.reset();
  emit changed();
  int revision = revision_;
  runInBackground(
      this,
      [library = library_, agent = agent_] { return library.recentCalls(agent, std::chrono::system_clock::now()); },
      [this, revision](Outcome<std::vector<GatewayCall>> outcome) {
        if (revision != revision_) return;  // a newer load took over
        if (outcome.value) calls_ = std::move(*outcome.value);
        else problem_ = outcome.error;  // the old calls stay, hidden behind the notice
        busy_ = false;
        emit changed();
      });
}
