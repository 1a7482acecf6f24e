#include "app/window/ItemListModel.h"

#include "app/support/Strings.h"

#include "app/window/Formats.h"

#include <algorithm>
#include <numeric>

namespace quillbay::app {

namespace {

bool sameItem(const quillbay::Item& a, const quillbay::Item& b) { return a.kind == b.kind && a.name == b.name; }
}  // namespace

ItemListModel::ItemListModel(QObject* parent) : QAbstractListModel(parent) {}

void ItemListModel::setRows(Snapshot all, std::vector<std::size_t> rows) {
  // Without an old or a new snapshot there is nothing to compare, so the first call resets. Each
  // index must lie inside its snapshot, as the loop reads unchecked.
  bool same = all && all_ && rows.size() == rows_.size();
  for (std::size_t i = 0; same && i < rows.size(); ++i) same = sameItem((*all)[rows[i]], (*all_)[rows_[i]]);
  if (same) {
    // Line counts are stored by position in the snapshot; another snapshot of equal size would
    // otherwise inherit them.
    if (all != all_) lines_.clear();
    all_ = std::move(all);
    rows_ = std::move(rows);
    // With no rows the last index would be -1, so nothing is announced.
    if (!rows_.empty()) emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1));
    return;
  }
  beginResetModel();
  if (all != all_) lines_.clear();
  all_ = std::move(all);
  rows_ = std::move(rows);
  endResetModel();
}

void ItemListModel::setItems(std::vector<quillbay::Item> items) {
  std::vector<std::size_t> rows(items.size());
  std::iota(rows.begin(), rows.end(), std::size_t{0});
  setRows(std::make_shared<const std::vector<quillbay::Item>>(std::move(items)), std::move(rows));
}

// The pointer leads into the held snapshot, so don't keep it past the next setRows.
const quillbay::Item* ItemListModel::item(int row) const {
  if (!all_ || row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
  return &(*all_)[rows_[static_cast<std::size_t>(row)]];
}

int ItemListModel::row(const std::string& id) const {
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if ((*all_)[rows_[i]].id() == id) return static_cast<int>(i);
  return -1;
}

int ItemListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ItemListModel::data(const QModelIndex& index, int role) const {
  const quillbay::Item* it = index.isValid() ? item(index.row()) : nullptr;
  if (!it) return {};
  switch (role) {
    case Qt::DisplayRole: return qt(it->title);
    case IdRole: return qt(it->id());
    case SummaryRole: return qt(it->summary);
    case DateRole: return listDate(it->modified);
    case KindRole: return qt(quillbay::id(it->kind));
    default: return {};
  }
}

}  // namespace quillbay::app
