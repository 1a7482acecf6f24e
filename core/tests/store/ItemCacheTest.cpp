#include "core/store/ItemCache.h"
#include "core/library/Library.h"
#include "core/support/Descriptor.h"
#include "core/support/FolderWatch.h"
#include "core/tests/LibraryTestSupport.h"
#include "core/tests/MemoryDisk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace quillbay;
using namespace quillbay::testing;

namespace {

const Kind kinds[] = {Kind::memories, Kind::mcps};

using Time = WallClock::time_point;
using Now = std::function<Time()>;

Time realTime() { return WallClock::now(); }

// A clock far enough ahead that every entry counts as read long after its file last changed.
Time lateTime() { return realTime() + std::chrono::seconds(60); }

// The real clock moved on by a test's steps: ahead by `start`, and later as far as the test moves it.
struct MovableClock {
    std::shared_ptr<std::atomic<std::int64_t>> ahead;
    explicit MovableClock(std::chrono::seconds start)
        : ahead(std::make_shared<std::atomic<std::int64_t>>(std::chrono::nanoseconds(start).count())) {}
    void move(std::chrono::seconds by) const { *ahead += std::chrono::nanoseconds(by).count(); }
    Now clock() const {
        return [ahead = ahead] {
            return realTime() +
                   std::chrono::duration_cast<WallClock::duration>(std::chrono::nanoseconds(ahead->load()));
        };
    }
};

// The cache takes the time from the library's host.
Host hostAt(Now now) {
    Host host;
    host.now = std::move(now);
    return host;
}

void setModified(const fs::path& path, timespec when) {
    timespec times[2] = {{0, UTIME_OMIT}, when};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

timespec modifiedOf(const fs::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mtim;
}

// Rewrites a file in place (same inode), keeping what it held in size.
void overwrite(const fs::path& path, const std::string& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

// The listing or the failure it ends in.
struct Outcome {
    std::vector<Item> items;
    std::string failure;
    bool operator==(const Outcome&) const = default;
};

template <typename List>
Outcome outcome(List list) {
    try {
        return {list(), ""};
    } catch (const std::exception& error) {
        return {{}, error.what()};
    }
}

class ItemCacheTest : public ::testing::Test {
protected:
    TempFolder tmp;
    Library library{tmp / "home", tmp.path()};
    fs::path memories() const { return library.root() / "memories"; }
    void SetUp() override { library.initialize(); }
    // The same library on another clock.
    Library timed(Now now) const { return Library(library.home(), tmp.path(), hostAt(std::move(now))); }

    // Random saves, hand edits, same-size rewrites with the old time put back, renames, deletions, time changes and
    // broken files; after each, the cached listing must be the cold one.
    // A file given a second name outside the folder and edited through it is not reported by a watch: it is seen
    // once the clock passes the next full look.
    void randomSequence(ItemCache& cache, const MovableClock& time, unsigned seed, int steps,
                        std::chrono::milliseconds pause) {
        const Library clocked = timed(time.clock());
        std::mt19937 random(seed);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        auto name = [&] { return "note-" + std::to_string(pick(6)); };
        auto existing = [&]() -> std::optional<fs::path> {
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(memories())) files.push_back(entry.path());
            if (files.empty()) return std::nullopt;
            std::sort(files.begin(), files.end());
            return files[static_cast<std::size_t>(pick(static_cast<int>(files.size())))];
        };
        for (int step = 0; step < steps; ++step) {
            // Apart from the last read by more than one tick of the file clock, as time passes between real calls.
            std::this_thread::sleep_for(pause);
            int op = pick(10);
            std::optional<fs::path> file = existing();
            std::string what;
            if (op == 0 || !file) {
                std::string id = name();
                try {
                    std::optional<Item> current = loaded(library, Kind::memories, id);
                    library.save(Kind::memories, id, "Title " + std::to_string(pick(100)),
                                 "Body " + std::to_string(pick(1000)),
                                 current ? std::optional(current->version) : std::nullopt);
                } catch (const Failure&) {
                    // A broken file at that name: left for another step to mend.
                }
                what = "save " + id;
            } else if (op == 1) {
                writeText(*file, "# Edited " + std::to_string(pick(1000)) + "\n\nBy hand " +
                                     std::string(pick(30), 'x') + "\n");
                what = "hand edit";
            } else if (op == 2) {
                std::string bytes = readText(*file);
                if (bytes.empty()) continue;
                timespec before = modifiedOf(*file);
                bytes[bytes.size() / 2] = bytes[bytes.size() / 2] == 'a' ? 'b' : 'a';
                overwrite(*file, bytes);
                setModified(*file, before);
                what = "same-size rewrite";
            } else if (op == 3) {
                fs::rename(*file, memories() / (name() + ".md"));
                what = "rename";
            } else if (op == 4) {
                fs::remove(*file);
                what = "delete";
            } else if (op == 5) {
                setModified(*file, {1'700'000'000 + pick(1000), pick(1000) * 1000});
                what = "time change";
            } else if (op == 6) {
                writeText(*file, "# Broken \xff\n\nbytes\n");
                what = "broken";
            } else if (op == 7) {
                fs::path other = tmp / ("outside-" + std::to_string(step));
                fs::remove(other);  // left by an earlier sequence
                std::error_code linked;
                fs::create_hard_link(*file, other, linked);
                if (linked) continue;
                std::string bytes = readText(other);
                if (bytes.empty()) continue;
                timespec before = modifiedOf(other);
                bytes[bytes.size() / 2] = bytes[bytes.size() / 2] == 'c' ? 'd' : 'c';
                overwrite(other, bytes);
                setModified(other, before);
                time.move(ItemCache::fullLookInterval);
                what = "edit through a second name";
            } else if (op == 8) {
                fs::path stray = memories() / "stray.txt";
                if (fs::exists(stray)) fs::remove(stray);
                else writeText(stray, "x");
                what = "stray file";
            } else {
                writeText(library.root() / "mcps/web.json",
                          R"({"type":"http","url":"https://example.com/)" + std::to_string(pick(5)) + "\"}\n");
                what = "server";
            }
            Outcome cold = outcome([&] { return library.items(kinds); });
            Outcome cached = outcome([&] { return clocked.items(kinds, cache); });
            ASSERT_EQ(cached, cold) << "seed " << seed << ", step " << step << ": " << what;
        }
    }
};

TEST_F(ItemCacheTest, ListsExactlyWhatAColdReadListsThroughRandomChanges) {
    // Without a watch: with the real clock every entry is young and read again; with a late clock entries are
    // trusted, so only the stamps tell what changed. With a watch, only the kernel's reports do.
    for (ItemCache::Watch watch : {ItemCache::Watch::none, ItemCache::Watch::kernel}) {
        for (unsigned seed : {1u, 2u, 3u}) {
            MovableClock now(std::chrono::seconds(0));
            ItemCache real(watch);
            randomSequence(real, now, seed, 80, std::chrono::milliseconds(0));
            MovableClock late(std::chrono::seconds(60));
            ItemCache trusting(watch);
            randomSequence(trusting, late, seed + 100, 80, std::chrono::milliseconds(12));
            fs::remove_all(memories());
            fs::create_directories(memories());
        }
    }
}

TEST_F(ItemCacheTest, ReadsAgainOnlyWhatChangedAndNothingYoungerThanTheWindow) {
    for (int i = 0; i < 20; ++i) library.save(Kind::memories, "m" + std::to_string(i), "T", "Body", std::nullopt);

    ItemCache late(ItemCache::Watch::none);
    const Library lateLibrary = timed(lateTime);
    std::vector<Item> first = lateLibrary.items(kinds, late);
    EXPECT_EQ(late.reads(), 20u);
    EXPECT_EQ(lateLibrary.items(kinds, late), first);
    EXPECT_EQ(late.reads(), 20u);
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    writeText(memories() / "m3.md", "# Changed\n\nBody\n");
    fs::remove(memories() / "m4.md");
    EXPECT_EQ(lateLibrary.items(kinds, late), library.items(kinds));
    EXPECT_EQ(late.reads(), 21u);

    // Files changed within the window of the read are never trusted: read every time.
    ItemCache real(ItemCache::Watch::none);
    library.items(kinds, real);
    library.items(kinds, real);
    EXPECT_EQ(real.reads(), 38u);
}

bool watchable(const fs::path& folder) {
    FolderWatch probe;
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return probe.watch(fd.get()) >= 0;
}

TEST_F(ItemCacheTest, AWatchedFolderIsListedWithoutLookingAtFilesNobodyTouched) {
    if (!watchable(memories())) GTEST_SKIP() << "this file system is not watched";
    for (int i = 0; i < 20; ++i) library.save(Kind::memories, "m" + std::to_string(i), "T", "Body", std::nullopt);
    MovableClock now(std::chrono::seconds(0));
    ItemCache cache;
    const Library clocked = timed(now.clock());
    auto first = clocked.snapshot(kinds, cache);
    EXPECT_EQ(cache.reads(), 20u);

    // Young files too: the kernel reports every change, so nothing needs looking at again.
    const std::size_t looks = cache.looks();
    EXPECT_EQ(clocked.snapshot(kinds, cache), first) << "an unchanged listing is the same snapshot";
    EXPECT_EQ(cache.looks(), looks);
    EXPECT_EQ(cache.reads(), 20u);

    // A same-size rewrite within the same tick, with its time put back, is reported and read again.
    std::string bytes = readText(memories() / "m3.md");
    timespec before = modifiedOf(memories() / "m3.md");
    bytes[bytes.size() - 2] = 'X';
    overwrite(memories() / "m3.md", bytes);
    setModified(memories() / "m3.md", before);
    library.save(Kind::memories, "fresh", "T", "Body", std::nullopt);
    EXPECT_EQ(clocked.items(kinds, cache), library.items(kinds));
    EXPECT_EQ(cache.reads(), 22u);
    EXPECT_EQ(cache.looks(), looks);

    // A folder put in the place of the watched one is looked at whole.
    fs::rename(memories(), tmp / "old-memories");
    fs::create_directories(memories());
    writeText(memories() / "other.md", "# Other\n\nBody\n");
    EXPECT_EQ(clocked.items(kinds, cache), library.items(kinds));

    // A second name made outside the folder escapes the watch until the next full look; after it, edits through
    // that name are seen at once.
    fs::create_hard_link(memories() / "other.md", tmp / "outside.md");
    now.move(ItemCache::fullLookInterval);
    EXPECT_EQ(clocked.items(kinds, cache), library.items(kinds));
    overwrite(tmp / "outside.md", "# Other\n\nEdit\n");
    EXPECT_EQ(clocked.items(kinds, cache), library.items(kinds));
}

}  // namespace

TEST_F(ItemCacheTest, LostReportsMakeTheNextListingLookAtEverything) {
    if (!watchable(memories())) GTEST_SKIP() << "this file system is not watched";
    for (int i = 0; i < 5; ++i) library.save(Kind::memories, "m" + std::to_string(i), "T", "Body", std::nullopt);
    ItemCache cache;
    const Library late = timed(lateTime);
    late.items(kinds, cache);

    // More reports than the kernel queues (16384 by default), then an edit whose report is dropped.
    const int limit = std::stoi(readText("/proc/sys/fs/inotify/max_queued_events"));
    for (int i = 0; i < limit / 2 + 10; ++i) {
        fs::path leftover = memories() / (".quillbay-00000000-0000-0000-0000-" +
                                          std::string(12 - std::to_string(i).size(), '0') + std::to_string(i));
        writeText(leftover, "");
        fs::remove(leftover);
    }
    std::string bytes = readText(memories() / "m2.md");
    timespec before = modifiedOf(memories() / "m2.md");
    bytes[bytes.size() - 2] = 'X';
    overwrite(memories() / "m2.md", bytes);
    setModified(memories() / "m2.md", before);
    EXPECT_EQ(late.items(kinds, cache), library.items(kinds));
}

TEST_F(ItemCacheTest, AFileGivenASecondNameInItsOwnFolderIsSeenThroughEitherName) {
    if (!watchable(memories())) GTEST_SKIP() << "this file system is not watched";
    library.save(Kind::memories, "a", "T", "Body", std::nullopt);
    MovableClock now(std::chrono::seconds(0));
    ItemCache cache;
    const Library clocked = timed(now.clock());
    clocked.items(kinds, cache);

    // The kernel reports the new name only; the old one now shares its file.
    fs::create_hard_link(memories() / "a.md", memories() / "b.md");
    EXPECT_EQ(clocked.items(kinds, cache), library.items(kinds));
    std::this_thread::sleep_for(std::chrono::milliseconds(12));
    writeText(memories() / "b.md", "# Edited through b\n\nBody\n");
    EXPECT_EQ(clocked.items(kinds, cache), library.items(kinds));
}

TEST_F(ItemCacheTest, OneCacheServingTwoHomesListsEachHomeAlone) {
    Library other{tmp / "other", tmp.path()};
    other.initialize();
    library.save(Kind::memories, "mine", "T", "Body", std::nullopt);
    other.save(Kind::memories, "theirs", "T", "Body", std::nullopt);
    for (ItemCache::Watch watch : {ItemCache::Watch::none, ItemCache::Watch::kernel}) {
        ItemCache cache(watch);
        const Library lateLibrary = timed(lateTime), lateOther(other.home(), tmp.path(), hostAt(lateTime));
        EXPECT_EQ(lateLibrary.items(kinds, cache), library.items(kinds));
        EXPECT_EQ(lateOther.items(kinds, cache), other.items(kinds));
        EXPECT_EQ(lateLibrary.items(kinds, cache), library.items(kinds));
    }
}

TEST_F(ItemCacheTest, AKindFolderThatCanNoLongerBeSearchedFailsAsAColdRead) {
    // The super-user passes every permission check, so only another user sees the difference.
    if (::geteuid() == 0) GTEST_SKIP() << "run as another user";
    if (!watchable(memories())) GTEST_SKIP() << "this file system is not watched";
    library.save(Kind::memories, "a", "T", "Body", std::nullopt);
    MovableClock now(std::chrono::seconds(0));
    ItemCache cache;
    const Library clocked = timed(now.clock());
    clocked.items(kinds, cache);

    // Names can still be read, the files in it no longer opened.
    fs::permissions(memories(), fs::perms::owner_read | fs::perms::owner_write);
    Outcome cold = outcome([&] { return library.items(kinds); });
    Outcome cached = outcome([&] { return clocked.items(kinds, cache); });
    fs::permissions(memories(), fs::perms::owner_all);
    EXPECT_FALSE(cold.failure.empty());
    EXPECT_EQ(cached, cold);
}

TEST_F(ItemCacheTest, AFileChangedAfterItWasReadAheadOfTheLockIsReadAgainUnderIt) {
    if (!watchable(memories())) GTEST_SKIP() << "this file system is not watched";
    library.save(Kind::memories, "a", "A", "Body", std::nullopt);
    library.save(Kind::memories, "b", "B", "Body", std::nullopt);
    // Each time the cache takes the time before the lock is taken, from the moment armed, "a" is rewritten:
    // also after its read ahead of the lock (the time is taken before each read).
    std::mutex rewriting;
    bool armed = false;
    int version = 0;
    ItemCache cache;
    const Library clocked = timed([&] {
        std::lock_guard guard(rewriting);
        if (armed && !fs::exists(library.home() / ".lock"))
            writeText(memories() / "a.md", "# A\n\nversion " + std::to_string(++version) + "\n");
        return realTime();
    });
    clocked.items(kinds, cache);
    writeText(memories() / "a.md", "# A\n\nby hand\n");
    writeText(memories() / "b.md", "# B\n\nby hand\n");
    armed = true;
    std::vector<Item> cached = clocked.items(kinds, cache);
    {
        std::lock_guard guard(rewriting);
        armed = false;
    }
    EXPECT_GE(version, 3);
    EXPECT_EQ(cached, library.items(kinds));

    // A first listing reads the whole folder ahead of the lock, with the same proof.
    ItemCache first;
    const Library clockedFirst = timed([&] {
        std::lock_guard guard(rewriting);
        if (armed && !fs::exists(library.home() / ".lock"))
            writeText(memories() / "b.md", "# B\n\nversion " + std::to_string(++version) + "\n");
        return realTime();
    });
    armed = true;
    cached = clockedFirst.items(kinds, first);
    {
        std::lock_guard guard(rewriting);
        armed = false;
    }
    EXPECT_EQ(cached, library.items(kinds));
}

TEST_F(ItemCacheTest, AFileReadAheadOfTheLockWhileTheLibraryWasMovedAwayForAMomentIsReadAgainUnderIt) {
    if (!watchable(memories())) GTEST_SKIP() << "this file system is not watched";
    // From the moment armed: at the second time taken (just before "a" is read ahead of the lock) this library is
    // moved away, another put in its place or none, and at the third (the next kind's check, still before the
    // lock) it is put back. The kind folder itself never moves, so its watch reports nothing.
    for (bool stranger : {true, false}) {
        SCOPED_TRACE(stranger ? "another library in its place" : "nothing in its place");
        fs::remove(memories() / "a.md");
        library.save(Kind::memories, "a", "A", "Body", std::nullopt);
        std::mutex swapping;
        bool armed = false;
        int calls = 0;
        const fs::path root = library.root(), kept = tmp / "kept-library", other = tmp / "other-library";
        ItemCache cache;
        const Library clocked = timed([&] {
            std::lock_guard guard(swapping);
            if (armed && !fs::exists(library.home() / ".lock")) {
                ++calls;
                if (calls == 2) {
                    fs::rename(root, kept);
                    if (stranger) {
                        fs::create_directories(root / "memories");
                        fs::create_directories(root / "mcps");
                        writeText(root / "memories/a.md", "# Stranger\n\nfrom another library\n");
                    }
                } else if (calls == 3) {
                    if (stranger) fs::rename(root, other);
                    fs::rename(kept, root);
                }
            }
            return realTime();
        });
        clocked.items(kinds, cache);
        writeText(memories() / "a.md", "# A\n\nby hand\n");
        armed = true;
        std::vector<Item> cached = clocked.items(kinds, cache);
        {
            std::lock_guard guard(swapping);
            armed = false;
        }
        ASSERT_GE(calls, 3);
        EXPECT_EQ(cached, library.items(kinds));
        fs::remove_all(other);
    }
}

namespace {

using Call = MemoryDisk::Call;

// The cache over a library on an in-memory disk, on a clock late enough that unchanged stamps are trusted.
class ItemCacheOnAFailingDisk : public ::testing::Test, protected MemoryLibrary {
protected:
    ItemCacheOnAFailingDisk() : MemoryLibrary([](Host& host) { host.now = lateTime; }) {}
    fs::path memories() const { return library.root() / "memories"; }

    void SetUp() override { library.initialize(); }
};

}  // namespace

// Never watched (nothing the kernel could watch), each listing looks at the folder whole and reads only what changed.
TEST_F(ItemCacheOnAFailingDisk, ReadsOnlyWhatChangedAndListsAsAColdRead) {
    for (const char* name : {"a", "b", "c"}) library.save(Kind::memories, name, "T", "Body", std::nullopt);
    ItemCache cache;
    EXPECT_EQ(library.items(kinds, cache), library.items(kinds));
    EXPECT_EQ(cache.reads(), 3u);
    EXPECT_EQ(library.items(kinds, cache), library.items(kinds));
    EXPECT_EQ(cache.reads(), 3u);

    disk->file(memories() / "b.md", "# Edited\n\nBy hand\n");
    ASSERT_EQ(disk->remove(memories() / "c.md"), 0);
    disk->file(memories() / "stray.txt", "x");
    EXPECT_EQ(outcome([&] { return library.items(kinds, cache); }), outcome([&] { return library.items(kinds); }));
    ASSERT_EQ(disk->remove(memories() / "stray.txt"), 0);
    EXPECT_EQ(library.items(kinds, cache), library.items(kinds));
    EXPECT_EQ(cache.reads(), 4u);
    EXPECT_FALSE(fs::exists(tmp / "home" / "library")) << "nothing of the library on the real disk";
}

// What a cold read meets, the cached listing meets too: a file that can no longer be looked at or read, a kind
// folder that can no longer be listed or opened. Once healed, both list the same again.
TEST_F(ItemCacheOnAFailingDisk, AFailingStepFailsTheListingAsAColdRead) {
    library.save(Kind::memories, "a", "T", "Body", std::nullopt);
    library.save(Kind::memories, "b", "T", "Body", std::nullopt);
    struct Case {
        std::string label;
        std::vector<std::pair<Call, fs::path>> faults;
    };
    const Case cases[] = {
        {"a file", {{Call::status, memories() / "b.md"}, {Call::read, memories() / "b.md"}}},
        {"a kind folder", {{Call::list, memories()}, {Call::openFolder, memories()}}},
    };
    for (const Case& c : cases) {
        ItemCache cache;
        library.items(kinds, cache);
        for (const auto& [call, path] : c.faults) disk->fail(call, EACCES, path);
        Outcome cold = outcome([&] { return library.items(kinds); });
        Outcome cached = outcome([&] { return library.items(kinds, cache); });
        disk->heal();
        EXPECT_NE(cold.failure.find("Permission denied"), std::string::npos) << c.label << ": " << cold.failure;
        EXPECT_EQ(cached, cold) << c.label;
        EXPECT_EQ(library.items(kinds, cache), library.items(kinds)) << c.label;
    }
}
