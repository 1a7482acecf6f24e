#include "screens/reader/LazyColumn.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <utility>

LazyColumn::LazyColumn(int spacing, QWidget* parent) : QWidget(parent), spacing_(spacing) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void LazyColumn::setRows(int count, Factory make, Gap gap) {
  for (QWidget* row : rows_) {
    row->removeEventFilter(this);
    row->hide();
    row->deleteLater();
  }
  rows_.clear();
  heights_.clear();
  measuredWidths_.clear();
  resized_.clear();
  total_ = 0;
  make_ = std::move(make);
  gap_ = std::move(gap);
  count_ = count;
  updateGeometry();
  scheduleFill();
}

QWidget* LazyColumn::row(int index) const {
  return index >= 0 && index < builtRows() ? rows_[static_cast<std::size_t>(index)] : nullptr;
}

void LazyColumn::buildAll() {
  while (builtRows() < count_) append();
  updateGeometry();
  emit rowsBuilt(builtRows());
}

int LazyColumn::heightOf(QWidget* row, int width) {
  int height = row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height();
  return std::max({height, row->minimumHeight(), 0});
}

int LazyColumn::layoutWidth() const {
  if (laidWidth_ > 0) return laidWidth_;
  return width() > 0 ? width() : 600;
}

QSize LazyColumn::sizeHint() const { return {layoutWidth(), total_ + estimatedRest()}; }

int LazyColumn::gapBefore(std::size_t index) const { return gap_ ? gap_(static_cast<int>(index)) : spacing_; }

// The rows not made yet, each as tall as the average of those made with the space above it.
int LazyColumn::estimatedRest() const {
  std::size_t built = rows_.size();
  if (built == 0 || static_cast<int>(built) >= count_) return 0;
  double average = double(total_ + gapBefore(built)) / double(built);
  double rest = average * double(count_ - static_cast<int>(built));
  return static_cast<int>(std::min(rest, double(INT_MAX / 2 - total_)));
}

// Places rows from `from` on, below the one before it. A row not yet measured at the current width
// keeps its width too: giving a label a new width lays its text out again.
void LazyColumn::place(std::size_t from) {
  int y = 0;
  if (from > 0) y = rows_[from - 1]->geometry().top() + heights_[from - 1];
  for (std::size_t i = from; i < rows_.size(); ++i) {
    if (i > 0) y += gapBefore(i);
    rows_[i]->setGeometry(0, y, measuredWidths_[i], heights_[i]);
    y += heights_[i];
  }
  total_ = y;
}

// The part of the column in view, with the look-ahead, in the column's coordinates.
std::pair<int, int> LazyColumn::visibleSpan() const {
  if (!area_ || !isVisible()) return {INT_MIN, INT_MAX};
  QWidget* viewport = area_->viewport();
  int top = -mapTo(viewport, QPoint(0, 0)).y();
  return {top - lookAhead, top + viewport->height() + lookAhead};
}

void LazyColumn::relayout(int width) {
  laidWidth_ = width;
  auto [top, bottom] = visibleSpan();
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    QRect at = rows_[i]->geometry();
    if (at.bottom() < top || at.top() > bottom) continue;
    heights_[i] = heightOf(rows_[i], width);
    measuredWidths_[i] = width;
  }
  place(0);
  updateGeometry();
  if (!sliceScheduled_ && std::find_if(measuredWidths_.begin(), measuredWidths_.end(), [width](int w) { return w != width; }) !=
                              measuredWidths_.end()) {
    sliceScheduled_ = true;
    QTimer::singleShot(0, this, &LazyColumn::remeasureSlice);
  }
}

