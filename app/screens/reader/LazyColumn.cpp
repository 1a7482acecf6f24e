/*
 * Shows a long column of rows while keeping widgets only for those near the visible part of an
 * enclosing scroll area. Scrolling, resizing and showing schedule fill(), which makes missing rows
 * through the factory and drops distant ones. Heights are kept per row, with an average standing
 * in for unmeasured ones, and layOut() turns them into positions. Code that changes heights takes
 * an anchor() first and passes it to layOut(), which moves the scroll bar so that the view's
 * content stays put. Longer work is cut into short slices that continue from zero-length timers.
 */
#include "app/screens/reader/LazyColumn.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <utility>

namespace quillbay::app {

LazyColumn::LazyColumn(int spacing, QWidget* parent) : QWidget(parent), spacing_(spacing) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

// Replaces all rows and forgets every measurement; a height of -1 means not measured. Old rows are
// hidden at once but deleted later, so a row may trigger this call from its own handler. A
// negative count is treated as zero, and no widget is made before the next fill().
void LazyColumn::setRows(int count, Factory make, Gap gap) {
  for (QWidget* row : rows_) {
    if (!row) continue;
    row->removeEventFilter(this);
    row->hide();
    row->deleteLater();
  }
  count = std::max(count, 0);
  const auto size = static_cast<std::size_t>(count);
  rows_.assign(size, nullptr);
  heights_.assign(size, -1);
  measuredWidths_.assign(size, 0);
  tops_.assign(size, 0);
  built_ = 0;
  measured_ = 0;
  measuredTotal_ = 0;
  total_ = 0;
  resized_.clear();
  wantedScroll_.reset();
  make_ = std::move(make);
  gaps_.assign(size, spacing_);
  if (gap)
    for (std::size_t i = 1; i < size; ++i) gaps_[i] = gap(static_cast<int>(i));
  if (size > 0) gaps_[0] = 0;
  count_ = count;
  updateGeometry();
  scheduleFill();
}

QWidget* LazyColumn::row(int index) const {
  return index >= 0 && index < count_ ? rows_[static_cast<std::size_t>(index)] : nullptr;
}

// Makes every missing row in one go, whatever the view shows. Inside a scroll area a later fill()
// can drop the distant ones again.
void LazyColumn::buildAll() {
  Anchor kept = anchor();
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (!rows_[i]) make(i);
  layOut(kept);
  emit rowsBuilt(built_);
}

// A widget without a layout may give a size hint of -1, so the result is kept at zero or above.
int LazyColumn::heightOf(QWidget* row, int width) {
  int height = row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height();
  return std::max({height, row->minimumHeight(), 0});
}

int LazyColumn::layoutWidth() const {
  if (laidWidth_ > 0) return laidWidth_;
  return width() > 0 ? width() : 600;
}

QSize LazyColumn::sizeHint() const { return {layoutWidth(), total_}; }

int LazyColumn::gapBefore(std::size_t index) const { return gaps_[index]; }

// Unmeasured rows count as the average of the measured ones: with heights 40 and 60 known, every
// other row is taken as 50. Before the first measurement the estimate is 0.
int LazyColumn::heightAt(std::size_t index) const {
  if (heights_[index] >= 0) return heights_[index];
  return measured_ > 0 ? static_cast<int>(measuredTotal_ / measured_) : 0;
}

// The factory must return a widget, which the column then owns as its parent. A row made again
// after a drop still has its old height in the total, so that is taken out first and the measured
// count stays the same. The position is provisional until layOut() runs.
void LazyColumn::make(std::size_t index) {
  QWidget* widget = make_(static_cast<int>(index));
  widget->setParent(this);
  const int width = layoutWidth();
  const int height = heightOf(widget, width);
  if (heights_[index] >= 0) measuredTotal_ -= heights_[index];
  else ++measured_;
  heights_[index] = height;
  measuredTotal_ += height;
  measuredWidths_[index] = width;
  widget->setGeometry(0, tops_[index], width, height);
  widget->installEventFilter(this);
  widget->show();
  rows_[index] = widget;
  ++built_;
}

// The height stays known, so the rows around keep their places.
void LazyColumn::drop(std::size_t index) {
  QWidget* widget = rows_[index];
  rows_[index] = nullptr;
  --built_;
  widget->removeEventFilter(this);
  // Keeps no pointer to the deleted widget among the rows waiting to be measured.
  resized_.erase(widget);
  delete widget;
}

// The first row whose bottom reaches `y`.
std::size_t LazyColumn::firstReaching(int y) const {
  if (tops_.empty()) return 0;
  // Needs tops_ in ascending order. With rows at 0 and 50, each 40 high, y = 45 first selects row
  // 0; its bottom at 40 lies above y, so row 1 is returned.
  auto after = std::upper_bound(tops_.begin(), tops_.end(), y);
  std::size_t index = after == tops_.begin() ? 0 : static_cast<std::size_t>(after - tops_.begin()) - 1;
  if (tops_[index] + heightAt(index) < y && index + 1 < tops_.size()) ++index;
  return index;
}

void LazyColumn::layOut(const Anchor& kept) {
  int y = 0;
  if (measured_ > 0) {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (i > 0) y += gapBefore(i);
      tops_[i] = y;
      y += heightAt(i);
    }
  }
  // A row not yet measured at the current width keeps its old width here, so its geometry always
  // matches the height that was measured for it.
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (!rows_[i]) continue;
    QRect at(0, tops_[i], measuredWidths_[i], heights_[i]);
    if (rows_[i]->geometry() != at) rows_[i]->setGeometry(at);
  }
  if (y != total_) {
    total_ = y;
    updateGeometry();
  }
  // The wanted position lies beyond any real maximum, so each range change moves the bar to the
  // new end again. Halving INT_MAX leaves room for shifts to be added without overflow.
  if (kept.end && area_) {
    // Held at the end until the range has followed the new height, or the user scrolls.
    wantedScroll_ = INT_MAX / 2;
    area_->verticalScrollBar()->setValue(area_->verticalScrollBar()->maximum());
  } else if (kept.valid && kept.index < tops_.size() && tops_[kept.index] != kept.top) {
    // If the anchored row moved from 500 to 530 because rows above it grew, scrolling by 30 leaves
    // it at the same place on screen.
    scrollBy(tops_[kept.index] - kept.top);
  }
}

