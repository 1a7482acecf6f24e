// Library's item operations, over ItemStore and ItemCache.
#include "core/library/Library.h"

#include "core/store/ItemCache.h"
#include "core/store/ItemStore.h"

namespace quillbay {

// Passes held_ where the Library methods below pass home_, so no ItemStore object is built for the
// lookup.
std::optional<Item> LockedLibrary::load(Kind kind, std::string_view name) const {
    return ItemStore::load(held_, kind, name);
}

std::vector<Item> LockedLibrary::catalog(std::span<const Kind> kinds) const { return ItemStore::catalog(held_, kinds); }

std::vector<Item> Library::items(std::span<const Kind> kinds) const { return ItemStore(home_).items(kinds); }

// Returns shared, read-only items taken through the caller's cache, without copying them.
std::shared_ptr<const ItemSnapshot> Library::snapshot(std::span<const Kind> kinds, ItemCache& cache) const {
    return cache.snapshot(home_, kinds);
}

// Copied once the lock is released, so the copies keep no other operation waiting.
std::vector<Item> Library::items(std::span<const Kind> kinds, ItemCache& cache) const {
    // This pointer keeps the snapshot and its items alive during the copy, even if the cache moves
    // on to another one meanwhile.
    std::shared_ptr<const ItemSnapshot> shared = snapshot(kinds, cache);
    std::vector<Item> items;
    items.reserve(shared->size());
    // The elements are pointers, so this copies the item itself, and a caller may change its copy
    // without touching the snapshot.
    for (const auto& item : *shared) items.push_back(*item);
    return items;
}

std::optional<Item> Library::memory(std::string_view name) const { return ItemStore(home_).memory(name); }

Item Library::save(Kind kind, std::string_view name, std::string_view title, std::string_view body,
                   const std::optional<std::string>& version) const {
    return ItemStore(home_).save(kind, name, title, body, version);
}

void Library::remove(const Item& item) const { ItemStore(home_).remove(item); }

}  // namespace quillbay