// Rows out of view measured again at the current width, a few milliseconds at a time.
void LazyColumn::remeasureSlice() {
  sliceScheduled_ = false;
  QElapsedTimer clock;
  clock.start();
  std::size_t first = rows_.size();
  std::size_t i = 0;
  for (; i < rows_.size() && clock.elapsed() < sliceMilliseconds; ++i) {
    if (measuredWidths_[i] == laidWidth_) continue;
    heights_[i] = heightOf(rows_[i], laidWidth_);
    measuredWidths_[i] = laidWidth_;
    first = std::min(first, i);
  }
  if (first < rows_.size()) {
      place(first);
    updateGeometry();
  }
  if (i < rows_.size()) {
    sliceScheduled_ = true;
    QTimer::singleShot(0, this, &LazyColumn::remeasureSlice);
  }
}

void LazyColumn::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (event->size().width() != laidWidth_) relayout(event->size().width());
  scheduleFill();
}

bool LazyColumn::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::ParentChange:
      watchScrollArea();
      scheduleFill();
      break;
    default: break;
  }
  return QWidget::event(event);
}

bool LazyColumn::eventFilter(QObject* watched, QEvent* event) {
  if (area_ && watched == area_->viewport()) {
    if (event->type() == QEvent::Resize) scheduleFill();
  } else if (event->type() == QEvent::LayoutRequest) {
    // A row's own content changed its height (a code box gaining its scroll bar, say).
    resized_.insert(watched);
    if (!remeasureScheduled_) {
      remeasureScheduled_ = true;
      QTimer::singleShot(0, this, [this] {
        remeasureScheduled_ = false;
        std::size_t first = rows_.size();
        for (std::size_t i = 0; i < rows_.size(); ++i) {
          if (!resized_.count(rows_[i])) continue;
          int height = heightOf(rows_[i], layoutWidth());
          measuredWidths_[i] = layoutWidth();
          if (height != heights_[i]) {
            heights_[i] = height;
            first = std::min(first, i);
          }
        }
        resized_.clear();
        if (first < rows_.size()) {
                  place(first);
          updateGeometry();
        }
      });
    }
  }
  return QWidget::eventFilter(watched, event);
}

void LazyColumn::watchScrollArea() {
  QScrollArea* found = nullptr;
  for (QWidget* up = parentWidget(); up && !found; up = up->parentWidget()) found = qobject_cast<QScrollArea*>(up);
  if (found == area_) return;
  if (area_) {
    area_->viewport()->removeEventFilter(this);
    disconnect(area_->verticalScrollBar(), nullptr, this, nullptr);
  }
  area_ = found;
  if (area_) {
    area_->viewport()->installEventFilter(this);
    connect(area_->verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyColumn::scheduleFill);
  }
}

void LazyColumn::scheduleFill() {
  if (scheduled_ || builtRows() >= count_) return;
  scheduled_ = true;
  QTimer::singleShot(0, this, &LazyColumn::fill);
}

int LazyColumn::neededBottom() const {
  if (!isVisible()) return 0;  // a hidden column waits for its Show
  if (!area_) return INT_MAX;
  QWidget* viewport = area_->viewport();
  return viewport->height() - mapTo(viewport, QPoint(0, 0)).y() + lookAhead;
}

void LazyColumn::append() {
  QWidget* widget = make_(builtRows());
  widget->setParent(this);
  int height = heightOf(widget, layoutWidth());
  int top = rows_.empty() ? 0 : total_ + gapBefore(rows_.size());
  widget->setGeometry(0, top, layoutWidth(), height);
  widget->installEventFilter(this);
  widget->show();
  rows_.push_back(widget);
  heights_.push_back(height);
  measuredWidths_.push_back(layoutWidth());
  total_ = top + height;
}

void LazyColumn::fill() {
  scheduled_ = false;
  if (builtRows() >= count_) return;
  int needed = neededBottom();
  QElapsedTimer clock;
  clock.start();
  int before = builtRows();
  while (builtRows() < count_ && total_ < needed && clock.elapsed() < sliceMilliseconds) append();
  if (builtRows() != before) {
    updateGeometry();
    emit rowsBuilt(builtRows());
  }
  if (builtRows() < count_ && total_ < needed) scheduleFill();
}
