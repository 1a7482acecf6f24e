/*
 * Checks that ItemListModel exposes items through its roles and id lookup, and that setItems
 * disturbs views no more than needed: the same ids in the same order are refreshed by dataChanged,
 * a different set of rows by a reset.
 */
#include "app/window/ItemListModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace quillbay::app {

using quillbay::Item;
using quillbay::Kind;

namespace {
Item memory(const std::string& name, const std::string& summary = "resumo") {
  Item item{};
  item.kind = Kind::memories;
  item.name = name;
  item.title = "Título " + name;
  item.summary = summary;
  item.modified = std::chrono::system_clock::time_point::min();
  return item;
}
}  // namespace

TEST(ItemListModel, RowsCarryTheItemsFieldsAndIds) {
  ItemListModel model;
  model.setItems({memory("a"), memory("b", "outro")});
  ASSERT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.data(model.index(1), Qt::DisplayRole).toString(), QString::fromUtf8("Título b"));
  EXPECT_EQ(model.data(model.index(1), ItemListModel::IdRole).toString(), QString("memories/b"));
  EXPECT_EQ(model.data(model.index(1), ItemListModel::SummaryRole).toString(), QString("outro"));
  EXPECT_EQ(model.data(model.index(0), ItemListModel::KindRole).toString(), QString("memories"));
  EXPECT_EQ(model.row(std::string("memories/b")), 1);
  // An unknown id gives -1 and a row past the end gives null, so callers have to test for both.
  EXPECT_EQ(model.row(std::string("memories/z")), -1);
  EXPECT_EQ(model.item(2), nullptr);
}

TEST(ItemListModel, SameRowsRefreshWithoutAReset) {
  ItemListModel model;
  model.setItems({memory("a"), memory("b")});
  // The spies are attached after the first setItems, whose own announcement must not be counted.
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
  model.setItems({memory("a", "novo"), memory("b")});
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(model.data(model.index(0), ItemListModel::SummaryRole).toString(), QString("novo"));
  model.setItems({memory("b")});
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(model.rowCount(), 1);
}

}  // namespace quillbay::app
