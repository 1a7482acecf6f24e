#include "core/store/ItemCache.h"
#include "core/store/FileTime.h"

#include "core/support/Descriptor.h"
#include "core/support/Failure.h"
#include "core/support/FolderWatch.h"
#include "core/support/Parallel.h"

#include <algorithm>
#include <cerrno>

namespace quillbay {

namespace {

// The library's clock in nanoseconds since the epoch, as the file times are measured.
std::int64_t nowOf(const LibraryHome& library) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(library.host().now().time_since_epoch()).count();
}

// The names in the open folder at `path`, in byte order, without the ignored ones.
std::vector<std::string> namesIn(const OpenFolder& folder, const fs::path& path) {
    std::vector<std::string> names;
    if (int error = folder.list(names)) throwErrno(error, path);
    std::erase_if(names, [](const std::string& name) { return ItemStore::ignored(name); });
    std::sort(names.begin(), names.end());
    return names;
}

// `a` followed by `tail` against `b` followed by `tail`, byte by byte, without joining them.
int compareWithTail(std::string_view a, std::string_view b, std::string_view tail) {
    std::size_t common = std::min(a.size(), b.size());
    if (int c = a.substr(0, common).compare(b.substr(0, common)); c != 0) return c;
    auto at = [&](std::string_view s, std::size_t i) -> int {
        if (i < s.size()) return static_cast<unsigned char>(s[i]);
        return i - s.size() < tail.size() ? static_cast<unsigned char>(tail[i - s.size()]) : -1;
    };
    for (std::size_t i = common;; ++i) {
        int x = at(a, i), y = at(b, i);
        if (x != y) return x < y ? -1 : 1;
        if (x < 0) return 0;
    }
}

// The listing's order: newest first, then by kind in the order asked, then by file name.
struct ListingOrder {
    std::span<const Kind> kinds;
    std::size_t rank(Kind kind) const {
        return static_cast<std::size_t>(std::find(kinds.begin(), kinds.end(), kind) - kinds.begin());
    }
    bool operator()(const std::shared_ptr<const Item>& a, const std::shared_ptr<const Item>& b) const {
        if (a->modified != b->modified) return a->modified > b->modified;
        if (a->kind != b->kind) return rank(a->kind) < rank(b->kind);
        return compareWithTail(a->name, b->name, suffix(a->kind)) < 0;
    }
};

bool distinct(std::span<const Kind> kinds) {
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (std::find(kinds.begin() + static_cast<std::ptrdiff_t>(i) + 1, kinds.end(), kinds[i]) != kinds.end())
            return false;
    return true;
}

}  // namespace

// What one listing found: the items that changed (before, after; either may be none) and the first failure.
struct ItemCache::Listed {
    std::vector<std::pair<std::shared_ptr<const Item>, std::shared_ptr<const Item>>> changes;
    std::exception_ptr failure;
};

ItemCache::ItemCache(Watch watch) : watch_(watch == Watch::kernel ? std::make_unique<FolderWatch>() : nullptr) {}

ItemCache::~ItemCache() = default;

void ItemCache::drainWatch() {
    if (!watch_) return;
    std::vector<FolderWatch::Change> changes;
    if (!watch_->drain(changes)) {
        for (auto& [path, folder] : folders_) folder.known = false;
        return;
    }
    for (const FolderWatch::Change& change : changes) {
        if (ItemStore::ignored(change.name)) continue;  // each save's temporary file
        for (auto& [path, folder] : folders_) {
            if (change.watch < 0 || folder.watch != change.watch) continue;
            if (change.name.empty()) folder.known = false;
            else folder.pending.insert(change.name);
            // A folder no longer listed would gather names without end: past this, it is looked at whole.
            if (folder.pending.size() > maximumPending) {
                folder.pending.clear();
                folder.known = false;
            }
        }
    }
}

// The folder at `path`, open, when it is still the one the cache watches; else nothing.
std::unique_ptr<const OpenFolder> ItemCache::openWatched(const LibraryHome& library, const fs::path& path,
                                                         const Folder& folder) {
    std::unique_ptr<const OpenFolder> open;
    FileStatus self;
    if (library.host().disk->openFolder(path, open) != 0 || open->status(self) != 0 || self.device != folder.device ||
        self.inode != folder.inode)
        return nullptr;
    return open;
}

