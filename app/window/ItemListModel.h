#pragma once

#include "store/Item.h"

#include <QAbstractListModel>
#include <QString>

#include <vector>

// The rows of the item list: the visible items of the current kind, in order. The list view asks
// only for the rows it paints, so 10,000 items cost one copy of the list, not 10,000 widgets.
class ItemListModel : public QAbstractListModel {
  Q_OBJECT
public:
  enum Role {
    IdRole = Qt::UserRole + 1,  // Item.id, the row's identity and tag
    SummaryRole,
    DateRole,                   // the modification date as the row shows it
    KindRole,                   // the kind's raw value
  };

  explicit ItemListModel(QObject* parent = nullptr);

  // Replaces the rows. The same ids in the same order only refresh the rows' contents, so the
  // view keeps its scroll position and selection across a reload that changed nothing in the list.
  void setItems(std::vector<quillbay::Item> items);

  const std::vector<quillbay::Item>& items() const { return items_; }
  const quillbay::Item* item(int row) const;
  // The row showing `id`, or -1.
  int row(const QString& id) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QHash<int, QByteArray> roleNames() const override;

private:
  std::vector<quillbay::Item> items_;
};
