#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <set>
#include <vector>

class QScrollArea;

// A column whose rows are made only as they come near the visible part of the enclosing scroll
// area, a few milliseconds of work at a time, so a document of many thousand rows never holds the
// main thread. Outside a scroll area every row is made, still in short slices.
//
// The column places its rows itself and keeps each row's height for the current width: a box
// layout would measure every row again whenever one is added, which grows with the document.
class LazyColumn : public QWidget {
  Q_OBJECT
public:
  using Factory = std::function<QWidget*(int index)>;

  explicit LazyColumn(int spacing, QWidget* parent = nullptr);

  // Drops the rows made so far and starts again with `count` rows.
  void setRows(int count, Factory make);
  int rowCount() const { return count_; }
  int builtRows() const { return static_cast<int>(rows_.size()); }
  QWidget* row(int index) const;
  // Makes every remaining row at once (pictures and tests).
  void buildAll();

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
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

  int spacing_;
  Factory make_;
  int count_ = 0;
  std::vector<QWidget*> rows_;
  std::vector<int> heights_;  // at laidWidth_
  int laidWidth_ = -1;
  int total_ = 0;
  bool scheduled_ = false;
  // Heights at other widths the enclosing layouts ask about (a scroll area tries the width with and
  // without its scroll bar), kept up to date row by row: rows measured so far and their total.
  struct Measured {
    std::size_t rows = 0;
    int total = 0;
  };
  mutable std::map<int, Measured> otherWidths_;
  std::set<QObject*> resized_;  // rows whose own layout asked to be measured again
  bool remeasureScheduled_ = false;
  QPointer<QScrollArea> area_;
};