void ItemCache::verify(const LibraryHome& library, Kind kind, Folder& folder) {
    const std::int64_t now = nowOf(library);
    if (kind == Kind::skills || !folder.known || folder.watch < 0 ||
        (now >= folder.fullLook && now - folder.fullLook < std::chrono::nanoseconds(fullLookInterval).count()))
        return;
    std::unique_ptr<const OpenFolder> fd = openWatched(library, library.root() / std::string(id(kind)), folder);
    if (!fd) {
        folder.known = false;  // the look under the lock finds out what happened
        return;
    }
    std::vector<std::pair<const std::string*, const Entry*>> entries;
    entries.reserve(folder.entries.size());
    for (const auto& [file, entry] : folder.entries)
        if (entry.item) entries.emplace_back(&file, &entry);
    std::vector<char> suspect(entries.size(), 0);
    parallelRanges(entries.size(), 256, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            FileStatus info;
            ++looks_;
            suspect[i] = fd->status(*entries[i].first, info) != 0 || stampOf(info) != entries[i].second->stamp;
        }
    });
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (suspect[i]) folder.pending.insert(*entries[i].first);
    if (folder.pending.size() > maximumPending) {
        folder.pending.clear();
        folder.known = false;
    }
    folder.fullLook = now;
}

void ItemCache::prefetch(const LibraryHome& library, Kind kind, Folder& folder) {
    if (kind == Kind::skills || !folder.known || folder.watch < 0 || folder.pending.empty()) return;
    // Read in the watched folder itself: its path may lead elsewhere for a moment (a home renamed and back).
    std::unique_ptr<const OpenFolder> fd = openWatched(library, library.root() / std::string(id(kind)), folder);
    if (!fd) return;
    const std::string_view tail = suffix(kind);
    std::vector<std::string> names;
    for (const std::string& file : folder.pending)
        if (file.ends_with(tail) && !ItemStore::ignored(file)) names.push_back(file);
    std::vector<std::optional<std::optional<Entry>>> found(names.size());  // outer none: left for the lock
    parallelRanges(names.size(), 32, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const std::int64_t readAt = nowOf(library);
            try {
                FileStamp stamp;
                std::string_view name = std::string_view(names[i]).substr(0, names[i].size() - tail.size());
                std::optional<Item> item = ItemStore::read(library, kind, name, &stamp, fd.get());
                if (item) {
                    ++reads_;
                    found[i].emplace(
                        Entry{stamp, readAt, stamp.links, std::make_shared<const Item>(std::move(*item)), nullptr});
                } else {
                    found[i].emplace(std::nullopt);
                }
            } catch (...) {
                // A failure is read again, and reported, under the lock.
            }
        }
    });
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!found[i]) continue;
        folder.prefetched.insert_or_assign(names[i], std::move(*found[i]));
        folder.pending.erase(names[i]);
    }
}

