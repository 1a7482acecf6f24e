/*
 * Plots per-day counts as stacked bars with Qt Charts. The constructor builds the series, both
 * axes and the hover tooltip once; each call to setDays then refills the same bar sets, renames
 * the day axis and picks a round scale for the count axis. A bar's index is its day's position in
 * the vector, and the sets, the labels and the tooltip names all share that index, so they must be
 * filled together. Colours and fonts are applied separately by restyle, which runs again when the
 * colour scheme changes.
 */
#include "app/screens/usage/DailyChart.h"

#include "app/kit/Palette.h"
#include "app/kit/SchemeChange.h"
#include "app/kit/TextStyle.h"
#include "app/kit/Theme.h"
#include "core/support/Format.h"

#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QStackedBarSeries>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace quillbay::app {

namespace {

// A round upper bound with a whole step for four or fewer intervals, so every tick is an integer.
int niceMaximum(int top, int& ticks) {
  // Small tops get one tick per unit: 3 gives the range 0 to 3 with 4 ticks. A top of 0 still
  // yields 1 with 2 ticks, so the axis never has an empty range.
  if (top <= 4) {
    ticks = std::max(top, 1) + 1;
    return std::max(top, 1);
  }
  // Here top is at least 5, so raw is at least 1.25 and magnitude at least 1. The last factor, 10,
  // therefore always gives a whole step of at least raw, and the loop always finds one.
  const double raw = top / 4.0;
  const double magnitude = std::pow(10, std::floor(std::log10(raw)));
  double step = magnitude;
  for (double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    step = factor * magnitude;
    // The whole-number test matters for small tops: 9 gives raw 2.25, where 2.5 is large enough
    // but fractional, so the step becomes 5 and the axis ends at 10. For 90, raw is 22.5, the step
    // 25 and the maximum 100.
    if (step >= raw && std::fmod(step, 1.0) == 0) break;
  }
  const int intervals = static_cast<int>(std::ceil(top / step));
  ticks = intervals + 1;
  return static_cast<int>(intervals * step);
}

// Every day of a week is named; of thirty days one in five, counting back from today, so the
// names never crowd each other. Unnamed days get an empty label.
QStringList dayLabels(const std::vector<DayCount>& days) {
  const int count = static_cast<int>(days.size());
  const int stride = count > 10 ? 5 : 1;
  QStringList labels;
  for (int i = 0; i < count; ++i) {
    // Counting from the end keeps the last day named whatever the count: 30 days name the indices
    // 29, 24, 19, 14, 9 and 4.
    const bool named = (count - 1 - i) % stride == 0;
    labels << (named ? QString::fromStdString(format::date(days[i].day, "dMMM", "pt_BR")) : QString());
  }
  return labels;
}

}  // namespace

DailyChart::DailyChart(QWidget* parent) : QChartView(parent) {
  chart_ = new QChart();
  chart_->setBackgroundVisible(false);
  chart_->setPlotAreaBackgroundVisible(false);
  // Room on the right for the name of the last day, centred under its bar.
  chart_->setMargins(QMargins(0, 0, 24, 0));
  chart_->layout()->setContentsMargins(0, 0, 0, 0);
  chart_->setBackgroundRoundness(0);

  calls_ = new QBarSet(QStringLiteral("MCP"));
  uses_ = new QBarSet(QStringLiteral("Skills"));
  series_ = new QStackedBarSeries();
  series_->setName(QStringLiteral("Tipo"));
  // Sets stack in the order they are appended, so the calls lie at the bottom.
  series_->append(calls_);
  series_->append(uses_);
  series_->setBarWidth(0.6);
  chart_->addSeries(series_);

  // Bars stand at 0, 1, 2…; a value axis with labels placed on chosen days (a category axis would cut
  // each name to the width of one bar's slot).
  dayAxis_ = new QCategoryAxis();
  dayAxis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  countAxis_ = new QValueAxis();
  countAxis_->setLabelFormat(QStringLiteral("%d"));
  chart_->addAxis(dayAxis_, Qt::AlignBottom);
  chart_->addAxis(countAxis_, Qt::AlignLeft);
  // An axis can be attached only once both it and the series belong to the chart.
  series_->attachAxis(dayAxis_);
  series_->attachAxis(countAxis_);

  chart_->legend()->setVisible(true);
  chart_->legend()->setAlignment(Qt::AlignBottom);
  chart_->legend()->setShowToolTips(false);

  setChart(chart_);
  setRenderHint(QPainter::Antialiasing);
  setFrameShape(QFrame::NoFrame);
  setStyleSheet(QStringLiteral("background: transparent"));
  setFixedHeight(height);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  // Hovering a bar tells the day and both counts.
  auto hovered = [this](bool on, int index) {
    // Leaving a bar arrives as a hover with on false. The index is also checked against the
    // labels, which have one entry per day, named or not.
    if (!on || index < 0 || index >= labels_.size()) return QToolTip::hideText();
    QToolTip::showText(QCursor::pos(), QStringLiteral("%1\nChamadas: %2\nUsos: %3")
                                           .arg(dayNames_.value(index))
                                           .arg(calls_->at(index))
                                           .arg(uses_->at(index)));
  };
  connect(calls_, &QBarSet::hovered, this, hovered);
  connect(uses_, &QBarSet::hovered, this, hovered);

  restyle();
  kit::onSchemeChange(this, [this] { restyle(); });
}

