#include "store/ItemCache.h"

#include "support/Descriptor.h"

#include <algorithm>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <time.h>

namespace quillbay {

namespace {

std::int64_t nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

std::int64_t realNow() {
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
}

FileStamp stampOf(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::int64_t>(info.st_size), nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
}

} // namespace

ItemCache::ItemCache() : clock_(realNow) {}

ItemCache::ItemCache(Clock clock) : clock_(std::move(clock)) {}

std::vector<Item> ItemCache::catalog(const Locked& held, std::span<const Kind> kinds) {
    std::lock_guard listing(listing_);
    const std::uint64_t generation = ++generation_;
    const std::int64_t window = std::chrono::nanoseconds(racyWindow).count();
    struct Fresh {
        std::string key;
        Kind kind;
        FileStamp stamp;
        std::int64_t readAt;
        std::shared_ptr<const Item> item;
    };
    std::mutex freshMutex;
    std::vector<Fresh> fresh;
    // Each kind's folder, open once, so a file is looked at without walking its whole path again.
    struct Folder {
        std::string prefix;
        Descriptor fd;
    };
    std::map<Kind, Folder> folders;
    for (Kind kind : kinds) {
        fs::path folder = held.library().root() / std::string(id(kind));
        folders[kind] = {folder.string() + "/", Descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))};
    }

    // Runs on several threads at once; the entries are only read here, so looking them up takes no lock.
    auto loader = [&](Kind kind, const std::string& name) -> std::optional<Item> {
        if (kind == Kind::skills) return ItemStore::load(held, kind, name);
        const Folder& folder = folders.at(kind);
        const std::string file = name + std::string(suffix(kind));
        std::string key = folder.prefix + file;
        struct stat info {};
        if (folder.fd.open() && ::fstatat(folder.fd.get(), file.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode)) {
            const FileStamp now = stampOf(info);
            auto found = entries_.find(key);
            if (found != entries_.end() && found->second.stamp == now &&
                found->second.readAt - std::max(now.modified, now.changed) >= window) {
                found->second.seen.store(generation, std::memory_order_relaxed);
                return *found->second.item;
            }
        }
        // Taken before the read, so a change during the read falls inside the window.
        const std::int64_t readAt = clock_();
        FileStamp stamp;
        std::optional<Item> item = ItemStore::load(held, kind, name, &stamp);
        ++reads_;
        if (item) {
            std::lock_guard lock(freshMutex);
            fresh.push_back({std::move(key), kind, stamp, readAt, std::make_shared<const Item>(*item)});
        }
        return item;
    };
    std::vector<Item> items = ItemStore::catalog(held, kinds, loader);

    // Listed without failure: what was not found again goes, what was read is kept.
    std::erase_if(entries_, [&](const auto& entry) {
        return std::find(kinds.begin(), kinds.end(), entry.second.kind) != kinds.end() &&
               entry.second.seen.load(std::memory_order_relaxed) != generation;
    });
    for (Fresh& entry : fresh) {
        entries_.erase(entry.key);
        entries_.try_emplace(std::move(entry.key), entry.kind, entry.stamp, entry.readAt, std::move(entry.item), generation);
    }
    return items;
}

} // namespace quillbay
