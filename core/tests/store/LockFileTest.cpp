// The library lock across processes: holders killed at every step of taking, holding and releasing it,
// a live holder, and processes racing for one lock left by a dead one.
#include "core/tests/LibraryTestSupport.h"
#include "core/tests/LiveLock.h"
#include "core/tests/TracedChild.h"

#include "core/store/HeldLock.h"
#include "core/support/Uuid.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sched.h>
#include <sys/mman.h>
#include <thread>

using namespace quillbay;
using namespace quillbay::testing;

namespace {

const std::string busy = "Biblioteca ocupada. Aguarde a outra operação e tente de novo.";

// Whatever the home holds that a process leaves only when it dies half-way: lock, temporary or staging names.
std::vector<std::string> leftovers(const fs::path& home) {
    std::vector<std::string> found;
    for (auto it = fs::recursive_directory_iterator(home); it != fs::recursive_directory_iterator(); ++it) {
        std::string name = it->path().filename().string();
        if (name == ".lock" || isTemporaryName(name) || isUuid(name)) found.push_back(it->path().string());
    }
    return found;
}

// Shared between this process and its forked children.
template <typename T>
T* sharedPage() {
    void* page = ::mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) throw std::runtime_error("mmap failed");
    return new (page) T();
}

}  // namespace

// Killed at each system call of a save, which takes the lock, writes the memory and releases the lock; once
// with the lock free and once with an empty lock file left by a process killed before it wrote its
// identifier. The next operation, in this process, always goes ahead, and leaves nothing of the dead one.
TEST(LockFileAcrossProcesses, AHolderKilledAtAnyStepNeverStrandsTheLibrary) {
    for (bool leftEmpty : {false, true}) {
        std::size_t step = 0;
        for (;; ++step) {
            TempFolder temp;
            Library library(temp / "home", temp / "user");
            library.save(Kind::memories, "kept", "Kept", "Old body.", std::nullopt);
            if (leftEmpty) writeText(temp / "home/.lock", "");
            TracedRun run =
                killAtCall(step, [&] { library.save(Kind::memories, "note", "Note", "Body.", std::nullopt); });
            if (run.untraceable) GTEST_SKIP() << "no tracing of child processes here";
            if (!run.reached) {
                EXPECT_EQ(run.exitCode, 0);
                break;
            }
            const std::string label = (leftEmpty ? "empty lock, call " : "call ") + std::to_string(step);
            EXPECT_EQ(failureOf([&] { library.save(Kind::memories, "after", "After", "Next.", std::nullopt); }), "")
                << label;
            EXPECT_EQ(leftovers(temp / "home"), std::vector<std::string>{}) << label;
            std::optional<Item> note = loaded(library, Kind::memories, "note");
            if (note) {
                EXPECT_EQ(note->body, "Body.") << label;
            }
            EXPECT_EQ(loaded(library, Kind::memories, "kept")->body, "Old body.") << label;
        }
        EXPECT_GT(step, 20u) << leftEmpty;
    }
}

// Stopped at each system call of its operation while this process takes the lock and stays inside; then it
// goes on while this process is still inside. Never both inside, and whoever is inside finds its own
// identifier in the lock file.
TEST(LockFileAcrossProcesses, AProcessStoppedAtAnyStepNeverSharesTheLibrary) {
    struct Flags {
        std::atomic<int> parentInside{0}, overlaps{0}, wrongFile{0}, parentTried{0}, leave{0};
    };
    Flags* flags = sharedPage<Flags>();
    for (bool stale : {false, true}) {
        std::size_t step = 0;
        for (;; ++step) {
            TempFolder temp;
            Library library(temp / "home", temp / "user");
            library.locked([](const auto&) {});
            if (stale) writeText(temp / "home/.lock", "4242");
            flags->~Flags();
            new (flags) Flags();
            auto ownFile = [&] {
                if (readText(temp / "home/.lock") != std::to_string(::getpid())) ++flags->wrongFile;
            };
            std::thread parent;
            TracedRun run = runTraced(
                step,
                [&] {
                    library.locked([&](const auto&) {
                        if (flags->parentInside) ++flags->overlaps;
                        ownFile();
                    });
                },
                anyCall,
                [&](pid_t) {
                    parent = std::thread([&] {
                        failureOf([&] {
                            library.locked([&](const auto&) {
                                flags->parentInside = 1;
                                ownFile();
                                flags->parentTried = 1;
                                while (!flags->leave) ::sched_yield();
                                ownFile();  // the other process, done meanwhile, took nothing of it
                                flags->parentInside = 0;
                            });
                        });
                        flags->parentTried = 1;
                    });
                    while (!flags->parentTried) ::sched_yield();
                },
                true);
            flags->leave = 1;
            if (parent.joinable()) parent.join();
            if (run.untraceable) GTEST_SKIP() << "no tracing of child processes here";
            if (!run.reached) break;
            const std::string label = (stale ? "stale lock, call " : "call ") + std::to_string(step);
            EXPECT_EQ(flags->overlaps, 0) << label;
            EXPECT_EQ(flags->wrongFile, 0) << label;
            EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << label;
            EXPECT_FALSE(fs::exists(temp / "home/.lock")) << label;
        }
        EXPECT_GT(step, 10u) << stale;
    }
}