void DailyChart::setDays(const std::vector<DayCount>& days, bool reduced) {
  // Set before the values change, so that this very update already follows the reduced motion
  // choice.
  chart_->setAnimationOptions(reduced ? QChart::NoAnimation : QChart::SeriesAnimations);
  labels_ = app::dayLabels(days);
  dayNames_.clear();
  QList<qreal> callValues, useValues;
  int top = 0;
  for (const DayCount& day : days) {
    callValues << day.callCount;
    useValues << day.useCount;
    // The scale must hold the whole stack, not the taller part: 12 calls and 11 uses make 23,
    // which niceMaximum turns into 30 with 4 ticks.
    top = std::max(top, day.callCount + day.useCount);
    dayNames_ << QString::fromStdString(format::date(day.day, "dMMM", "pt_BR"));
  }
  calls_->remove(0, calls_->count());
  uses_->remove(0, uses_->count());
  calls_->append(callValues);
  uses_->append(useValues);
  // Category names must be unique on this axis, so the old ones go first; a day kept from the last
  // period could not be added again otherwise.
  for (const QString& label : dayAxis_->categoriesLabels()) dayAxis_->remove(label);
  // Half a slot is left on either side of the outer bars: 7 days span -0.5 to 6.5.
  dayAxis_->setRange(-0.5, static_cast<double>(days.size()) - 0.5);
  dayAxis_->setStartValue(-0.5);
  for (int i = 0; i < labels_.size(); ++i)
    if (!labels_[i].isEmpty()) dayAxis_->append(labels_[i], i);
  int ticks = 2;
  const int maximum = niceMaximum(top, ticks);
  countAxis_->setRange(0, maximum);
  countAxis_->setTickCount(ticks);
}

QStringList DailyChart::dayLabels() const { return labels_; }

// Reads back from the bar set itself, so the result is what the chart holds rather than what was
// passed in.
QList<qreal> DailyChart::calls() const {
  QList<qreal> values;
  for (int i = 0; i < calls_->count(); ++i) values << calls_->at(i);
  return values;
}

QList<qreal> DailyChart::uses() const {
  QList<qreal> values;
  for (int i = 0; i < uses_->count(); ++i) values << uses_->at(i);
  return values;
}

qreal DailyChart::axisMaximum() const { return countAxis_->max(); }

// The colours are copied into the chart objects here, so they do not follow a scheme change until
// this runs again. It needs the axes and the legend to exist, hence its place at the end of the
// constructor.
void DailyChart::restyle() {
  calls_->setColor(kit::Color::vermilion());
  calls_->setBorderColor(kit::Color::vermilion());
  uses_->setColor(kit::Color::connected());
  uses_->setBorderColor(kit::Color::connected());
  const QFont labels = kit::textFont(kit::TextStyle::caption);
  for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(dayAxis_), static_cast<QAbstractAxis*>(countAxis_)}) {
    axis->setLabelsFont(labels);
    axis->setLabelsColor(kit::Color::muted());
    axis->setLinePenColor(kit::Color::hairline());
    axis->setGridLineColor(kit::Color::hairline());
  }
  dayAxis_->setGridLineVisible(false);
  countAxis_->setLineVisible(false);
  chart_->legend()->setFont(kit::textFont(kit::TextStyle::callout));
  chart_->legend()->setLabelColor(kit::Color::muted());
}

}  // namespace quillbay::app
