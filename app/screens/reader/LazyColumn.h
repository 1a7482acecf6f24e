#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <set>
#include <vector>

class QScrollArea;

namespace quillbay::app {

// A column whose rows are made only while they are near the visible part of the enclosing scroll
// area, a few milliseconds of work at a time, so a document of many thousand rows never holds the
// main thread. Outside a scroll area every row is made, still in short slices.
//
// The column places its rows itself and keeps each row's height for the current width: a box
// layout would measure every row again whenever one is added, which grows with the document. After
// a width change the rows in view are measured at once and the others a slice at a time.
//
// A row never made counts at the average height of those measured, so the scroll bar's range and
// thumb stand for the whole document from the start, and a jump to the end makes only the rows
// there. A row that moves far out of view is dropped (its height kept) and made again when it comes
// back, so a long document holds a bounded number of widgets and a page goes away quickly. When
// measuring moves the row in view, the scroll position follows it, so the text read stays still; a
// view at the end of the range stays at the end.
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
  // The rows that exist now.
  int builtRows() const { return built_; }
  // The row at `index`, or null while it is not made.
  QWidget* row(int index) const;
  // Makes every remaining row at once (pictures and tests).
  void buildAll();
  // Nothing waits for the event loop: no slice of row making or measuring is scheduled (tests).
  bool settled() const { return !scheduled_ && !sliceScheduled_ && !remeasureScheduled_; }

  // The height at the width the rows were last laid out at, whatever the width asked about:
  // measuring every row at another width (a scroll area tries its width with and without the scroll
  // bar, a parent asks before resizing the column) would cost as much as laying them all out.
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int) const override { return total_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {0, 0}; }

  // Rows are made until this far above and below the visible area.
  static constexpr int lookAhead = 1200;
  // Rows farther than this from the visible area are dropped.
  static constexpr int keepAround = 3 * lookAhead;
  // The longest stretch of row making in one turn of the event loop.
  static constexpr int sliceMilliseconds = 5;

signals:
  void rowsBuilt(int built);

protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  struct Anchor {
    std::size_t index = 0;
    int top = 0;
    bool valid = false;
    bool end = false;  // the view was at the end of the scroll range and stays there
  };

  void scheduleFill();
  void fill();
  void watchScrollArea();
  void make(std::size_t index);
  void drop(std::size_t index);
  int layoutWidth() const;
  static int heightOf(QWidget* row, int width);
  int gapBefore(std::size_t index) const;
  int heightAt(std::size_t index) const;
  // Positions every row again, moves the made rows there and keeps `anchor` where it was in view.
  void layOut(const Anchor& anchor);
  Anchor anchor() const;
  std::size_t firstReaching(int y) const;
  void relayout(int width);
  void remeasureSlice();
  // The visible part of the column, in its coordinates; everything outside a scroll area.
  std::pair<int, int> visibleSpan() const;
  void scrollBy(int shift);

  int spacing_;
  Factory make_;
  int count_ = 0;
  int built_ = 0;
  std::vector<QWidget*> rows_;       // null while not made
  std::vector<int> heights_;         // -1 until measured; kept when a row is dropped
  std::vector<int> measuredWidths_;  // a row measured at another width waits for remeasureSlice
  std::vector<int> tops_;
  std::vector<int> gaps_;        // the space above each row, asked once
  long long measuredTotal_ = 0;  // the sum of the measured heights
  int measured_ = 0;
  bool sliceScheduled_ = false;
  int laidWidth_ = -1;
  int total_ = 0;
  bool scheduled_ = false;
  std::set<QObject*> resized_;  // rows whose own layout asked to be measured again
  bool remeasureScheduled_ = false;
  QPointer<QScrollArea> area_;
  std::optional<int> wantedScroll_;  // a scroll position waiting for the range to reach it
};

}  // namespace quillbay::app