TEST(LockFileAcrossProcesses, ALiveHolderIsBusyAtOnceUntilItEndsHoweverItEnds) {
    for (bool killed : {false, true}) {
        TempFolder temp;
        Library library(temp / "home", temp / "user");
        int toParent[2], toChild[2];
        ASSERT_EQ(::pipe(toParent), 0);
        ASSERT_EQ(::pipe(toChild), 0);
        pid_t holder = ::fork();
        if (holder == 0) {
            library.locked([&](const auto&) {
                char byte = 'x';
                if (::write(toParent[1], &byte, 1) != 1) ::_exit(2);
                if (::read(toChild[0], &byte, 1) != 1) ::_exit(2);
            });
            ::_exit(0);
        }
        char byte = 0;
        ASSERT_EQ(::read(toParent[0], &byte, 1), 1);
        EXPECT_EQ(readText(temp / "home/.lock"), std::to_string(holder));
        EXPECT_EQ(failureOf([&] { library.save(Kind::memories, "note", "Note", "Body.", std::nullopt); }), busy);
        EXPECT_EQ(failureOf([&] { library.locked([](const auto&) {}); }), busy) << "a second try is busy too";
        if (killed) ::kill(holder, SIGKILL);
        else ASSERT_EQ(::write(toChild[1], "x", 1), 1);
        int status = 0;
        ::waitpid(holder, &status, 0);
        EXPECT_EQ(failureOf([&] { library.save(Kind::memories, "note", "Note", "Body.", std::nullopt); }), "")
            << killed;
        EXPECT_FALSE(fs::exists(temp / "home/.lock"));
        for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) ::close(fd);
    }
}

// Processes started together on a lock left by a dead one, many times: exactly one gets in each time.
// Whoever gets in stays until every other has given up or got in as well, so a second entry cannot hide.
TEST(LockFileAcrossProcesses, ProcessesRacingForALockLeftByADeadOneNeverBothGetIn) {
    constexpr int racers = 6;
    constexpr int rounds = 150;
    struct Race {
        std::atomic<int> ready{0}, go{0}, inside{0}, most{0}, entered{0}, done{0}, odd{0};
    };
    Race* race = sharedPage<Race>();
    for (int round = 0; round < rounds; ++round) {
        TempFolder temp;
        Library library(temp / "home", temp / "user");
        library.locked([](const auto&) {});
        writeText(temp / "home/.lock", round % 2 ? "" : "4242");
        race->~Race();
        new (race) Race();
        std::vector<pid_t> children;
        for (int r = 0; r < racers; ++r) {
            pid_t child = ::fork();
            if (child == 0) {
                ++race->ready;
                while (!race->go) ::sched_yield();
                try {
                    library.locked([&](const auto&) {
                        int now = ++race->inside;
                        for (int most = race->most; now > most && !race->most.compare_exchange_weak(most, now);) {
                        }
                        ++race->entered;
                        while (race->done + race->inside < racers) ::sched_yield();
                        --race->inside;
                    });
                } catch (const Failure& failure) {
                    if (failure.what() != busy) ++race->odd;
                }
                ++race->done;
                ::_exit(0);
            }
            children.push_back(child);
        }
        while (race->ready < racers) ::sched_yield();
        race->go = 1;
        for (pid_t child : children) ::waitpid(child, nullptr, 0);
        ASSERT_EQ(race->most, 1) << "round " << round;
        ASSERT_EQ(race->entered, 1) << "round " << round;
        ASSERT_EQ(race->odd, 0) << "round " << round;
        ASSERT_EQ(leftovers(temp / "home"), std::vector<std::string>{}) << "round " << round;
    }
}

// A termination signal at each step of a skill's import, where the handler removes the lock it holds: the
// process ends by that signal, the next operation goes ahead, and nothing of the import is left half-made
// (a staging folder keeps the lock in place, for the next operation to take over and remove it).
TEST(LockFileAcrossProcesses, ATerminationSignalAtAnyStepOfAnImportLeavesNothingBehind) {
    std::size_t step = 0;
    for (;; ++step) {
        TempFolder temp;
        Library library(temp / "home", temp / "user");
        library.locked([](const auto&) {});
        writeText(temp / "source/tool/SKILL.md", "---\nname: tool\ndescription: Does things\n---\nBody\n");
        writeText(temp / "source/tool/notes/more.md", "More.\n");
        TracedRun run = runTraced(
            step,
            [&] {
                HeldLock::removeOnTermination();
                library.importSkill(temp / "source/tool");
            },
            changesEntries, [](pid_t child) { ::kill(child, SIGTERM); }, true);
        if (run.untraceable) GTEST_SKIP() << "no tracing of child processes here";
        if (!run.reached) break;
        const std::string label = "call " + std::to_string(step);
        EXPECT_EQ(failureOf([&] { library.save(Kind::memories, "after", "After", "Next.", std::nullopt); }), "")
            << label;
        EXPECT_EQ(leftovers(temp / "home"), std::vector<std::string>{}) << label;
        std::optional<Item> skill = loaded(library, Kind::skills, "tool");
        if (skill) {
            EXPECT_EQ(readText(temp / "home/library/skills/tool/notes/more.md"), "More.\n") << label;
        }
    }
    EXPECT_GT(step, 5u);
}
