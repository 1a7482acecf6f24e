#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <set>
#include <vector>

class QScrollArea;

// A column whose rows are made only as they come near the visible part of the enclosing scroll
// area, a few milliseconds of work at a time, so a document of many thousand rows never holds the
// main thread. Outside a scroll area every row is made, still in short slices.
//
// The column places its rows itself and keeps each row's height for the current width: a box
// layout would measure every row again whenever one is added, which grows with the document. After
// a width change the rows in view are measured at once and the others a slice at a time.
//
// Its height counts the rows not made yet at the average height of those made, so the enclosing
// scroll bar's range and thumb stand for the whole document from the start.
class LazyColumn : public QWidget {
  Q_OBJECT
public:
  using Factory = std::function<QWidget*(int index)>;
  // The space above a row (never asked for the first); the column's spacing when none is given.
  using Gap = std::function<int(int index)>;

  explicit LazyColumn(int spacing, QWidget* parent = nullptr);

  // Drops the rows made so far and starts again with `count` rows.
  void setRows(int count, Factory make, Gap gap = {});
  int rowCount() const { return count_; }
  int builtRows() const { return static_cast<int>(rows_.size()); }
  QWidget* row(int index) const;
  // Makes every remaining row at once (pictures and tests).
  void buildAll();

  // The height at the width the rows were last laid out at, whatever the width asked about:
  // measuring every row at another width (a scroll area tries its width with and without the scroll
  // bar, a parent asks before resizing the column) would cost as much as laying them all out.
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int) const override { return total_ + estimatedRest(); }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {0, 0}; }

  // Rows are made until this far below the visible area.
  static constexpr int lookAhead = 1200;
  // The longest stretch of row making in one turn of the event loop.
  static constexpr int sliceMilliseconds = 10;

signals:
  void rowsBuilt(int built);

protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void scheduleFill();
  void fill();
  void watchScrollArea();
  int neededBottom() const;
  void append();
  int layoutWidth() const;
  static int heightOf(QWidget* row, int width);
  void place(std::size_t from);
  void relayout(int width);
  void remeasureSlice();
  std::pair<int, int> visibleSpan() const;
  int gapBefore(std::size_t index) const;
  int estimatedRest() const;

  int spacing_;
  Factory make_;
  Gap gap_;
  int count_ = 0;
  std::vector<QWidget*> rows_;
  std::vector<int> heights_;    // at measuredWidths_
  std::vector<int> measuredWidths_;  // a row measured at another width waits for remeasureSlice
  bool sliceScheduled_ = false;
  int laidWidth_ = -1;
  int total_ = 0;
  bool scheduled_ = false;
  std::set<QObject*> resized_;  // rows whose own layout asked to be measured again
  bool remeasureScheduled_ = false;
  QPointer<QScrollArea> area_;
};
