#pragma once

#include "core/usage/UsageFigures.h"

#include <QChartView>
#include <QList>
#include <QString>

#include <vector>

class QCategoryAxis;
class QBarSet;
class QChart;
class QStackedBarSeries;
class QValueAxis;

namespace quillbay::app {

// The daily chart: per day of the window one stacked bar of MCP calls ("MCP", vermilion) under skill
// uses and reads ("Skills", connected), with the days along the bottom and a legend.
class DailyChart : public QChartView {
  Q_OBJECT
public:
  explicit DailyChart(QWidget* parent = nullptr);

  void setDays(const std::vector<quillbay::DayCount>& days, bool reduced);

  // What is plotted, for tests; a day left unnamed on the axis has an empty label.
  QStringList dayLabels() const;
  QList<qreal> calls() const;
  QList<qreal> uses() const;
  QBarSet* callSet() const { return calls_; }
  QBarSet* useSet() const { return uses_; }
  qreal axisMaximum() const;

  static constexpr int height = 175;

private:
  void restyle();

  QChart* chart_;
  QStackedBarSeries* series_;
  QBarSet* calls_;
  QBarSet* uses_;
  QCategoryAxis* dayAxis_;
  QValueAxis* countAxis_;
  QStringList labels_;
  QStringList dayNames_;  // every day named, for the tooltips
};

}  // namespace quillbay::app
