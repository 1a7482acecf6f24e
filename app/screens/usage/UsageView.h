#pragma once

#include "app/screens/usage/UsageState.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace quillbay::app {

namespace kit {
class ChoiceBar;
}  // namespace kit
class DailyChart;
class MetricCard;
namespace kit {
class Notice;
}  // namespace kit

// The "Uso" page: the period and agent choosers, the analysis of the agents' session logs off the main
// thread, and the report's figures with a server filter. Leaving the page (hiding or destroying it)
// cancels a running analysis; its late report is dropped.
class UsageView : public QWidget {
  Q_OBJECT
public:
  UsageView(quillbay::Library library, std::vector<quillbay::Item> items, TaskRunner& tasks, UsageScan scan = {},
            QWidget* parent = nullptr);
  ~UsageView() override;

  UsageState& state() { return *state_; }

  // The parts tests look at.
  QWidget* controls() const { return controls_; }
  kit::ChoiceBar* periodChooser() const { return period_; }
  QPushButton* agentMenu() const { return agentButton_; }
  QMenu* agentChoices() const { return agentChoices_; }
  QPushButton* actionButton() const { return action_; }
  // The introduction card, the progress text or the results: whichever the state shows.
  QWidget* shownState() const;
  QWidget* introduction() const { return introduction_; }
  QWidget* progress() const { return progress_; }
  QWidget* results() const { return results_; }
  QLabel* filesCaption() const { return filesCaption_; }
  QComboBox* serverPicker() const { return serverPicker_; }
  kit::Notice* partialNotice() const { return partial_; }
  QWidget* emptyState() const { return empty_; }
  QScrollArea* figuresArea() const { return scroll_; }
  const std::vector<MetricCard*>& metricCards() const { return metrics_; }
  DailyChart* dailyChart() const { return chart_; }
  QLabel* resultsCaption() const { return resultsCaption_; }
  // The rankings, captions, unused items and recent rows below the chart, rebuilt for every drawing
  // one turn of the event loop after the rest.
  QWidget* details() const { return details_; }

  // The server shown by "Exibir" for a filter value: the empty filter reads as all of them.
  static QString allServers();

protected:
  void hideEvent(QHideEvent* event) override;

private:
  void build();
  QWidget* buildControls();
  QWidget* buildIntroduction();
  QWidget* buildProgress();
  QWidget* buildResults();
  void refresh();
  void showPhase(QWidget* page);
  void drawResults();
  QWidget* buildDetails(const quillbay::UsageFigures& figures, bool filtered);

  std::unique_ptr<UsageState> state_;
  bool reduced_;

  QWidget* controls_ = nullptr;
  kit::ChoiceBar* period_ = nullptr;
  QPushButton* agentButton_ = nullptr;
  QMenu* agentChoices_ = nullptr;
  QPushButton* action_ = nullptr;
  QStackedWidget* phases_ = nullptr;
  QWidget* introduction_ = nullptr;
  QWidget* progress_ = nullptr;
  QWidget* results_ = nullptr;
  QLabel* filesCaption_ = nullptr;
  QLabel* serverTitle_ = nullptr;
  QComboBox* serverPicker_ = nullptr;
  kit::Notice* partial_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QWidget* empty_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QVBoxLayout* figuresLayout_ = nullptr;
  std::vector<MetricCard*> metrics_;
  DailyChart* chart_ = nullptr;
  QLabel* resultsCaption_ = nullptr;
  QWidget* details_ = nullptr;

  quint64 drawnSerial_ = 0;
  quint64 detailsGeneration_ = 0;  // the latest drawing whose details are still to come
  std::optional<std::string> drawnServer_;
};

}  // namespace quillbay::app
