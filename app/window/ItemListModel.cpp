#include "window/ItemListModel.h"

#include "window/Formats.h"

#include <algorithm>

namespace {
QString qt(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
}  // namespace

ItemListModel::ItemListModel(QObject* parent) : QAbstractListModel(parent) {}

void ItemListModel::setItems(std::vector<quillbay::Item> items) {
  const bool sameRows = items.size() == items_.size() &&
                        std::equal(items.begin(), items.end(), items_.begin(),
                                   [](const quillbay::Item& a, const quillbay::Item& b) {
                                     return a.kind == b.kind && a.name == b.name;
                                   });
  if (sameRows) {
    items_ = std::move(items);
    if (!items_.empty()) emit dataChanged(index(0), index(static_cast<int>(items_.size()) - 1));
    return;
  }
  beginResetModel();
  items_ = std::move(items);
  endResetModel();
}

const quillbay::Item* ItemListModel::item(int row) const {
  if (row < 0 || row >= static_cast<int>(items_.size())) return nullptr;
  return &items_[static_cast<std::size_t>(row)];
}

int ItemListModel::row(const QString& id) const {
  const std::string wanted = id.toStdString();
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].id() == wanted) return static_cast<int>(i);
  return -1;
}

int ItemListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant ItemListModel::data(const QModelIndex& index, int role) const {
  const quillbay::Item* it = index.isValid() ? item(index.row()) : nullptr;
  if (!it) return {};
  switch (role) {
    case Qt::DisplayRole: return qt(it->title);
    case IdRole: return qt(it->id());
    case SummaryRole: return qt(it->summary);
    case DateRole: return listDate(it->modified);
    case KindRole: return qt(std::string(quillbay::id(it->kind)));
    default: return {};
  }
}

QHash<int, QByteArray> ItemListModel::roleNames() const {
  return {{Qt::DisplayRole, "title"}, {IdRole, "id"}, {SummaryRole, "summary"}, {DateRole, "date"}, {KindRole, "kind"}};
}
