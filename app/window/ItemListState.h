#pragma once

#include "core/library/Library.h"
#include "core/store/Item.h"
#include "core/store/Kind.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillbay {
class ItemCache;
}

namespace quillbay::app {

class NavigationState;
class TaskRunner;

// The loaded items of every kind, the search and the selection of the list the navigation's kind
// shows, without widgets. Lives on the main thread; reloads run through the task runner and land here
// on the main thread.
class ItemListState : public QObject {
  Q_OBJECT
public:
  // Work a reload runs in its worker ahead of the listing, so that nothing holds the library lock beside
  // it; what it gives back (if anything) runs on the main thread when the reload lands, before the list
  // changes.
  using Ahead = std::function<std::function<void()>()>;

  // The navigation outlives the list; so does the task runner, and every task it started.
  ItemListState(quillbay::Library library, const NavigationState& navigation, TaskRunner& tasks,
                QObject* parent = nullptr);
  ~ItemListState() override;

  // Every item of every kind, in the order of the last reload with saved items moved to the front.
  const std::vector<quillbay::Item>& items() const { return items_; }
  // The selected item's id ("memories/nota"), which may name no visible item.
  const std::optional<std::string>& selection() const { return selection_; }
  // The search text as typed, never trimmed.
  const QString& filter() const { return filter_; }
  bool searchFocused() const { return searchFocused_; }
  bool loading() const { return loading_; }
  // Whether a reload has ended, listed or failed.
  bool initialized() const { return initialized_; }

  // The items of the navigation's kind that match the search, in `items` order. Valid until items change.
  std::vector<const quillbay::Item*> visible() const;
  // The visible item whose id is the selection; none when the search hides it.
  const quillbay::Item* selected() const;
  // The names of the loaded items of a kind (the import sheet's `installed`).
  std::vector<std::string> installedNames(quillbay::Kind kind) const;
  // The loaded servers with an OAuth endpoint (the logins page's `servers`).
  std::vector<quillbay::Item> oauthServers() const;

  void setSelection(std::optional<std::string> id);
  // Typing in the search field; keeps a visible selection, else selects the first visible item.
  void setFilter(const QString& text);
  void setSearchFocused(bool value);
  // Clears the search and selects `id` (an item installed, a link followed).
  void select(const std::string& id);

  // Reloads every item, then selects `selecting` with the search cleared, or else keeps a visible
  // selection; dropped (not queued) while a reload runs. A failure keeps the list and the selection.
  void reload(std::optional<std::string> selecting = std::nullopt, Ahead ahead = {});
  // A saved item at the head of the list, in place of its older copy.
  void put(quillbay::Item item);  // a copy: the item may be one of the list this replaces

signals:
  void itemsChanged();
  void selectionChanged();
  void filterChanged();
  void searchFocusedChanged();
  void busyChanged();  // loading, initialized
  // A reload failed with this sentence.
  void reloadFailed(const QString& error);

private:
  struct Folded {
    std::string name;
    std::string title;
    std::string body;
  };
  struct Loaded;

  static Folded fold(const quillbay::Item& item);
  bool matches(std::size_t index) const;
  void kindChanged();
  void setItems(std::vector<quillbay::Item> items, std::vector<Folded> folded);
  void setLoading(bool value);
  void selectFirstVisibleUnlessSelected();

  quillbay::Library library_;
  const NavigationState& navigation_;
  TaskRunner& tasks_;
  // Reloads read again only the item files that changed; shared with the running reload.
  std::shared_ptr<quillbay::ItemCache> itemCache_;

  std::vector<quillbay::Item> items_;
  std::vector<Folded> folded_;  // items_' searchable texts, index for index
  std::optional<std::string> selection_;
  QString filter_;
  std::string foldedFilter_;
  bool searchFocused_ = false;
  bool loading_ = false;
  bool initialized_ = false;
};

}  // namespace quillbay::app
