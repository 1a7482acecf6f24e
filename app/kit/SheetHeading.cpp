/*
 * Measures and paints a symbol tile followed by a one-line title. The size hint asks for the full
 * title, the minimum for much less, and painting shortens the title to whatever width the layout
 * gave. The accessible name keeps the full title even when the painted one is cut.
 */
#include "app/kit/SheetHeading.h"

#include <QPainter>
#include <QPainterPath>

#include "app/kit/Palette.h"
#include "app/kit/Symbols.h"
#include "app/kit/TextStyle.h"

namespace quillbay::app::kit {

namespace {
// Used for both measuring and painting; different fonts would make the hinted width wrong for the
// drawn text.
QFont titleFont() { return textFont(TextStyle::title2, QFont::Bold); }
}  // namespace

SheetHeading::SheetHeading(const QString& title, const QString& symbol, QWidget* parent)
    : QWidget(parent), title_(title), symbol_(symbol) {
  setAccessibleName(title);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SheetHeading::setTitle(const QString& title) {
  title_ = title;
  setAccessibleName(title);
  // The hinted width depends on the title, so the layout has to ask again.
  updateGeometry();
  update();
}

QSize SheetHeading::sizeHint() const {
  QFontMetrics metrics(titleFont());
  return QSize(tileSide + spacing + metrics.horizontalAdvance(title_), std::max(tileSide, metrics.height()));
}

// 38 + 12 + 40 makes 90 wide, which leaves 40 for a shortened title.
QSize SheetHeading::minimumSizeHint() const { return QSize(tileSide + spacing + 40, sizeHint().height()); }

void SheetHeading::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  QRectF tile(0, (height() - tileSide) / 2.0, tileSide, tileSide);
  QPainterPath path;
  path.addRoundedRect(tile, tileRadius, tileRadius);
  painter.fillPath(path, withOpacity(Color::vermilion(), 0.11));
  QFont symbolFont = Symbols::font(18);
  symbolFont.setWeight(QFont::Medium);
  painter.setFont(symbolFont);
  painter.setPen(Color::actionInk());
  painter.drawText(tile, Qt::AlignCenter, Symbols::text(symbol_));

  painter.setFont(titleFont());
  painter.setPen(Color::ink());
  QRectF text(tileSide + spacing, 0, width() - tileSide - spacing, height());
  // The metrics come from the painter's font, so the title font has to be set before this. At a
  // width of 300 the title gets 250.
  QString shown = QFontMetrics(painter.font()).elidedText(title_, Qt::ElideMiddle, int(text.width()));
  painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, shown);
}

}  // namespace quillbay::app::kit
