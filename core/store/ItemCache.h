#pragma once

// The items of a long-lived process kept between listings, re-read only when their file changed.
#include "core/store/ItemStore.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace quillbay {

class FolderWatch;

// As Git does for its index: an item is kept with the stamp of the file it was read from (device, inode, size,
// modification and change times in nanoseconds) and read again whenever the stamp differs. File times come from a
// coarse clock, so a rewrite soon after a read can leave the stamp as it was: an entry read less than `racyWindow`
// after its file's last modification or change is never trusted and is read again next time. The time is the
// library host's clock, the one file times are measured against.
//
// And as Git's file system monitor does: while the kernel watches a folder (inotify, on local file systems), the
// files it reports no change for are not looked at again; those it reports are read again whatever their stamp.
// A watch cannot see an edit made through a second hard link in another folder, nor a write through a shared
// memory map, so files with more than one link are looked at each time, and every file's stamp is checked again
// at least every `fullLookInterval`, before the lock is taken so that the check keeps no other operation waiting.
class ItemCache {
public:
    static constexpr std::chrono::seconds racyWindow{2};
    static constexpr std::chrono::seconds fullLookInterval{2};
    static constexpr std::size_t maximumPending = 4096;
    // The listing as items shared with the cache: nothing is copied, and an unchanged listing is the same snapshot.
    using Snapshot = ItemSnapshot;
    enum class Watch { kernel, none };

    // The files are reached through each library's disk; one without kernel descriptors (an in-memory one) is
    // never watched, so each listing looks at it whole.
    explicit ItemCache(Watch watch = Watch::kernel);
    ~ItemCache();

    // Exactly what ItemStore::catalog gives for the kinds under the library's lock, and the same failure. Memories
    // and server definitions come from the cache; skills are always read (their version covers the whole folder).
    // Only the looks at the folders hold the lock; the order and the snapshot are made once it is released.
    std::shared_ptr<const Snapshot> snapshot(const LibraryHome& library, std::span<const Kind> kinds);

    // How many item files were read, and how many were looked at (a stat), so far.
    std::size_t reads() const { return reads_; }
    std::size_t looks() const { return looks_; }

private:
    struct Entry {
        FileStamp stamp;
        std::int64_t readAt = 0;
        std::uint64_t links = 1;
        std::shared_ptr<const Item> item;  // none when the name lists as a failure
        std::exception_ptr failure;
    };
    struct Folder {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        int watch = -1;
        // `entries` holds every name of the folder at the last look, and `pending` the names reported since.
        bool known = false;
        std::int64_t fullLook = 0;             // when every stamp was last checked, by the library's clock
        std::map<std::string, Entry> entries;  // by file name, the listing order
        std::set<std::string> unsettled;       // of those, the failures and the files with more than one name
        std::set<std::string> pending;
        // Reported names read before the lock was taken (none: nothing was there). Used as read unless the kernel
        // reports them again by the time the lock is held.
        std::map<std::string, std::optional<Entry>> prefetched;
    };
    struct Listed;

    void drainWatch();
    static std::unique_ptr<const OpenFolder> openWatched(const LibraryHome& library, const fs::path& path,
                                                         const Folder& folder);
    void verify(const LibraryHome& library, Kind kind, Folder& folder);
    void prefetch(const LibraryHome& library, Kind kind, Folder& folder);
    // `ahead`: before the lock is taken, only where a watch can be made; the look under the lock then proves it.
    void look(const LibraryHome& library, Kind kind, Folder& folder, Listed& listed, bool ahead = false);

    std::unique_ptr<FolderWatch> watch_;
    std::mutex listing_;                     // one listing at a time
    std::map<std::string, Folder> folders_;  // by folder path, so one cache may serve several homes
    // The last snapshot, its kinds, and its items in order, kept up to date one change at a time.
    fs::path lastRoot_;
    std::vector<Kind> lastKinds_;
    Snapshot order_;
    std::shared_ptr<const Snapshot> last_;
    std::atomic<std::size_t> reads_{0};
    std::atomic<std::size_t> looks_{0};
};

}  // namespace quillbay
