#pragma once

#include "store/Item.h"

#include <QAbstractListModel>
#include <QString>

#include <memory>
#include <vector>

// The rows of the item list: the visible items of the current kind, in order. The model keeps one
// snapshot of every loaded item and, per row, an index into it, so a keystroke in the search field
// copies indices, not items; the view asks only for the rows it paints.
class ItemListModel : public QAbstractListModel {
  Q_OBJECT
public:
  enum Role {
    IdRole = Qt::UserRole + 1,  // Item.id, the row's identity and tag
    SummaryRole,
    DateRole,                   // the modification date as the row shows it
    KindRole,                   // the kind's raw value
  };

  using Snapshot = std::shared_ptr<const std::vector<quillbay::Item>>;

  explicit ItemListModel(QObject* parent = nullptr);

  // Replaces the rows: `rows` index into `all`. The same items in the same order refresh the rows'
  // contents only, so the view keeps its scroll position and selection.
  void setRows(Snapshot all, std::vector<std::size_t> rows);
  // The rows as plain items (tests and small lists).
  void setItems(std::vector<quillbay::Item> items);

  const quillbay::Item* item(int row) const;
  // The row showing `id`, or -1.
  int row(const std::string& id) const;
  int row(const QString& id) const { return row(id.toStdString()); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
  Snapshot all_;
  std::vector<std::size_t> rows_;
};
