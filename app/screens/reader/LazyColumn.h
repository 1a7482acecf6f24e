#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

// A column whose rows are made only as they come near the visible part of the enclosing scroll
// area, a few milliseconds of work at a time, so a document of many thousand rows never holds the
// main thread. Outside a scroll area every row is made, still in short slices.
class LazyColumn : public QWidget {
  Q_OBJECT
public:
  using Factory = std::function<QWidget*(int index)>;

  explicit LazyColumn(int spacing, QWidget* parent = nullptr);

  // Drops the rows made so far and starts again with `count` rows.
  void setRows(int count, Factory make);
  int rowCount() const { return count_; }
  int builtRows() const { return built_; }
  QWidget* row(int index) const;
  // Makes every remaining row at once (pictures and tests).
  void buildAll();

  // Rows are made until this far below the visible area.
  static constexpr int lookAhead = 1200;
  // The longest stretch of row making in one turn of the event loop.
  static constexpr int sliceMilliseconds = 12;

signals:
  void rowsBuilt(int built);

protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void scheduleFill();
  void fill();
  void watchScrollArea();
  int neededBottom() const;
  void append();

  QVBoxLayout* layout_;
  Factory make_;
  int count_ = 0;
  int built_ = 0;
  int builtBottom_ = 0;  // estimated bottom of the rows made, in this widget's coordinates
  bool scheduled_ = false;
  QPointer<QScrollArea> area_;
};
