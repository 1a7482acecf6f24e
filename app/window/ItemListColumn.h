#pragma once

#include "core/store/Item.h"
#include "core/store/Kind.h"

#include <QListView>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QMenu;
class QShortcut;
class QToolButton;

namespace quillbay::app {

class ItemListModel;
class ItemRowDelegate;
class SearchField;

// The item list's view: a right-click opens the row's menu without moving the selection.
class ItemListView : public QListView {
  Q_OBJECT
public:
  using QListView::QListView;

protected:
  void mousePressEvent(QMouseEvent* event) override;
};

// The column between the sidebar and the item detail on a library page: the header with the add
// menu, import and reload; the search field; the list of the visible items with its centred notice.
// It shows what it is given and reports what the user asks; the window decides.
class ItemListColumn : public QWidget {
  Q_OBJECT
public:
  explicit ItemListColumn(QWidget* parent = nullptr);

  void setKind(quillbay::Kind kind);
  // The visible items, in order (indices into every loaded item), and whether nothing is loaded.
  void setRows(std::shared_ptr<const std::vector<quillbay::Item>> all, std::vector<std::size_t> rows,
               bool libraryEmpty);
  void setItems(std::vector<quillbay::Item> visible, bool libraryEmpty);
  void setSelection(const std::optional<QString>& id);
  void setFilter(const QString& filter);
  void setSearchFocused(bool focused);
  void setLoading(bool loading);

  // For tests and the window's shortcuts.
  SearchField* searchField() const { return search_; }
  ItemListView* listView() const { return list_; }
  ItemListModel* model() const { return model_; }
  QToolButton* addButton() const { return add_; }
  QMenu* addMenu() const { return addMenu_; }
  QToolButton* importButton() const { return import_; }
  QToolButton* reloadButton() const { return reload_; }
  QLabel* notice() const { return notice_; }
  QWidget* spinner() const { return spinner_; }
  // The context menu of a row, as it would open on a right-click there.
  QMenu* rowMenu(const quillbay::Item& item);

signals:
  void addRequested();                         // the add button and Ctrl+N
  void newItemRequested(quillbay::Kind kind);  // an entry of the add menu
  void importRequested();
  void reloadRequested();
  void filterEdited(const QString& filter);
  void searchFocusChanged(bool focused);
  void selectionChosen(const QString& id);
  void editRequested(const quillbay::Item& item);
  void revealRequested(const quillbay::Item& item);
  void deleteRequested(const quillbay::Item& item);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void updateNotice();
  void updateIcons();
  void showRowMenu(const QPoint& position);

  quillbay::Kind kind_ = quillbay::Kind::memories;
  bool loading_ = false;
  bool libraryEmpty_ = true;
  QString filter_;
  bool applying_ = false;  // selection changes made by the window, not the user

  QWidget* header_;
  QToolButton* add_;
  QMenu* addMenu_;
  QToolButton* import_;
  QToolButton* reload_;
  SearchField* search_;
  ItemListView* list_;
  ItemListModel* model_;
  ItemRowDelegate* delegate_;
  QLabel* notice_;
  QWidget* spinner_;
};

}  // namespace quillbay::app