void ItemCache::look(const LibraryHome& library, Kind kind, Folder& folder, Listed& listed, bool ahead) {
    const fs::path path = library.root() / std::string(id(kind));
    std::unique_ptr<const OpenFolder> fd;
    if (int error = library.host().disk->openFolder(path, fd)) throwErrno(error, path);
    FileStatus self;
    if (int error = fd->status(self)) throwErrno(error, path);
    const std::uint64_t device = self.device, inode = self.inode;
    const std::int64_t now = nowOf(library);
    // Skills are read whole each time, so they gain nothing from a watch.
    // Watched without a break since the entries were read: every change since then was reported, so an equal
    // stamp is proof enough, young or not (a second name made elsewhere changes the link count).
    const bool watched =
        kind != Kind::skills && folder.known && folder.watch >= 0 && folder.device == device && folder.inode == inode;
    const bool full = !watched;

    // The names to look at, each with what the cache holds for it and whether only a new read will do.
    struct Look {
        std::string file;
        const Entry* old;
        bool reread;
        enum class Outcome { gone, kept, fresh } outcome = Outcome::gone;  // gone: nothing listed under that name now
        Entry fresh;
        bool decided = false;  // read before the lock and not reported since
    };
    using Outcome = Look::Outcome;
    std::vector<Look> looks;
    // What was reported is read again whatever its stamp.
    std::set<std::string> reported = std::move(folder.pending);
    folder.pending.clear();
    if (full) {
        // Everything is looked at now; what changes from here on is reported next time.
        for (const auto& [file, entry] : folder.prefetched) reported.insert(file);
        folder.prefetched.clear();
        folder.known = false;
        // Watched before the names are read, so no change made during this look goes unreported.
        // An in-memory disk has no descriptor for the kernel to watch.
        const int watch =
            watch_ && kind != Kind::skills && fd->descriptor() >= 0 ? watch_->watch(fd->descriptor()) : -1;
        if (watch_ && folder.watch >= 0 && folder.watch != watch) watch_->unwatch(folder.watch);
        folder.watch = watch;
        if (ahead && watch < 0) {
            // Unwatched, a read ahead proves nothing: the look under the lock reads it all.
            folder.pending = std::move(reported);
            return;
        }
        folder.device = device;
        folder.inode = inode;
        std::vector<std::string> names;
        try {
            names = namesIn(*fd, path);
        } catch (...) {
            folder.pending = std::move(reported);
            throw;
        }
        for (std::string& file : names) {
            auto old = folder.entries.find(file);
            bool reread = kind == Kind::skills || reported.contains(file);
            looks.push_back(
                {std::move(file), old == folder.entries.end() ? nullptr : &old->second, reread, Outcome::gone, {}});
        }
    } else {
        // Failures and files with other names elsewhere are looked at again as a full look would.
        std::set<std::string> names = reported;
        names.insert(folder.unsettled.begin(), folder.unsettled.end());
        for (const auto& [file, entry] : folder.prefetched) names.insert(file);
        for (const std::string& file : names) {
            if (ItemStore::ignored(file)) continue;
            auto old = folder.entries.find(file);
            Look look{
                file, old == folder.entries.end() ? nullptr : &old->second, reported.contains(file), Outcome::gone, {}};
            if (auto read = folder.prefetched.find(file); read != folder.prefetched.end() && !look.reread) {
                look.decided = true;
                if (read->second) {
                    look.outcome = Outcome::fresh;
                    look.fresh = *read->second;
                }
            }
            looks.push_back(std::move(look));
        }
    }

    const std::int64_t window = std::chrono::nanoseconds(racyWindow).count();
    const std::string_view tail = suffix(kind);
    parallelRanges(looks.size(), 32, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            Look& look = looks[i];
            if (look.decided) continue;
            if (!look.file.ends_with(tail)) {
                // Listed as a failure for as long as the name is there.
                FileStatus info;
                if (!full && fd->status(look.file, info) == ENOENT) continue;
                look.outcome = Outcome::fresh;
                look.fresh =
                    Entry{{}, 0, 1, nullptr, std::make_exception_ptr(Failure("Arquivo inesperado: " + look.file))};
                continue;
            }
            if (!look.reread && look.old && look.old->item) {
                FileStatus info;
                ++looks_;
                if (fd->status(look.file, info) == 0 && info.type == FileType::regular) {
                    const FileStamp stamp = stampOf(info);
                    // A file with other names is edited unreported, so the watch vouches only for single names.
                    const bool vouched = watched && stamp.links <= 1;
                    if (stamp == look.old->stamp &&
                        (vouched || look.old->readAt - std::max(stamp.modified, stamp.changed) >= window)) {
                        look.outcome = Outcome::kept;
                        continue;
                    }
                }
            }
            // Taken before the read, so a change during the read falls inside the window.
            const std::int64_t readAt = nowOf(library);
            try {
                FileStamp stamp;
                std::string_view name = std::string_view(look.file).substr(0, look.file.size() - tail.size());
                if (std::optional<Item> item = ItemStore::read(library, kind, name, &stamp, fd.get())) {
                    ++reads_;
                    look.outcome = Outcome::fresh;
                    look.fresh =
                        Entry{stamp, readAt, stamp.links, std::make_shared<const Item>(std::move(*item)), nullptr};
                }
            } catch (...) {
                ++reads_;
                look.outcome = Outcome::fresh;
                look.fresh = Entry{{}, readAt, 1, nullptr, std::current_exception()};
            }
        }
    });

    // A file that gained a name was reported under the new name only; its old name may be in this folder too, with
    // an entry that believes it has one name. Only a full look finds it.
    if (!full) {
        for (const Look& look : looks) {
            if (look.outcome == Outcome::fresh && look.fresh.links > 1 && (!look.old || look.old->links <= 1)) {
                folder.pending = std::move(reported);
                folder.known = false;
                ItemCache::look(library, kind, folder, listed, ahead);
                return;
            }
        }
    }

    auto record = [&](const std::shared_ptr<const Item>& before, const std::shared_ptr<const Item>& after) {
        if (before != after) listed.changes.emplace_back(before, after);
    };
    folder.prefetched.clear();
    auto unsettled = [](const Entry& entry) { return entry.failure || entry.links > 1; };
    if (full) {
        // Both in name order: merge the looks into the entries, dropping the names no longer there.
        auto at = folder.entries.begin();
        auto drop = [&] {
            record(at->second.item, nullptr);
            at = folder.entries.erase(at);
        };
        for (Look& look : looks) {
            while (at != folder.entries.end() && at->first < look.file) drop();
            const bool here = at != folder.entries.end() && at->first == look.file;
            if (look.outcome == Outcome::kept) {
                ++at;
            } else if (look.outcome == Outcome::fresh) {
                record(here ? at->second.item : nullptr, look.fresh.item);
                if (here) (at++)->second = std::move(look.fresh);
                else folder.entries.emplace_hint(at, std::move(look.file), std::move(look.fresh));
            } else if (here) {
                drop();
            }
        }
        while (at != folder.entries.end()) drop();
        folder.unsettled.clear();
        for (const auto& [file, entry] : folder.entries)
            if (unsettled(entry)) folder.unsettled.insert(folder.unsettled.end(), file);
        folder.fullLook = now;
        folder.known = true;
    } else {
        for (Look& look : looks) {
            if (look.outcome == Outcome::kept) continue;
            auto old = folder.entries.find(look.file);
            std::shared_ptr<const Item> before = old == folder.entries.end() ? nullptr : old->second.item;
            if (look.outcome == Outcome::fresh) {
                record(before, look.fresh.item);
                if (unsettled(look.fresh)) folder.unsettled.insert(look.file);
                else folder.unsettled.erase(look.file);
                folder.entries.insert_or_assign(std::move(look.file), std::move(look.fresh));
            } else if (old != folder.entries.end()) {
                record(before, nullptr);
                folder.unsettled.erase(look.file);
                folder.entries.erase(old);
            }
        }
    }
    for (const std::string& file : folder.unsettled) {
        if (const Entry& entry = folder.entries.at(file); entry.failure) {
            listed.failure = entry.failure;
            break;
        }
    }
}

