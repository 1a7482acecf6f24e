#pragma once

#include <QStyledItemDelegate>

namespace quillbay::app {

// Paints one row of the item list: for a server its provider icon, then the title on one line; the
// summary on at most two lines; the modification date. The row heights are cached per width, so a
// keystroke in the search field that re-lays 10,000 rows measures no text.
class ItemRowDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  explicit ItemRowDelegate(QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // Fonts and metrics of a row (pixels).
  static QFont titleFont();
  static QFont summaryFont();
  static QFont dateFont();
  static constexpr int paddingVertical = 10;
  static constexpr int paddingHorizontal = 4;
  static constexpr int lineSpacing = 6;
  static constexpr int iconSize = 22;
  static constexpr int iconSpacing = 7;
  static constexpr int summaryLeading = 2;
  static constexpr int insetHorizontal = 8;  // room for the inset list's rounded selection
  static constexpr int textInset = 8;        // text inside the selection highlight

private:
  int summaryLines(const QModelIndex& index, int width) const;
  int titleLineHeight(bool server) const;
};

}  // namespace quillbay::app
