/*
 * Holds the choices behind the usage page and runs the analysis on a worker. A choice of period or
 * agent drops the report, analyze captures the current choices and starts a scan, and its callback
 * stores the result; each change is announced through changed, after which the view reads the
 * state again. The phase is not stored but derived from whether a scan handle and a report are
 * present.
 */
#include "app/screens/usage/UsageState.h"
#include "app/support/Strings.h"

#include <utility>

namespace quillbay::app {

UsageState::UsageState(Library library, std::vector<Item> items, TaskRunner& tasks, UsageScan scan, QObject* parent)
    : QObject(parent),
      library_(std::move(library)),
      items_(std::make_shared<const std::vector<Item>>(std::move(items))),
      tasks_(tasks),
      scanner_(std::move(scan)) {
  if (!scanner_)
    scanner_ = [](const Library& library, int days, std::optional<Agent> agent, std::stop_token stop) {
      return library.usage(days, agent, std::move(stop));
    };
}

UsageState::~UsageState() {
  if (scan_) scan_->cancel();
}

UsageState::Phase UsageState::phase() const {
  // A running scan wins over a report already held, so refreshing shows the progress page.
  if (scan_) return Phase::analysing;
  return report_ ? Phase::report : Phase::introduction;
}

const UsageFigures* UsageState::figures() const {
  if (!report_) return nullptr;
  // Comparing the filter is enough, because wherever the report changes the figures are reset or
  // replaced too. The pointer returned is good only until the next rebuild or discard.
  if (!figures_ || figuresServer_ != server_) {
    figures_.emplace(*report_, server_, *items_);
    figuresServer_ = server_;
  }
  return &*figures_;
}

void UsageState::setDays(int days) {
  if (days == days_) return;
  days_ = days;
  discardReport();
  emit changed();
}

void UsageState::setAgent(std::optional<Agent> agent) {
  if (agent == agent_) return;
  agent_ = agent;
  discardReport();
  emit changed();
}

void UsageState::setServer(std::string server) {
  if (server == server_) return;
  server_ = std::move(server);
  emit changed();
}

// Emits nothing; the callers announce the change once their own fields are set.
void UsageState::discardReport() {
  report_.reset();
  figures_.reset();
  server_.clear();
}

void UsageState::analyze() {
  if (scan_) return;
  // The worker gets copies and a shared constant list, so it reads no member that the main thread
  // may change meanwhile.
  Library library = library_;
  const int days = days_;
  const std::optional<Agent> agent = agent_;
  UsageScan scanner = scanner_;
  std::shared_ptr<const std::vector<Item>> items = items_;
  struct Scanned {
    UsageReport report;
    UsageFigures figures;  // without a filter, as a new report is first shown
  };
  scan_ = tasks_.run(
      this,
      [library, days, agent, scanner, items](std::stop_token stop) {
        UsageReport report = scanner(library, days, agent, std::move(stop));
        UsageFigures figures(report, "", *items);
        return Scanned{std::move(report), std::move(figures)};
      },
      [this](Scanned scanned) {
        report_ = std::move(scanned.report);
        figures_.emplace(std::move(scanned.figures));
        // Matches the filter cleared below, so figures() hands out the ready figures instead of
        // computing them again on the main thread.
        figuresServer_.clear();
        ++serial_;
        server_.clear();
        // Cleared before the signal, since phase() would otherwise still say analysing to its
        // listeners.
        scan_.reset();
        emit changed();
      },
      // The scan reports what stopped it as a partial report; should it throw all the same, the page
      // goes back to what it showed rather than reading sessions forever.
      [this](const QString&) {
        scan_.reset();
        emit changed();
      });
  emit changed();
}

void UsageState::disappear() {
  if (!scan_) return;
  // Dropping the handle at once returns the phase to the earlier report or the introduction,
  // without waiting for the worker to stop.
  scan_->cancel();
  scan_.reset();
  emit changed();
}

QString UsageState::periodLabel(int days) { return QStringLiteral("%1 dias").arg(days); }

QString UsageState::agentLabel(std::optional<Agent> agent) {
  if (!agent) return QStringLiteral("Todos os agentes");
  return qt(title(*agent));
}

QString UsageState::actionText() const {
  return report_ ? QStringLiteral("Atualizar") : QStringLiteral("Analisar uso");
}

QString UsageState::actionSymbol() const {
  return report_ ? QStringLiteral("arrow.clockwise") : QStringLiteral("play.fill");
}

}  // namespace quillbay::app