std::shared_ptr<const ItemCache::Snapshot> ItemCache::snapshot(const LibraryHome& library,
                                                               std::span<const Kind> kinds) {
    // Held throughout, so no other listing of this process changes the entries between the looks and the order.
    std::lock_guard listing(listing_);
    const bool cacheable = distinct(kinds) && std::find(kinds.begin(), kinds.end(), Kind::skills) == kinds.end();
    const bool incremental = cacheable && last_ && lastRoot_ == library.root() &&
                             std::equal(kinds.begin(), kinds.end(), lastKinds_.begin(), lastKinds_.end());

    // What the watch cannot report is checked by stamps before the lock is taken: a file found changed is read
    // again under the lock like one the kernel reported.
    // A folder not watched yet is looked at whole ahead of the lock as well, its watch made first: then the look
    // under the lock has only what was reported since.
    drainWatch();
    Listed listed;
    for (Kind kind : kinds) {
        Folder& folder = folders_[(library.root() / std::string(id(kind))).string()];
        if (watch_ && kind != Kind::skills && !folder.known) {
            Listed ahead;
            try {
                look(library, kind, folder, ahead, true);
            } catch (...) {
                folder.known = false;  // the look under the lock meets it again
            }
            listed.changes.insert(listed.changes.end(), std::make_move_iterator(ahead.changes.begin()),
                                  std::make_move_iterator(ahead.changes.end()));
        }
        verify(library, kind, folder);
        prefetch(library, kind, folder);
    }

    try {
        library.locked([&](const Locked& held) {
            drainWatch();
            for (Kind kind : kinds) {
                Folder& folder = folders_[(held.library().root() / std::string(id(kind))).string()];
                try {
                    look(held.library(), kind, folder, listed);
                } catch (...) {
                    folder.known = false;
                    listed.failure = std::current_exception();
                }
                // As a walk in order: the first failure is the one reported.
                if (listed.failure) std::rethrow_exception(listed.failure);
            }
        });
    } catch (...) {
        // The looks may have changed entries the order does not show.
        if (listed.failure || !listed.changes.empty()) {
            last_.reset();
            lastKinds_.clear();
            order_.clear();
        }
        throw;
    }

    if (incremental && listed.changes.empty()) return last_;
    bool rebuilt = !incremental;
    if (incremental) {
        ListingOrder order{kinds};
        for (const auto& [before, after] : listed.changes) {
            if (before) {
                auto [first, last] = std::equal_range(order_.begin(), order_.end(), before, order);
                auto at = std::find(first, last, before);
                if (at == last) {
                    rebuilt = true;
                    break;
                }
                order_.erase(at);
            }
            if (after) order_.insert(std::upper_bound(order_.begin(), order_.end(), after, order), after);
        }
    }
    if (rebuilt) {
        // Kind by kind and name by name, then newest first keeping that order among equal times.
        order_.clear();
        for (Kind kind : kinds)
            for (const auto& [file, entry] : folders_[(library.root() / std::string(id(kind))).string()].entries)
                if (entry.item) order_.push_back(entry.item);
        std::stable_sort(order_.begin(), order_.end(),
                         [](const auto& a, const auto& b) { return a->modified > b->modified; });
    }
    last_ = std::make_shared<const Snapshot>(order_);
    lastRoot_ = library.root();
    if (cacheable) lastKinds_.assign(kinds.begin(), kinds.end());
    else lastKinds_.clear();
    return last_;
}

}  // namespace quillbay
