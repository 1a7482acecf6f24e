/*
 * Measures and paints the rows of the item list from one shared set of metrics. Both sizeHint and
 * paint take the text width from textWidth and the line count from summaryLines, so the height
 * reserved for a row is the distance its painting walks down; a change to the spacing in one must
 * be made in the other. The line count is asked of the ItemListModel, which is handed a measuring
 * function, while painting reads its texts through the model's roles. Fonts are built anew from
 * fixed pixel sizes, but their line heights are measured once and kept.
 */
#include "app/window/ItemRowDelegate.h"

#include "app/window/ItemListModel.h"
#include "app/window/KitBridge.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quillbay::app {

namespace {

QFont pixelFont(int size, QFont::Weight weight = QFont::Normal) {
  QFont font;
  font.setPixelSize(size);
  font.setWeight(weight);
  return font;
}

// The text's width in a row: the list's whole width less the insets. Layout passes an option
// without a width, so the list's viewport decides, for measuring and painting alike.
// The scroll bar's room is always left out, so rows keep their measure when it comes and goes.
int rowWidth(const QStyleOptionViewItem& option) {
  if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) {
    const int bar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    return view->width() - 2 * view->frameWidth() - bar;
  }
  // Without a view to ask, the option's own rectangle is the only width known.
  return option.rect.width();
}

int textWidth(const QStyleOptionViewItem& option) {
  // Each side loses 8 + 4 + 8 = 20 pixels, so a row 300 wide leaves 260 for text. The floor of 1
  // keeps the width positive in a list narrower than its insets.
  return std::max(1, rowWidth(option) - 2 * (ItemRowDelegate::insetHorizontal + ItemRowDelegate::paddingHorizontal +
                                             ItemRowDelegate::textInset));
}

// The summary's first two lines as laid out at `width`, the second elided when more remains.
QStringList summaryLayout(const QString& summary, const QFont& font, int width) {
  QStringList result;
  if (summary.isEmpty()) return result;
  QTextLayout layout(summary, font);
  QTextOption wrap;
  wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(wrap);
  layout.beginLayout();
  QFontMetrics metrics(font);
  for (int n = 0; n < 2; ++n) {
    QTextLine line = layout.createLine();
    // No line is created once the text is used up, so a summary that fits on one line gives a list
    // of one.
    if (!line.isValid()) break;
    // The width has to be set before the line's length is read: it decides where this line breaks,
    // and so where the next one starts.
    line.setLineWidth(width);
    const int start = line.textStart();
    if (n == 1) {
      // The second line is given all the remaining text, not just its own share, so that the
      // eliding has something to cut; simplified() turns line breaks into spaces to keep it on one
      // line.
      result << metrics.elidedText(summary.mid(start).simplified(), Qt::ElideRight, width);
    } else {
      result << summary.mid(start, line.textLength()).trimmed();
    }
  }
  layout.endLayout();
  return result;
}

}  // namespace

ItemRowDelegate::ItemRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QFont ItemRowDelegate::titleFont() { return pixelFont(14, QFont::DemiBold); }
QFont ItemRowDelegate::summaryFont() { return pixelFont(13); }
QFont ItemRowDelegate::dateFont() { return pixelFont(10); }

namespace {
// Line heights of the row's three fonts, measured once: sizeHint runs for every row on each keystroke.
struct LineHeights {
  int title;
  int summary;
  int date;
};
const LineHeights& lineHeights() {
  // Measured on the first call rather than at program start, since font metrics need the
  // application object to exist.
  static const LineHeights heights{QFontMetrics(ItemRowDelegate::titleFont()).height(),
                                   QFontMetrics(ItemRowDelegate::summaryFont()).height(),
                                   QFontMetrics(ItemRowDelegate::dateFont()).height()};
  return heights;
}
}  // namespace

int ItemRowDelegate::titleLineHeight(bool server) const {
  const int text = lineHeights().title;
  // The icon is 22 pixels high, so a server's title line is never lower than that, whatever the
  // font measures.
  return server ? std::max(text, iconSize) : text;
}

// Gives 0, 1 or 2. The measuring is handed to the model as a function of the item; with any other
// model the answer is 0 and the row is laid out as if it had no summary.
int ItemRowDelegate::summaryLines(const QModelIndex& index, int width) const {
  auto measure = [width](const quillbay::Item& item) {
    if (item.summary.empty()) return 0;
    const QString summary = QString::fromStdString(item.summary);
    if (summary.contains(QLatin1Char('\n'))) return 2;
    // Text wider than the row cannot sit on one line; most summaries are long enough to tell by
    // their length alone, before any measuring.
    static const int narrowest = [] {
      // The least advance among a space and some thin characters serves as a lower estimate of a
      // character's width; at least 1, so the product below still grows with the length.
      const QFontMetrics metrics(summaryFont());
      int least = metrics.horizontalAdvance(QLatin1Char(' '));
      for (QChar c : QStringLiteral("il.,'|!:;")) least = std::min(least, metrics.horizontalAdvance(c));
      return std::max(1, least);
    }();
    // With a narrowest advance of 3 and a width of 260, 87 characters give 261 and count as two
    // lines unmeasured; 86 give 258 and are measured.
    if (summary.size() * narrowest > width) return 2;
    return QFontMetrics(summaryFont()).horizontalAdvance(summary) > width ? 2 : 1;
  };
  if (const auto* model = qobject_cast<const ItemListModel*>(index.model()))
    return model->summaryLines(index.row(), width, measure);
  return 0;
}

