#include "screens/reader/LazyColumn.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <climits>

LazyColumn::LazyColumn(int spacing, QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(spacing);
}

void LazyColumn::setRows(int count, Factory make) {
  while (QLayoutItem* item = layout_->takeAt(0)) {
    if (QWidget* widget = item->widget()) widget->deleteLater();
    delete item;
  }
  make_ = std::move(make);
  count_ = count;
  built_ = 0;
  builtBottom_ = 0;
  scheduleFill();
}

QWidget* LazyColumn::row(int index) const {
  QLayoutItem* item = index >= 0 && index < built_ ? layout_->itemAt(index) : nullptr;
  return item ? item->widget() : nullptr;
}

void LazyColumn::buildAll() {
  while (built_ < count_) append();
  emit rowsBuilt(built_);
}

bool LazyColumn::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Resize:
    case QEvent::ParentChange:
      watchScrollArea();
      scheduleFill();
      break;
    default: break;
  }
  return QWidget::event(event);
}

bool LazyColumn::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) scheduleFill();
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
  if (scheduled_ || built_ >= count_) return;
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
  QWidget* widget = make_(built_);
  layout_->addWidget(widget);
  ++built_;
  int width = this->width() > 0 ? this->width() : 600;
  int height = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
  builtBottom_ += height + (built_ > 1 ? layout_->spacing() : 0);
}

void LazyColumn::fill() {
  scheduled_ = false;
  if (built_ >= count_) return;
  // Rows made in earlier slices have been laid out by now: measure them instead of the estimate.
  if (QWidget* last = row(built_ - 1); last && last->geometry().bottom() > 0) builtBottom_ = last->geometry().bottom();
  int needed = neededBottom();
  QElapsedTimer clock;
  clock.start();
  int before = built_;
  while (built_ < count_ && builtBottom_ < needed && clock.elapsed() < sliceMilliseconds) append();
  if (built_ != before) emit rowsBuilt(built_);
  if (built_ < count_ && builtBottom_ < needed) scheduleFill();
}
