#include "app/kit/SpacedText.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

namespace quillbay::app::kit {

namespace {

// Lays `text` out at `width`; calls `line` with each line and its top.
template <typename Line>
int layOut(const QString& text, const QFont& font, int width, int spacing, Line line) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  option.setAlignment(Qt::AlignHCenter);
  layout.setTextOption(option);
  layout.beginLayout();
  qreal y = 0;
  int count = 0;
  for (QTextLine next = layout.createLine(); next.isValid(); next = layout.createLine()) {
    next.setLineWidth(width);
    if (count > 0) y += spacing;
    next.setPosition({0, y});
    y += next.height();
    ++count;
  }
  layout.endLayout();
  line(layout);
  return qCeil(y);
}

}  // namespace

SpacedText::SpacedText(const QString& text, int lineSpacing, QWidget* parent)
    : QWidget(parent), text_(text), lineSpacing_(lineSpacing) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setAccessibleName(text_);
}

int SpacedText::heightForWidth(int width) const {
  return layOut(text_, font(), width, lineSpacing_, [](QTextLayout&) {});
}

QSize SpacedText::sizeHint() const {
  const int width = maximumWidth() < QWIDGETSIZE_MAX ? maximumWidth() : 340;
  return {width, heightForWidth(width)};
}

QSize SpacedText::minimumSizeHint() const { return sizeHint(); }

void SpacedText::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) updateGeometry();
  QWidget::changeEvent(event);
}

void SpacedText::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateGeometry();
}

void SpacedText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  layOut(text_, font(), width(), lineSpacing_, [&](QTextLayout& layout) { layout.draw(&painter, {0, 0}); });
}

QString lineSpacedMarkup(const QString& text, int percent, bool keepsLineBreaks) {
  return QStringLiteral("<div style=\"line-height:%1%%2\">%3</div>")
      .arg(percent)
      .arg(keepsLineBreaks ? QStringLiteral("; white-space: pre-wrap;") : QString())
      .arg(text.toHtmlEscaped());
}

}  // namespace quillbay::app::kit
