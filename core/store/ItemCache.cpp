#include "store/ItemCache.h"

#include <algorithm>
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
    const std::int64_t window = std::chrono::nanoseconds(racyWindow).count();
    std::mutex seenMutex;
    std::unordered_map<std::string, Entry> seen;

    auto loader = [&](Kind kind, const std::string& name) -> std::optional<Item> {
        if (kind == Kind::skills) return ItemStore::load(held, kind, name);
        std::string key = std::string(id(kind)) + "/" + name;
        fs::path path = held.library().location(kind, name);
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            const FileStamp now = stampOf(info);
            std::optional<Entry> kept;
            {
                std::lock_guard lock(mutex_);
                auto found = entries_.find(key);
                if (found != entries_.end() && found->second.stamp == now &&
                    found->second.readAt - std::max(now.modified, now.changed) >= window)
                    kept = found->second;
            }
            if (kept) {
                Item item = *kept->item;
                std::lock_guard lock(seenMutex);
                seen.emplace(std::move(key), std::move(*kept));
                return item;
            }
        }
        // Taken before the read, so a change during the read falls inside the window.
        const std::int64_t readAt = clock_();
        FileStamp stamp;
        std::optional<Item> item = ItemStore::load(held, kind, name, &stamp);
        ++reads_;
        if (item) {
            std::lock_guard lock(seenMutex);
            seen.insert_or_assign(std::move(key), Entry{kind, stamp, readAt, std::make_shared<const Item>(*item)});
        }
        return item;
    };
    std::vector<Item> items = ItemStore::catalog(held, kinds, loader);

    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const auto& entry) {
        return std::find(kinds.begin(), kinds.end(), entry.second.kind) != kinds.end();
    });
    entries_.merge(seen);
    return items;
}

} // namespace quillbay