// The row at the top of the view, when the view starts below the column's top.
LazyColumn::Anchor LazyColumn::anchor() const {
  // Must be taken before heights or positions change, since it records where the row was. A bar at
  // its maximum gives an end anchor instead, so a view at the bottom stays there as rows grow.
  if (!area_ || !isVisible() || count_ == 0) return {};
  const QScrollBar* bar = area_->verticalScrollBar();
  if (bar->maximum() > 0 && bar->value() >= bar->maximum()) return {0, 0, true, true};
  int viewTop = visibleSpan().first;
  if (viewTop <= 0) return {};
  std::size_t index = firstReaching(viewTop);
  return {index, tops_[index], true};
}

void LazyColumn::scrollBy(int shift) {
  if (!area_) return;
  QScrollBar* bar = area_->verticalScrollBar();
  // Starts from the waiting position if there is one, so that shifts add up: with 900 waiting and
  // a shift of 20 the target is 920, even if the bar could only reach 700. The wish is stored
  // after setValue(), because the valueChanged handler may clear it.
  int target = (wantedScroll_ ? *wantedScroll_ : bar->value()) + shift;
  bar->setValue(target);
  // The range grows once the enclosing layout has the new height: the position waits for it.
  if (target > bar->maximum() || target < bar->minimum()) wantedScroll_ = target;
  else wantedScroll_.reset();
}

// In the column's own coordinates: a column scrolled 300 pixels above the viewport's edge gives a
// top of 300. Without a scroll area the span is practically unlimited, halved so that margins can
// be added without overflow.
std::pair<int, int> LazyColumn::visibleSpan() const {
  if (!area_ || !isVisible()) return {INT_MIN / 2, INT_MAX / 2};
  QWidget* viewport = area_->viewport();
  int top = -mapTo(viewport, QPoint(0, 0)).y();
  return {top, top + viewport->height()};
}

