#pragma once

// Listing, loading, saving and trashing the library's items.
#include "store/Item.h"
#include "store/Kind.h"
#include "store/LibraryHome.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillbay {

class ItemStore {
public:
    explicit ItemStore(LibraryHome library) : library_(std::move(library)) {}

    // With the lock held: one item (none when absent), and every item of the kinds, newest first.
    static std::optional<Item> load(const Locked& held, Kind kind, std::string_view name);
    static std::vector<Item> catalog(const Locked& held, std::span<const Kind> kinds);

    // Each under the lock of its own.
    std::vector<Item> items(std::span<const Kind> kinds) const;
    std::optional<Item> memory(std::string_view name) const;
    Item save(Kind kind, std::string_view name, std::string_view title, std::string_view body,
              const std::optional<std::string>& version) const;
    void remove(const Item& item) const;

private:
    LibraryHome library_;
};

} // namespace quillbay
