/*
 * Draws the import sheet's small parts: an icon tile, a link-like button and a label cut to a
 * number of lines. Tile and button paint themselves, while the label stays a QLabel whose text is
 * replaced by a version with its own line breaks. clamped() computes that version from the full
 * text, both when the layout asks for a height and when a resize sets the text.
 */
#include "app/screens/import/SheetParts.h"

#include "app/kit/Palette.h"
#include "app/kit/Symbols.h"
#include "app/kit/Theme.h"

#include <QPainter>
#include <QTextLayout>

namespace quillbay::app {

SymbolTile::SymbolTile(QString symbol, QWidget* parent) : QWidget(parent), symbol_(std::move(symbol)) {
  setFixedSize(40, 40);
}

void SymbolTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kit::withOpacity(kit::Color::vermilion(), 0.09));
  painter.drawRoundedRect(QRectF(rect()), 10, 10);
  kit::Symbols::paint(painter, rect(), symbol_, kit::Color::actionInk(), 20);
}

LinkButton::LinkButton(const QString& text, const QFont& font, QWidget* parent) : QPushButton(text, parent) {
  setFont(font);
  setFlat(true);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  // Makes Qt repaint on enter and leave, so the underline chosen in paintEvent() follows the
  // mouse.
  setAttribute(Qt::WA_Hover);
}

QSize LinkButton::sizeHint() const {
  QFontMetrics metrics(font());
  // The extra 2 make room for the 1 pixel inset on both sides in paintEvent().
  return {metrics.horizontalAdvance(text()) + 2, metrics.height() + 2};
}

void LinkButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QFont shown = font();
  shown.setUnderline(underMouse() && isEnabled());
  painter.setFont(shown);
  painter.setOpacity(isEnabled() ? (isDown() ? 0.7 : 1) : 0.5);
  painter.setPen(kit::Color::actionInk());
  painter.drawText(rect().adjusted(1, 1, -1, -1), Qt::AlignLeft | Qt::AlignVCenter, text());
}

ClampedLabel::ClampedLabel(QString text, int lines, QWidget* parent)
    : QLabel(parent), full_(std::move(text)), lines_(lines) {
  // clamped() puts in the line breaks, so the label must not wrap again.
  setWordWrap(false);
  setTextFormat(Qt::PlainText);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  setText(full_);
}

namespace {

// Where each line of `text` starts when wrapped at `width`.
QList<int> lineStarts(const QString& text, const QFont& font, int width, QTextOption::WrapMode mode) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(mode);
  layout.setTextOption(option);
  layout.beginLayout();
  QList<int> starts;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(qMax(1, width));
    starts << line.textStart();
  }
  layout.endLayout();
  return starts;
}

// Cuts the text at the given starts; the last piece runs to the end. "one two three" with starts 0
// and 8 gives "one two" and "three".
QStringList split(const QString& text, const QList<int>& starts) {
  QStringList lines;
  for (qsizetype i = 0; i < starts.size(); ++i)
    lines << text.mid(starts[i], i + 1 < starts.size() ? starts[i + 1] - starts[i] : -1).trimmed();
  return lines;
}

}  // namespace

QString ClampedLabel::clamped(int width, int* height) const {
  QFontMetricsF metrics(font());
  QList<int> starts = lineStarts(full_, font(), width, QTextOption::WrapAtWordBoundaryOrAnywhere);
  QStringList shown;
  if (lines_ > 0 && starts.size() > lines_) {
    shown = split(full_, starts.mid(0, lines_));
    // The last kept line is remade from all the text that is left, so that elision shortens it and
    // not the wrap. With a limit of 2 and starts 0, 8 and 14, the second line is elided from
    // position 8 on.
    QString rest = full_.mid(starts[lines_ - 1]).simplified();
    shown.last() = metrics.elidedText(rest, Qt::ElideRight, qMax(1, width));
  } else {
    shown = split(full_, starts);
  }
  if (shown.isEmpty()) shown << QString();
  if (height) *height = qCeil(shown.size() * metrics.lineSpacing());
  return shown.join('\n');
}

int ClampedLabel::heightForWidth(int width) const {
  int height = 0;
  clamped(width, &height);
  return height;
}

QSize ClampedLabel::sizeHint() const {
  QFontMetrics metrics(font());
  return {qMin(metrics.horizontalAdvance(full_), 400), heightForWidth(400)};
}

QSize ClampedLabel::minimumSizeHint() const { return {40, QFontMetrics(font()).lineSpacing()}; }

void ClampedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  QString text = clamped(width(), nullptr);
  // Setting a text makes the layout ask for sizes again and may resize the label; skipping an
  // equal text ends that round.
  if (text != this->text()) setText(text);
}

}  // namespace quillbay::app
