#include "app/window/ItemListState.h"

#include "app/support/TaskRunner.h"
#include "app/window/NavigationState.h"
#include "core/store/ItemCache.h"
#include "core/support/SearchText.h"

#include <utility>

namespace quillbay::app {

using quillbay::Item;
using quillbay::Kind;

struct ItemListState::Loaded {
  std::vector<Item> items;
  std::vector<Folded> folded;
  std::optional<QString> failure;  // the listing's, kept apart so what ran ahead of it still lands
  std::function<void()> landing;   // what the work ahead gave back
};

ItemListState::ItemListState(quillbay::Library library, const NavigationState& navigation, TaskRunner& tasks,
                             QObject* parent)
    : QObject(parent),
      library_(std::move(library)),
      navigation_(navigation),
      tasks_(tasks),
      itemCache_(std::make_shared<quillbay::ItemCache>()) {
  connect(&navigation_, &NavigationState::kindChanged, this, &ItemListState::kindChanged);
}

ItemListState::~ItemListState() = default;

ItemListState::Folded ItemListState::fold(const Item& item) {
  return Folded{quillbay::searchText::folded(item.name), quillbay::searchText::folded(item.title),
                quillbay::searchText::folded(item.body)};
}

bool ItemListState::matches(std::size_t index) const {
  if (items_[index].kind != navigation_.kind()) return false;
  if (filter_.isEmpty()) return true;
  const Folded& folded = folded_[index];
  return quillbay::searchText::contains(folded.name, foldedFilter_) ||
         quillbay::searchText::contains(folded.title, foldedFilter_) ||
         quillbay::searchText::contains(folded.body, foldedFilter_);
}

std::vector<const Item*> ItemListState::visible() const {
  std::vector<const Item*> result;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (matches(i)) result.push_back(&items_[i]);
  return result;
}

const Item* ItemListState::selected() const {
  if (!selection_) return nullptr;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (matches(i) && items_[i].id() == *selection_) return &items_[i];
  return nullptr;
}

std::vector<std::string> ItemListState::installedNames(Kind kind) const {
  std::vector<std::string> names;
  for (const Item& item : items_)
    if (item.kind == kind) names.push_back(item.name);
  return names;
}

std::vector<Item> ItemListState::oauthServers() const {
  std::vector<Item> servers;
  for (const Item& item : items_)
    if (item.kind == Kind::mcps && item.oauthEndpoint()) servers.push_back(item);
  return servers;
}

void ItemListState::setSelection(std::optional<std::string> id) {
  if (selection_ == id) return;
  selection_ = std::move(id);
  emit selectionChanged();
}

void ItemListState::setFilter(const QString& text) {
  if (filter_ == text) return;
  filter_ = text;
  foldedFilter_ = quillbay::searchText::folded(text.toStdString());
  emit filterChanged();
  selectFirstVisibleUnlessSelected();
}

void ItemListState::setSearchFocused(bool value) {
  if (searchFocused_ == value) return;
  searchFocused_ = value;
  emit searchFocusedChanged();
}

void ItemListState::select(const std::string& id) {
  setFilter(QString());
  setSelection(id);
}

void ItemListState::kindChanged() {
  const Kind kind = navigation_.kind();
  setFilter(QString());
  // A selection of the new kind stays; otherwise the kind's first item.
  if (selection_) {
    for (const Item& item : items_)
      if (item.kind == kind && item.id() == *selection_) return;
  }
  std::optional<std::string> first;
  for (const Item& item : items_)
    if (item.kind == kind) {
      first = item.id();
      break;
    }
  setSelection(first);
}

void ItemListState::setItems(std::vector<Item> items, std::vector<Folded> folded) {
  items_ = std::move(items);
  folded_ = std::move(folded);
  emit itemsChanged();
}

void ItemListState::setLoading(bool value) {
  if (loading_ == value) return;
  loading_ = value;
  emit busyChanged();
}

void ItemListState::selectFirstVisibleUnlessSelected() {
  if (selected()) return;
  std::vector<const Item*> shown = visible();
  setSelection(shown.empty() ? std::nullopt : std::optional<std::string>(shown.front()->id()));
}

void ItemListState::reload(std::optional<std::string> selecting, Ahead ahead) {
  if (loading_) return;  // dropped, not queued
  setLoading(true);
  auto finish = [this] {
    setLoading(false);
    if (!initialized_) {
      initialized_ = true;
      emit busyChanged();
    }
  };
  tasks_.run(
      this,
      [library = library_, cache = itemCache_, ahead = std::move(ahead)](std::stop_token) {
        Loaded loaded;
        if (ahead) loaded.landing = ahead();
        try {
          loaded.items = library.items(quillbay::allKinds, *cache);
        } catch (...) {
          loaded.failure = task_detail::describe(std::current_exception());
          return loaded;
        }
        // Folded here, off the main thread: a large library's bodies take a while.
        loaded.folded.reserve(loaded.items.size());
        for (const Item& item : loaded.items) loaded.folded.push_back(fold(item));
        return loaded;
      },
      [this, selecting, finish](Loaded loaded) {
        if (loaded.landing) loaded.landing();
        if (loaded.failure) {
          emit reloadFailed(*loaded.failure);
          return finish();
        }
        setItems(std::move(loaded.items), std::move(loaded.folded));
        if (selecting) select(*selecting);
        selectFirstVisibleUnlessSelected();
        finish();
      },
      [this, finish](const QString& error) {
        emit reloadFailed(error);
        finish();
      });
}

void ItemListState::put(Item item) {
  std::vector<Item> items;
  std::vector<Folded> folded;
  items.reserve(items_.size() + 1);
  folded.reserve(items_.size() + 1);
  items.push_back(item);
  folded.push_back(fold(item));
  const std::string id = item.id();
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].id() == id) continue;
    items.push_back(std::move(items_[i]));
    folded.push_back(std::move(folded_[i]));
  }
  setItems(std::move(items), std::move(folded));
}

}  // namespace quillbay::app
