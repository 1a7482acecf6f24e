/*
 * Lays out centred, word-wrapped text with a chosen gap between lines. One function does the
 * layout for both measuring and painting, so the height reported to the parent layout matches the
 * lines drawn. Nothing is cached: each size query and each repaint lays the text out again with
 * the current font, spacing and pitch.
 */
#include "app/kit/SpacedText.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace quillbay::app::kit {

namespace {

// Lays `text` out at `width`; calls `line` with the laid out lines; returns their height.
template <typename Line>
int layOut(const QString& text, const QFont& font, int width, qreal spacing, SpacedText::Pitch pitch, Line line) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  option.setAlignment(Qt::AlignHCenter);
  layout.setTextOption(option);
  const QFontMetricsF metrics(font);
  layout.beginLayout();
  qreal y = 0;
  int count = 0;
  for (QTextLine next = layout.createLine(); next.isValid(); next = layout.createLine()) {
    // The width comes before the height is read, since it decides which words the line holds.
    next.setLineWidth(width);
    // The gap goes between lines only. With exact pitch, a font height of 16, no leading and a
    // spacing of 4, three lines take 16 + 20 + 20 = 56.
    if (count > 0) y += spacing + (pitch == SpacedText::Pitch::exact ? metrics.leading() : 0);
    next.setPosition({0, y});
    // QTextLine::height() is rounded up to whole pixels; the metrics' height is the font's own.
    y += pitch == SpacedText::Pitch::exact ? metrics.height() : next.height();
    ++count;
  }
  layout.endLayout();
  // The callback runs while the layout still exists; it is local, so the callback must not keep
  // the reference.
  line(layout);
  return qCeil(y);
}

}  // namespace

SpacedText::SpacedText(const QString& text, qreal lineSpacing, QWidget* parent)
    : QWidget(parent), text_(text), lineSpacing_(lineSpacing) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setAccessibleName(text_);
}

void SpacedText::setPitch(Pitch pitch) {
  pitch_ = pitch;
  updateGeometry();
  update();
}

int SpacedText::heightForWidth(int width) const {
  // A layout asks at the width it offers an aligned item, which may pass the widget's maximum.
  width = qBound(minimumWidth(), width, maximumWidth());
  return layOut(text_, font(), width, lineSpacing_, pitch_, [](QTextLayout&) {});
}

QSize SpacedText::sizeHint() const {
  // Without a maximum width of its own the widget suggests 340.
  const int width = maximumWidth() < QWIDGETSIZE_MAX ? maximumWidth() : 340;
  return {width, heightForWidth(width)};
}

// The minimum equals the hint, so a layout that honours it does not squeeze lines out of view.
QSize SpacedText::minimumSizeHint() const { return sizeHint(); }

void SpacedText::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) updateGeometry();
  QWidget::changeEvent(event);
}

void SpacedText::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A new width can wrap the text into a different number of lines.
  updateGeometry();
}

void SpacedText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  layOut(text_, font(), width(), lineSpacing_, pitch_, [&](QTextLayout& layout) { layout.draw(&painter, {0, 0}); });
}

QString lineSpacedMarkup(const QString& text, int percent, bool keepsLineBreaks) {
  // The text is filled in last, so a "%1" typed in it is not taken for a placeholder. The lone "%"
  // after the first number is the CSS percent sign: 150 gives "line-height:150%".
  return QStringLiteral("<div style=\"line-height:%1%%2\">%3</div>")
      .arg(percent)
      .arg(keepsLineBreaks ? QStringLiteral("; white-space: pre-wrap;") : QString())
      .arg(text.toHtmlEscaped());
}

}  // namespace quillbay::app::kit