// Only rows near the view are measured at once, which keeps resizing responsive in a long column.
// Built rows further away keep their old measurements until remeasureSlice() reaches them.
void LazyColumn::relayout(int width) {
  laidWidth_ = width;
  Anchor kept = anchor();
  auto [top, bottom] = visibleSpan();
  bool later = false;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (!rows_[i]) {
      // A dropped row's height at the old width would mislead: it counts as not measured.
      if (heights_[i] >= 0 && measuredWidths_[i] != width) {
        measuredTotal_ -= heights_[i];
        --measured_;
        heights_[i] = -1;
      }
      continue;
    }
    QRect at = rows_[i]->geometry();
    if (at.bottom() < top - lookAhead || at.top() > bottom + lookAhead) {
      later = true;
      continue;
    }
    int height = heightOf(rows_[i], width);
    measuredTotal_ += height - heights_[i];
    heights_[i] = height;
    measuredWidths_[i] = width;
  }
  layOut(kept);
  if (later && !sliceScheduled_) {
    sliceScheduled_ = true;
    QTimer::singleShot(0, this, &LazyColumn::remeasureSlice);
  }
}

// Rows out of view measured again at the current width, a few milliseconds at a time.
void LazyColumn::remeasureSlice() {
  sliceScheduled_ = false;
  QElapsedTimer clock;
  clock.start();
  Anchor kept = anchor();
  bool changed = false;
  std::size_t i = 0;
  // Each slice starts again at row 0, but rows already measured at the current width are skipped
  // cheaply. A further width change between slices is thus picked up without extra bookkeeping.
  for (; i < rows_.size() && clock.elapsed() < sliceMilliseconds; ++i) {
    if (!rows_[i] || measuredWidths_[i] == laidWidth_) continue;
    int height = heightOf(rows_[i], laidWidth_);
    measuredTotal_ += height - heights_[i];
    heights_[i] = height;
    measuredWidths_[i] = laidWidth_;
    changed = true;
  }
  if (changed) layOut(kept);
  if (i < rows_.size()) {
    sliceScheduled_ = true;
    QTimer::singleShot(0, this, &LazyColumn::remeasureSlice);
  }
}

void LazyColumn::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A change of height alone leaves the row heights valid, but may uncover rows that have to be
  // made.
  if (event->size().width() != laidWidth_) relayout(event->size().width());
  scheduleFill();
}

bool LazyColumn::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::ParentChange:
      // The enclosing scroll area can change with the parent, and may not exist yet when the
      // column is constructed, so it is looked up again on both events.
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
    // Requests arriving before the timer fires share one pass, so a burst from many rows leads to
    // a single layout. Passing this as the timer's context cancels the pass if the column is
    // destroyed first.
    if (!remeasureScheduled_) {
      remeasureScheduled_ = true;
      QTimer::singleShot(0, this, [this] {
        remeasureScheduled_ = false;
        Anchor kept = anchor();
        bool changed = false;
        for (std::size_t i = 0; i < rows_.size() && !resized_.empty(); ++i) {
          if (!rows_[i] || !resized_.erase(rows_[i])) continue;
          int height = heightOf(rows_[i], layoutWidth());
          measuredWidths_[i] = layoutWidth();
          if (height == heights_[i]) continue;
          measuredTotal_ += height - heights_[i];
          heights_[i] = height;
          changed = true;
        }
        resized_.clear();
        if (changed) layOut(kept);
      });
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Follows the nearest QScrollArea among the ancestors. When it changes, the filter and connections
// on the old one go first, and a scroll position waiting for the old range is dropped.
void LazyColumn::watchScrollArea() {
  QScrollArea* found = nullptr;
  for (QWidget* up = parentWidget(); up && !found; up = up->parentWidget()) found = qobject_cast<QScrollArea*>(up);
  if (found == area_) return;
  if (area_) {
    area_->viewport()->removeEventFilter(this);
    disconnect(area_->verticalScrollBar(), nullptr, this, nullptr);
  }
  area_ = found;
  wantedScroll_.reset();
  if (!area_) return;
  area_->viewport()->installEventFilter(this);
  QScrollBar* bar = area_->verticalScrollBar();
  // A move made by the column itself lands on the wanted value clamped to the range and so keeps
  // the wish; any other value means that the position was changed elsewhere.
  connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
    // Scrolled elsewhere meanwhile: the waiting position no longer applies.
    if (wantedScroll_ && value != std::clamp(*wantedScroll_, bar->minimum(), bar->maximum())) wantedScroll_.reset();
    scheduleFill();
  });
  connect(bar, &QScrollBar::rangeChanged, this, [this, bar] {
    if (!wantedScroll_) return;
    int target = *wantedScroll_;
    // With 900 waiting, a maximum of 700 moves the bar to 700 and keeps the wish; once the maximum
    // reaches 1000 the wish is cleared and the bar goes to 900. Clearing comes first so that
    // setValue() finds nothing waiting.
    if (target >= bar->minimum() && target <= bar->maximum()) wantedScroll_.reset();
    bar->setValue(target);
  });
}

