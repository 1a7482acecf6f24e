#pragma once

#include "core/store/Item.h"

#include <QAbstractListModel>
#include <QString>

#include <memory>
#include <vector>

namespace quillbay::app {

// The rows of the item list: the visible items of the current kind, in order. The model keeps one
// snapshot of every loaded item and, per row, an index into it, so a keystroke in the search field
// copies indices, not items; the view asks only for the rows it paints.
class ItemListModel : public QAbstractListModel {
  Q_OBJECT
public:
  enum Role {
    IdRole = Qt::UserRole + 1,  // Item.id, the row's identity and tag
    SummaryRole,
    DateRole,  // the modification date as the row shows it
    KindRole,  // the kind's raw value
  };

  using Snapshot = std::shared_ptr<const std::vector<quillbay::Item>>;

  explicit ItemListModel(QObject* parent = nullptr);

  // Replaces the rows: `rows` index into `all`. The same items in the same order refresh the rows'
  // contents only, so the view keeps its scroll position and selection.
  void setRows(Snapshot all, std::vector<std::size_t> rows);
  // The rows as plain items (tests and small lists).
  void setItems(std::vector<quillbay::Item> items);

  const quillbay::Item* item(int row) const;
  // The number of summary lines the row takes at `width`, worked out once per item and width by
  // `measure`: the rows are re-laid on every keystroke, and measuring text is the slow part.
  template <typename Measure>
  int summaryLines(int row, int width, Measure measure) const {
    const std::size_t at = rows_[static_cast<std::size_t>(row)];
    if (width != linesWidth_ || lines_.size() != all_->size()) {
      lines_.assign(all_->size(), -1);
      linesWidth_ = width;
    }
    if (lines_[at] < 0) lines_[at] = static_cast<signed char>(measure((*all_)[at]));
    return lines_[at];
  }
  // The row showing `id`, or -1.
  int row(const std::string& id) const;
  int row(const QString& id) const { return row(id.toStdString()); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
  Snapshot all_;
  std::vector<std::size_t> rows_;
  mutable std::vector<signed char> lines_;  // per item of all_, -1 until measured
  mutable int linesWidth_ = -1;
};

}  // namespace quillbay::app
