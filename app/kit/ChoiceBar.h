#pragma once

#include <QList>
#include <QVariant>
#include <QVariantAnimation>
#include <QWidget>

namespace quillbay::app::kit {

// A segmented chooser: one segment per value, in order, 2 apart on a capsule track (ink at 6.5 %,
// padded 3). The selected segment sits on a surface capsule with a small shadow that slides to a
// newly selected segment (a spring, at once when motion is reduced). Segment labels are text in the
// callout style at medium weight, a symbol, or a symbol before its text; ink when selected, else muted.
class ChoiceBar : public QWidget {
  Q_OBJECT
public:
  struct Segment {
    QVariant value;
    QString text = {};     // the label,
    QString symbol = {};   // a symbol from Symbols, drawn 14 wide (before the text when both are given)
    QString tooltip = {};  // also the accessible name
  };

  explicit ChoiceBar(QList<Segment> segments, QWidget* parent = nullptr);

  QVariant selection() const { return selection_; }
  // The bound value changed elsewhere: the highlight moves (animated) to its segment, or goes
  // away when the value is none of the segments'.
  void setSelection(const QVariant& value);
  const QList<Segment>& segments() const { return segments_; }
  // The user chose the segment at `index`, by a click or through assistive technology: it shows
  // and selectionChanged follows.
  void choose(int index);
  // The segment rectangles, in widget coordinates.
  QList<QRectF> segmentRects() const;
  // Where the highlight capsule is drawn now; empty with no selected segment.
  QRectF highlightRect() const;
  bool isAnimating() const { return slide_.state() == QAbstractAnimation::Running; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  static constexpr int trackPadding = 3;
  static constexpr int spacing = 2;
  static constexpr int segmentPadding = 10;
  static constexpr int segmentHeight = 28;
  static constexpr int symbolSide = 14;
  static constexpr int symbolGap = 5;  // between a symbol and its text

signals:
  // A tap chose `value`; the bar already shows it.
  void selectionChanged(const QVariant& value);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

private:
  int indexOf(const QVariant& value) const;
  int indexAt(const QPointF& point) const;
  qreal segmentWidth(const Segment& segment) const;
  void moveHighlight(int index);

  QList<Segment> segments_;
  QVariant selection_;
  QRectF highlight_;
  QVariantAnimation slide_;
  int pressed_ = -1;
};

}  // namespace quillbay::app::kit
