#pragma once

#include "app/support/TaskRunner.h"
#include "core/agents/Agent.h"
#include "core/library/Library.h"
#include "core/store/Item.h"
#include "core/usage/UsageFigures.h"
#include "core/usage/UsageReport.h"

#include <QObject>
#include <QString>

#include <array>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quillbay::app {

// How the page reads the agents' session logs: Library.usage, replaced in tests.
using UsageScan = std::function<quillbay::UsageReport(const quillbay::Library&, int days,
                                                      std::optional<quillbay::Agent>, std::stop_token)>;

// The usage page without widgets: the period and agent chosen, the server filter, the last report and
// the analysis in progress. Main thread only. The report lives only here; nothing is written.
class UsageState : public QObject {
  Q_OBJECT
public:
  enum class Phase { introduction, analysing, report };

  UsageState(quillbay::Library library, std::vector<quillbay::Item> items, TaskRunner& tasks, UsageScan scan = {},
             QObject* parent = nullptr);
  ~UsageState() override;

  int days() const { return days_; }
  std::optional<quillbay::Agent> agent() const { return agent_; }
  const std::string& server() const { return server_; }
  const std::optional<quillbay::UsageReport>& report() const { return report_; }
  bool scanning() const { return scan_.has_value(); }
  Phase phase() const;
  const std::vector<quillbay::Item>& items() const { return *items_; }
  // Counts the reports received, so a view redraws only for a new one.
  quint64 reportSerial() const { return serial_; }

  // The figures of the report held, with the server filter; none without a report. Those of a new
  // report without a filter are computed off the main thread with the scan; others on first use.
  const quillbay::UsageFigures* figures() const;

  // A new period or agent discards the report and the filter; the same value changes nothing.
  void setDays(int days);
  void setAgent(std::optional<quillbay::Agent> agent);
  void setServer(std::string server);
  // Starts the scan off the main thread with the period and agent chosen now; ignored while one runs.
  // Its report replaces the one held and clears the filter, unless the scan was cancelled first.
  void analyze();
  // The page went away: a running scan is cancelled and its report will be dropped.
  void disappear();

  static constexpr std::array<int, 2> periods{7, 30};
  static QString periodLabel(int days);
  static QString agentLabel(std::optional<quillbay::Agent> agent);
  QString actionText() const;
  QString actionSymbol() const;

signals:
  void changed();

private:
  void discardReport();

  quillbay::Library library_;
  std::shared_ptr<const std::vector<quillbay::Item>> items_;  // shared with the scan's thread
  TaskRunner& tasks_;
  UsageScan scanner_;
  int days_ = 7;
  std::optional<quillbay::Agent> agent_;
  std::string server_;
  std::optional<quillbay::UsageReport> report_;
  std::optional<TaskHandle> scan_;
  quint64 serial_ = 0;
  mutable std::optional<quillbay::UsageFigures> figures_;  // of report_ with figuresServer_
  mutable std::string figuresServer_;
};

}  // namespace quillbay::app
