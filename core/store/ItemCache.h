#pragma once

// The items of a long-lived process kept between listings, re-read only when their file changed.
#include "store/ItemStore.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace quillbay {

// As Git does for its index: an item is kept with the stamp of the file it was read from (device, inode, size,
// modification and change times in nanoseconds) and read again whenever the stamp differs. File times come from a
// coarse clock, so a rewrite soon after a read can leave the stamp as it was: an entry read less than `racyWindow`
// after its file's last modification or change is never trusted and is read again next time.
class ItemCache {
public:
    static constexpr std::chrono::seconds racyWindow{2};
    // Nanoseconds since the epoch, the clock the file times are measured against.
    using Clock = std::function<std::int64_t()>;

    ItemCache();
    explicit ItemCache(Clock clock);

    // With the lock held: exactly what ItemStore::catalog gives for the kinds. Memories and server definitions
    // come from the cache when their stamp is unchanged; skills are always read (their version covers the whole
    // folder). On a failure the cache is left as it was.
    std::vector<Item> catalog(const Locked& held, std::span<const Kind> kinds);

    // How many item files were read so far (reused items are not counted).
    std::size_t reads() const { return reads_; }

private:
    struct Entry {
        Entry(Kind kind, FileStamp stamp, std::int64_t readAt, std::shared_ptr<const Item> item, std::uint64_t seen)
            : kind(kind), stamp(stamp), readAt(readAt), item(std::move(item)), seen(seen) {}
        Kind kind;
        FileStamp stamp;
        std::int64_t readAt;
        std::shared_ptr<const Item> item;
        std::atomic<std::uint64_t> seen;  // the last listing that found it unchanged
    };

    Clock clock_;
    std::mutex listing_;  // one listing at a time: while one runs, only it changes the entries, and only at its end
    std::uint64_t generation_ = 0;
    std::unordered_map<std::string, Entry> entries_;  // by file path, so one cache may serve several homes
    std::atomic<std::size_t> reads_{0};
};

} // namespace quillbay
