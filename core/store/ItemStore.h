#pragma once

// Listing, loading, saving and trashing the library's items.
#include "core/store/Item.h"
#include "core/store/Kind.h"
#include "core/store/LibraryHome.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillbay {

// What the file system says of an item's file when it was read: equal stamps, taken apart in time, mean the
// file was not rewritten in between (unless both fall in one tick of the file clock; see ItemCache).
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds since the epoch
    std::int64_t changed = 0;   // the inode's change time, nanoseconds since the epoch
    std::uint64_t links = 0;    // how many names the file has
    bool operator==(const FileStamp&) const = default;
};

struct FileStatus;
// The stamp of a file the disk has looked at.
FileStamp stampOf(const FileStatus& status);

class ItemStore {
public:
    explicit ItemStore(LibraryHome library) : library_(std::move(library)) {}

    // With the lock held: one item (none when absent), and every item of the kinds, newest first. A server
    // file that is not JSON fails with a Failure naming the line, the column and the file.
    // `stamp`, when given, receives the stamp of the file the item was read from (a skill's SKILL.md).
    static std::optional<Item> load(const Locked& held, Kind kind, std::string_view name, FileStamp* stamp = nullptr);
    // The same without the lock, for a reader that proves afterwards, under the lock, that the file has not
    // changed since (the item cache, by its kernel watch). With `folder` (the kind's folder, open on the library's
    // disk), a memory or server file is opened in that folder, whatever its path leads to meanwhile.
    static std::optional<Item> read(const LibraryHome& library, Kind kind, std::string_view name, FileStamp* stamp,
                                    const OpenFolder* folder = nullptr);
    static std::vector<Item> catalog(const Locked& held, std::span<const Kind> kinds);
    // The same listing, each item obtained through `load` (called from several threads at once).
    using Loader = std::function<std::optional<Item>(Kind kind, const std::string& name)>;
    static std::vector<Item> catalog(const Locked& held, std::span<const Kind> kinds, const Loader& load);
    // Entries of a kind's folder that are no item and never listed: Finder's ".DS_Store" and what an interrupted
    // write left behind.
    static bool ignored(std::string_view file);

    // Each under the lock of its own.
    std::vector<Item> items(std::span<const Kind> kinds) const;
    std::optional<Item> memory(std::string_view name) const;
    Item save(Kind kind, std::string_view name, std::string_view title, std::string_view body,
              const std::optional<std::string>& version) const;
    void remove(const Item& item) const;

private:
    LibraryHome library_;
};

}  // namespace quillbay