QSize ItemRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* model = qobject_cast<const ItemListModel*>(index.model());
  // With another model there is no item, and the row gets the plain title height.
  const quillbay::Item* item = model ? model->item(index.row()) : nullptr;
  const bool server = item && item->kind == quillbay::Kind::mcps;
  const int width = textWidth(option);
  const int lines = summaryLines(index, width);
  const int summaryLine = lineHeights().summary + summaryLeading;
  int height = paddingVertical + titleLineHeight(server);
  // Each line brings its leading, and the one after the last line is taken off again. With a line
  // height of 16, one line adds 6 + 18 - 2 = 22 pixels and two add 6 + 36 - 2 = 40.
  if (lines > 0) height += lineSpacing + lines * summaryLine - summaryLeading;
  height += lineSpacing + lineHeights().date + paddingVertical;
  return {rowWidth(option), height};
}

void ItemRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const bool selected = option.state & QStyle::State_Selected;
  const bool hovered = option.state & QStyle::State_MouseOver;
  // One pixel off the top and the bottom leaves a gap of two between the highlights of
  // neighbouring rows.
  const QRectF card = QRectF(option.rect).adjusted(insetHorizontal, 1, -insetHorizontal, -1);
  if (selected || hovered) {
    QPainterPath shape;
    shape.addRoundedRect(card, 7, 7);
    // Selection wins over hovering when a row is both.
    painter->fillPath(shape, selected ? kit::Color::actionInk() : kit::withOpacity(kit::Color::ink(), 0.05));
  }
  const QColor primary = selected ? kit::Color::onAction() : kit::Color::ink();
  const QColor secondary = selected ? kit::withOpacity(kit::Color::onAction(), 0.82) : kit::Color::muted();

  const bool server = index.data(ItemListModel::KindRole).toString() == QLatin1String("mcps");
  const int left = option.rect.left() + insetHorizontal + paddingHorizontal + textInset;
  const int width = textWidth(option);
  int y = option.rect.top() + paddingVertical;

  // Title line.
  const int titleHeight = titleLineHeight(server);
  int titleLeft = left;
  if (server) {
    const QRect icon(left, y + (titleHeight - iconSize) / 2, iconSize, iconSize);
    look::paintServerIcon(painter, icon, index.data(ItemListModel::SummaryRole).toString());
    titleLeft += iconSize + iconSpacing;
  }
  painter->setFont(titleFont());
  painter->setPen(primary);
  const QFontMetrics titleMetrics(titleFont());
  // The right edge stays where it is while the icon moves the left one, so a server's title has 22
  // + 7 = 29 pixels less: 231 of 260.
  const QString title =
      titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, left + width - titleLeft);
  painter->drawText(QRect(titleLeft, y, left + width - titleLeft, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    title);
  y += titleHeight;

  // Summary.
  const QString summary = index.data(ItemListModel::SummaryRole).toString();
  // An empty summary takes no room, not even its spacing, just as in sizeHint.
  if (!summary.isEmpty()) {
    y += lineSpacing;
    painter->setFont(summaryFont());
    painter->setPen(secondary);
    const int lineHeight = QFontMetrics(summaryFont()).height();
    // Only a count of two pays for a text layout; a single line is drawn directly, with eliding as
    // a guard.
    const QStringList lines =
        summaryLines(index, width) > 1
            ? summaryLayout(summary, summaryFont(), width)
            : QStringList{QFontMetrics(summaryFont()).elidedText(summary.simplified(), Qt::ElideRight, width)};
    for (int n = 0; n < lines.size(); ++n) {
      painter->drawText(QRect(left, y, width, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, lines[n]);
      // The leading goes between lines only, so y ends at the bottom of the last one, where the
      // date's spacing starts.
      y += lineHeight + (n + 1 < lines.size() ? summaryLeading : 0);
    }
  }

  // Date.
  y += lineSpacing;
  painter->setFont(dateFont());
  painter->setPen(secondary);
  painter->drawText(QRect(left, y, width, QFontMetrics(dateFont()).height()), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data(ItemListModel::DateRole).toString());
  painter->restore();
}

}  // namespace quillbay::app
