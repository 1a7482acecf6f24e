/*
 * Lays out, paints and hit-tests a row of segments that each carry a value. Rectangles are derived
 * afresh from segments_ on every call, so size hint, painting and hit testing agree; only the
 * highlight rectangle is stored, because during a slide it lies between segments. A click passes
 * through choose, which calls setSelection and then emits selectionChanged, whereas a direct
 * setSelection does not emit it, so code mirroring a bound value gets no echo. A null highlight_
 * means that no highlight is shown.
 */
#include "app/kit/ChoiceBar.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "app/kit/Accessibility.h"
#include "app/kit/Motion.h"
#include "app/kit/Palette.h"
#include "app/kit/Surface.h"
#include "app/kit/Symbols.h"
#include "app/kit/TextStyle.h"

namespace quillbay::app::kit {

namespace {
QFont labelFont() { return textFont(TextStyle::callout, QFont::Medium); }

QPainterPath capsule(const QRectF& rect) {
  QPainterPath path;
  qreal r = rect.height() / 2;
  path.addRoundedRect(rect, r, r);
  return path;
}
}  // namespace

ChoiceBar::ChoiceBar(QList<Segment> segments, QWidget* parent) : QWidget(parent), segments_(std::move(segments)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setMouseTracking(false);
  slide_.setDuration(Motion::springMilliseconds);
  slide_.setEasingCurve(Motion::springCurve());
  // Every step of the slide overwrites highlight_, so code that sets the rectangle directly has to
  // stop the slide first.
  connect(&slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    highlight_ = v.toRectF();
    update();
  });
}

qreal ChoiceBar::segmentWidth(const Segment& segment) const {
  qreal label = 0;
  if (!segment.symbol.isEmpty()) label += symbolSide;
  if (!segment.symbol.isEmpty() && !segment.text.isEmpty()) label += symbolGap;
  if (!segment.text.isEmpty()) label += QFontMetricsF(labelFont()).horizontalAdvance(segment.text);
  // Only the label is rounded up, before the padding. A symbol alone gives 14 + 20 = 34; with text
  // 30.2 wide it is ceil(14 + 5 + 30.2) + 20 = 70.
  return std::ceil(label) + 2 * segmentPadding;
}

QList<QRectF> ChoiceBar::segmentRects() const {
  QList<QRectF> rects;
  qreal x = trackPadding;
  for (const Segment& segment : segments_) {
    qreal w = segmentWidth(segment);
    rects << QRectF(x, trackPadding, w, segmentHeight);
    x += w + spacing;
  }
  return rects;
}

// The last right edge already includes the leading padding, so only the trailing one is added. Two
// symbol-only segments end at 3 + 34 + 2 + 34 = 73, which gives 76 by 34.
QSize ChoiceBar::sizeHint() const {
  QList<QRectF> rects = segmentRects();
  qreal width = rects.isEmpty() ? 0 : rects.last().right();
  return QSize(qCeil(width) + trackPadding, segmentHeight + 2 * trackPadding);
}

// The first match wins, so segments with equal values resolve to the earliest of them.
int ChoiceBar::indexOf(const QVariant& value) const {
  for (int i = 0; i < segments_.size(); ++i)
    if (segments_[i].value == value) return i;
  return -1;
}

int ChoiceBar::indexAt(const QPointF& point) const {
  QList<QRectF> rects = segmentRects();
  for (int i = 0; i < rects.size(); ++i) {
    // The hit area is the capsule of the segment.
    if (capsule(rects[i]).contains(point)) return i;
  }
  return -1;
}

QRectF ChoiceBar::highlightRect() const { return indexOf(selection_) < 0 ? QRectF() : highlight_; }

void ChoiceBar::setSelection(const QVariant& value) {
  if (value == selection_ && !highlight_.isNull()) return;
  // Taken before selection_ is overwritten, to compare old and new positions. Going from one
  // unknown value to another gives -1 both times and reports no move.
  const int before = indexOf(selection_);
  selection_ = value;
  moveHighlight(indexOf(value));
  // The labels' colours follow the selection at once; a slide that starts where it ends repaints nothing.
  update();
  if (before != indexOf(value)) Accessibility::choiceMoved(this, before, indexOf(value));
}

void ChoiceBar::moveHighlight(int index) {
  slide_.stop();
  if (index < 0) {
    highlight_ = QRectF();
    update();
    return;
  }
  QRectF target = segmentRects().value(index);
  // With no current rectangle there is nothing to slide from, so a first highlight appears in
  // place.
  if (highlight_.isNull() || Motion::reduced()) {
    highlight_ = target;
    update();
    return;
  }
  // This may be a point midway through an interrupted slide; starting there avoids a jump.
  slide_.setStartValue(highlight_);
  slide_.setEndValue(target);
  slide_.start();
}

void ChoiceBar::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton ? indexAt(event->position()) : -1;
}

void ChoiceBar::mouseReleaseEvent(QMouseEvent* event) {
  int index = indexAt(event->position());
  // The index >= 0 test matters because a release outside the segments gives -1, which equals
  // pressed_ after a press that hit none.
  const bool tapped = event->button() == Qt::LeftButton && index >= 0 && index == pressed_;
  pressed_ = -1;
  if (tapped) choose(index);
}

// An index out of range is ignored. Choosing the segment already selected still emits the signal.
void ChoiceBar::choose(int index) {
  if (index < 0 || index >= segments_.size()) return;
  QVariant value = segments_[index].value;
  setSelection(value);
  emit selectionChanged(value);
}

bool ChoiceBar::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    int index = indexAt(help->pos());
    if (index >= 0 && !segments_[index].tooltip.isEmpty())
      QToolTip::showText(help->globalPos(), segments_[index].tooltip, this);
    else QToolTip::hideText();
    return true;
  }
  return QWidget::event(event);
}

void ChoiceBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.fillPath(capsule(QRectF(QPointF(0, 0), QSizeF(sizeHint()))), withOpacity(Color::ink(), 0.065));
  int selected = indexOf(selection_);
  // Drawn after the track and before the labels, so the sliding capsule never covers text.
  if (selected >= 0 && !highlight_.isNull()) {
    paintShadow(painter, highlight_, highlight_.height() / 2, 0.1, 2, QPointF(0, 1));
    painter.fillPath(capsule(highlight_), Color::surface());
  }
  painter.setFont(labelFont());
  QList<QRectF> rects = segmentRects();
  for (int i = 0; i < segments_.size(); ++i) {
    QColor colour = i == selected ? Color::ink() : Color::muted();
    const Segment& segment = segments_[i];
    if (segment.text.isEmpty()) {
      Symbols::paint(painter, rects[i], segment.symbol, colour, symbolSide);
    } else if (segment.symbol.isEmpty()) {
      painter.setPen(colour);
      painter.drawText(rects[i], Qt::AlignCenter, segment.text);
    } else {
      QRectF inner = rects[i].adjusted(segmentPadding, 0, -segmentPadding, 0);
      Symbols::paint(painter, QRectF(inner.left(), inner.top(), symbolSide, inner.height()), segment.symbol, colour,
                     symbolSide);
      painter.setPen(colour);
      painter.drawText(inner.adjusted(symbolSide + symbolGap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, segment.text);
    }
  }
}

}  // namespace quillbay::app::kit