void LazyColumn::scheduleFill() {
  // One pending fill serves all requests made before it runs. fill() clears the flag at its start,
  // so scrolling caused by its own layout can schedule another pass.
  if (scheduled_ || count_ == 0) return;
  scheduled_ = true;
  QTimer::singleShot(0, this, &LazyColumn::fill);
}

// Makes the rows near the view, in order from its top, and drops those far from it.
void LazyColumn::fill() {
  scheduled_ = false;
  if (count_ == 0 || !isVisible()) return;  // a hidden column waits for its Show
  auto [top, bottom] = visibleSpan();
  // Without a scroll area every row counts as near the view, so all of them are made, spread over
  // as many slices as needed.
  const int from = area_ ? top - lookAhead : INT_MIN / 2;
  const int to = area_ ? bottom + lookAhead : INT_MAX / 2;
  QElapsedTimer clock;
  clock.start();
  Anchor kept = anchor();
  const int before = built_;
  bool changed = false;
  std::size_t i = firstReaching(from);
  int y = tops_[i];
  // Positions are advanced with the real heights as rows are made, so an estimate that was too
  // large doesn't end the pass before the view is filled.
  for (; i < rows_.size() && y <= to && clock.elapsed() < sliceMilliseconds; ++i) {
    tops_[i] = y;
    if (!rows_[i]) {
      make(i);
      changed = true;
    }
    y += heightAt(i) + (i + 1 < rows_.size() ? gapBefore(i + 1) : 0);
  }
  // Dropping uses its own margin, keepAround. Were it smaller than lookAhead, a row just made
  // above could be dropped again in the same pass.
  if (area_) {
    for (std::size_t j = 0; j < rows_.size(); ++j) {
      if (!rows_[j]) continue;
      int rowTop = tops_[j], rowBottom = tops_[j] + heights_[j];
      if (rowBottom < top - keepAround || rowTop > bottom + keepAround) {
        drop(j);
        changed = true;
      }
    }
  }
  if (changed) layOut(kept);
  // Compares counts only, so a pass that makes and drops the same number of rows sends no signal.
  if (built_ != before) emit rowsBuilt(built_);

  // Rows still missing near the view (the slice ran out, or measuring moved the view's rows).
  auto [nowTop, nowBottom] = visibleSpan();
  const int nowFrom = area_ ? nowTop - lookAhead : INT_MIN / 2;
  const int nowTo = area_ ? nowBottom + lookAhead : INT_MAX / 2;
  // Uses the span after layout, since layOut() may have scrolled. One missing row is enough to
  // schedule another pass, and when none is missing the filling comes to rest.
  for (std::size_t j = firstReaching(nowFrom); j < rows_.size() && tops_[j] <= nowTo; ++j) {
    if (!rows_[j]) {
      scheduleFill();
      break;
    }
  }
}

}  // namespace quillbay::app
