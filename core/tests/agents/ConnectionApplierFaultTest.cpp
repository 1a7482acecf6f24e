// Real faults injected at every change of connects, reconnects and disconnects of both agents: whatever
// fails, the undo puts every user file back, bytes and modes, and the next plan is not refused. And the
// apply killed at every step that changes a file: the next review and apply finish the job.
#include "core/agents/AccessDraft.h"
#include "core/agents/AgentPlan.h"
#include "core/library/Library.h"
#include "core/tests/LibraryTestSupport.h"
#include "core/tests/TracedChild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <set>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>

using namespace quillbay;
using namespace quillbay::testing;

namespace {

const std::string docs = R"({"type":"stdio","command":"npx","args":["-y","pkg/x"],"env":["API_KEY"]})";
constexpr uid_t nobody = 65534;

std::string skill(const std::string& name, const std::string& more = "") {
    return "---\nname: " + name + "\ndescription: Does things\n---\nBody\n" + more;
}

// Sets or clears the immutable attribute; false when the file system has no such attribute.
bool immutable(const fs::path& path, bool on) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

// Every entry under `folder` but the backups, with its mode and bytes.
std::map<std::string, std::string> snapshot(const fs::path& folder, const fs::path& backups) {
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        if (it->path() == backups) {
            it.disable_recursion_pending();
            continue;
        }
        std::string what = std::to_string(mode(it->path())) + " ";
        entries[it->path().string()] = what + (it->is_symlink()        ? "<link>"
                                               : it->is_regular_file() ? readText(it->path())
                                                                       : "<folder>");
    }
    return entries;
}

// One library and user home in a fresh private folder, brought to a scenario's starting state.
struct World {
    TempFolder temp;
    Environment environment;
    Library library{temp / "home", temp / "user", hostReading(environment)};
    fs::path helper = temp / "app/QuillbayMCP";

    explicit World(const std::string& scenario) {
        library.initialize();
        writeText(helper, "#!/bin/sh\nexit 0\n");
        ::chmod(helper.c_str(), 0755);
        fs::create_directories(user());
        library.save(Kind::mcps, "docs", "", docs, std::nullopt);
        library.save(Kind::skills, "a", "", skill("a"), std::nullopt);
        writeText(library.root() / "skills/a/run.sh", "#!/bin/sh\n");
        ::chmod((library.root() / "skills/a/run.sh").c_str(), 0755);
        if (scenario == "claude-first") {
            writeText(user() / ".claude.json", "{\n  \"theme\": \"dark\"\n}\n");
            ::chmod((user() / ".claude.json").c_str(), 0644);
        } else if (scenario == "claude-disconnect") {
            writeText(user() / ".claude/CLAUDE.md", "# Mine\n");
            ::chmod((user() / ".claude/CLAUDE.md").c_str(), 0640);
            library.apply(plan(Agent::claude, false));
        } else if (scenario == "codex-reconnect" || scenario == "codex-disconnect") {
            writeText(user() / ".codex/config.toml", "model = \"o3\"\n");
            ::chmod((user() / ".codex/config.toml").c_str(), 0644);
            library.save(Kind::skills, "b", "", skill("b"), std::nullopt);
            library.apply(plan(Agent::codex, false));
            // The user's own modes on what the connection wrote.
            ::chmod((user() / ".codex/config.toml").c_str(), 0644);
            ::chmod((user() / ".agents/skills").c_str(), 0755);
            ::chmod((user() / ".agents/skills/a").c_str(), 0750);
            if (scenario == "codex-reconnect") {
                library.save(Kind::skills, "a", "", skill("a", "More\n"), loaded(library, Kind::skills, "a")->version);
                library.save(Kind::skills, "c", "", skill("c"), std::nullopt);
                library.save(Kind::mcps, "web", "", R"({"type":"http","url":"https://example.com/mcp"})", std::nullopt);
            }
        }
        // codex-first: nothing of Codex's yet, not even ~/.codex or ~/.agents.
    }

    fs::path user() const { return library.user(); }
    AgentPlan plan(Agent agent, bool disconnect) const {
        return library.plan(agent, helper, disconnect, std::nullopt, "");
    }
};

struct Scenario {
    std::string name;
    Agent agent;
    bool disconnect;
};

const Scenario scenarios[] = {
    {"claude-first", Agent::claude, false},   {"claude-disconnect", Agent::claude, true},
    {"codex-first", Agent::codex, false},     {"codex-reconnect", Agent::codex, false},
    {"codex-disconnect", Agent::codex, true},
};

// Runs `action` in a forked child, which reports how it ended through its exit status: 0 the apply succeeded,
// 1 it failed, 2 something else went wrong.
int inChild(const std::function<void()>& prepare, const std::function<void()>& action) {
    pid_t child = ::fork();
    if (child == 0) {
        try {
            prepare();
        } catch (...) {
            ::_exit(2);
        }
        try {
            action();
        } catch (const std::exception&) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 3;
}

// Applies the scenario's plan with a fault put in place by `inject` (which returns what to clear afterwards,
// or false when the fault cannot be made here) and checks that every file is as before.
class Faults : public ::testing::Test {
protected:
    template <typename Inject>
    void check(
        const Scenario& scenario, const std::string& point, Inject inject, bool child = false,
        std::function<void()> prepareChild = [] {}) {
        World world(scenario.name);
        AgentPlan plan = world.plan(scenario.agent, scenario.disconnect);
        ASSERT_FALSE(plan.changes.empty()) << scenario.name;
        const fs::path backups = world.library.backupsPath();
        std::vector<fs::path> cleared;
        if (!inject(world, plan, cleared)) return;
        auto before = snapshot(world.temp.path(), backups);
        std::string label = scenario.name + " / " + point;
        if (child) {
            EXPECT_EQ(inChild(prepareChild, [&] { world.library.apply(plan); }), 1) << label;
            // Files handed to another user for the child come back, as the library refuses another's home.
            if (::geteuid() == 0) {
                ::lchown(world.temp.path().c_str(), 0, 0);
                for (const auto& entry : fs::recursive_directory_iterator(world.temp.path()))
                    ::lchown(entry.path().c_str(), 0, 0);
            }
        } else {
            EXPECT_ANY_THROW(world.library.apply(plan)) << label;
        }
        for (const fs::path& path : cleared) immutable(path, false);
        EXPECT_EQ(snapshot(world.temp.path(), backups), before) << label;
        EXPECT_NO_THROW(world.plan(scenario.agent, scenario.disconnect)) << label;
        ++checked;
    }
    int checked = 0;
};

TEST_F(Faults, AnImmutableTargetFolderOrBackupsFolderChangesNothing) {
    World probe("codex-first");
    writeText(probe.temp / "probe", "x");
    if (!immutable(probe.temp / "probe", true)) GTEST_SKIP() << "no immutable attribute on this file system";
    immutable(probe.temp / "probe", false);

    for (const Scenario& scenario : scenarios) {
        std::size_t count = World(scenario.name).plan(scenario.agent, scenario.disconnect).changes.size();
        for (std::size_t k = 0; k < count; ++k) {
            auto at = [k](auto pick) {
                return [k, pick](World&, const AgentPlan& plan, std::vector<fs::path>& cleared) {
                    std::optional<fs::path> target = pick(plan.changes[k].path);
                    if (!target || !fs::exists(*target)) return false;
                    if (!immutable(*target, true)) return false;
                    cleared.push_back(*target);
                    return true;
                };
            };
            check(scenario, "target " + std::to_string(k), at([](const fs::path& p) { return std::optional(p); }));
            check(scenario, "parent " + std::to_string(k),
                  at([](const fs::path& p) { return std::optional(p.parent_path()); }));
            // A file inside a skill folder: the folder's removal stops half-way.
            check(scenario, "inside " + std::to_string(k), at([](const fs::path& p) {
                      return fs::is_directory(p) ? std::optional(p / "SKILL.md") : std::nullopt;
                  }));
        }
        check(scenario, "backups", [](World& world, const AgentPlan& plan, std::vector<fs::path>& cleared) {
            bool replaces =
                std::any_of(plan.changes.begin(), plan.changes.end(), [](const Change& c) { return c.before; });
            fs::create_directories(world.library.backupsPath());
            if (!replaces || !immutable(world.library.backupsPath(), true)) return false;
            cleared.push_back(world.library.backupsPath());
            return true;
        });
    }
    EXPECT_GT(checked, 30);
}

TEST_F(Faults, AFileSizeLimitBelowAWriteOrABackupCopyChangesNothing) {
    for (const Scenario& scenario : scenarios) {
        // Every size the apply writes, as a new file or a backup copy: a limit one byte below each.
        std::set<std::uintmax_t> sizes;
        for (const Change& change : World(scenario.name).plan(scenario.agent, scenario.disconnect).changes) {
            if (change.bytes && !change.bytes->empty()) sizes.insert(change.bytes->size());
            if (fs::is_regular_file(change.path)) sizes.insert(fs::file_size(change.path));
            if (fs::is_directory(change.path))
                for (const auto& entry : fs::recursive_directory_iterator(change.path))
                    if (entry.is_regular_file() && entry.file_size() > 0) sizes.insert(entry.file_size());
        }
        for (std::uintmax_t size : sizes) {
            auto limit = [size] {
                std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
                rlimit tight{static_cast<rlim_t>(size - 1), static_cast<rlim_t>(size - 1)};
                if (::setrlimit(RLIMIT_FSIZE, &tight) != 0) throw std::runtime_error("setrlimit");
            };
            check(
                scenario, "size limit " + std::to_string(size - 1),
                [](World&, const AgentPlan&, std::vector<fs::path>&) { return true; }, true, limit);
        }
    }
    EXPECT_GT(checked, 10);
}

TEST_F(Faults, AReadOnlyFolderForAnUnprivilegedProcessChangesNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the files to another user";
    for (const Scenario& scenario : scenarios) {
        std::size_t count = World(scenario.name).plan(scenario.agent, scenario.disconnect).changes.size();
        for (std::size_t k = 0; k < count; ++k) {
            auto readOnlyParent = [k](World& world, const AgentPlan& plan, std::vector<fs::path>&) {
                fs::path parent = plan.changes[k].path.parent_path();
                if (!fs::is_directory(parent)) return false;
                // Everything belongs to the unprivileged user, as on a real machine; only this folder is read-only.
                for (const auto& entry : fs::recursive_directory_iterator(world.temp.path()))
                    if (::lchown(entry.path().c_str(), nobody, nobody) != 0) return false;
                if (::chown(world.temp.path().c_str(), nobody, nobody) != 0) return false;
                ::chmod(parent.c_str(), 0555);
                return true;
            };
            auto dropPrivileges = [] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                    throw std::runtime_error("setuid");
            };
            check(scenario, "read-only parent " + std::to_string(k), readOnlyParent, true, dropPrivileges);
        }
    }
    EXPECT_GT(checked, 10);
}

// Everything under the world's folder but the backups, named and written relative to it.
std::map<std::string, std::string> relativeState(const World& world) {
    const std::string top = world.temp.path().string();
    std::map<std::string, std::string> state;
    for (auto [path, what] : snapshot(world.temp.path(), world.library.backupsPath())) {
        for (std::size_t at; (at = what.find(top)) != std::string::npos;) what.replace(at, top.size(), "@");
        state[path.substr(top.size())] = what;
    }
    return state;
}

// The apply killed as it enters each system call that changes an entry of a folder or a mode. Every planned path then holds what
// it held or what was planned; the next review, having put back what the killed apply had done (or kept all
// of it, when it was done), plans exactly the paths still to change; and applying it ends where an apply that
// was never killed ends: the same files, and nothing left of the killed one.
TEST(ApplyKilled, AtEveryStepLeavesEachPathAsItWasOrAsPlannedAndTheNextReviewFinishes) {
    for (const Scenario& scenario : scenarios) {
        std::map<std::string, std::string> finished;
        {
            World world(scenario.name);
            world.library.apply(world.plan(scenario.agent, scenario.disconnect));
            finished = relativeState(world);
        }
        std::size_t step = 0;
        for (;; ++step) {
            World world(scenario.name);
            AgentPlan plan = world.plan(scenario.agent, scenario.disconnect);
            TracedRun run = killAtCall(
                step, [&] { world.library.apply(plan); }, changesEntries);
            if (run.untraceable) GTEST_SKIP() << "no tracing of child processes here";
            const std::string label = scenario.name + " / call " + std::to_string(step);
            if (!run.reached) {
                EXPECT_EQ(run.exitCode, 0) << label;
                EXPECT_EQ(relativeState(world), finished) << label;
                break;
            }
            // Each path whole, before the next review and after it settles what the killed apply left.
            auto remaining = [&] {
                std::set<fs::path> paths;
                for (const Change& change : plan.changes) {
                    std::optional<std::string> now;
                    EXPECT_NO_THROW(now = change.current()) << label << " " << change.path;
                    EXPECT_TRUE(now == change.before || now == change.after) << label << " " << change.path;
                    if (now != change.after) paths.insert(change.path);
                }
                return paths;
            };
            if (remaining().empty() && scenario.disconnect) {
                // Disconnected already: there is nothing to disconnect, and the next review connects.
                EXPECT_EQ(failureOf([&] { world.plan(scenario.agent, true); }), "Manifesto de conexão inválido.")
                    << label;
                ASSERT_NO_THROW(world.plan(scenario.agent, false)) << label;
                EXPECT_EQ(relativeState(world), finished) << label;
                continue;
            }
            AgentPlan next;
            ASSERT_NO_THROW(next = world.plan(scenario.agent, scenario.disconnect)) << label;
            std::set<fs::path> planned;
            for (const Change& change : next.changes) planned.insert(change.path);
            EXPECT_EQ(planned, remaining()) << label;
            ASSERT_NO_THROW(world.library.apply(next)) << label;
            EXPECT_EQ(relativeState(world), finished) << label;
        }
        EXPECT_GT(step, 10u) << scenario.name;
    }
}

}  // namespace

// The apply killed at every step, then something happens to a file it had already written, or to its backups,
// before the next review. Whatever the review that settles the killed apply makes of it, the file is never lost:
// content another program wrote since (Claude Code rewrites ~/.claude.json as it runs) stays rather than the
// backup from before the apply, and a backup the user removed meanwhile leaves the file as the apply wrote it.
TEST(ApplyKilled, ThenTheNextReviewNeverLosesAFileItWrote) {
    struct Meanwhile {
        std::string name;
        bool rewrite;  // another program writes the file; else the backups are removed
    };
    for (const Meanwhile& meanwhile :
         {Meanwhile{"rewritten by another program", true}, Meanwhile{"backups removed", false}}) {
        std::size_t checked = 0;
        for (const Scenario& scenario : {scenarios[0], scenarios[4]}) {
            for (std::size_t step = 0;; ++step) {
                World world(scenario.name);
                AgentPlan plan = world.plan(scenario.agent, scenario.disconnect);
                TracedRun run = killAtCall(
                    step, [&] { world.library.apply(plan); }, changesEntries);
                if (run.untraceable) GTEST_SKIP() << "no tracing of child processes here";
                if (!run.reached) break;
                if (plan.changes.back().current() == plan.changes.back().after) continue;  // the apply was over
                const Change* written = nullptr;
                for (const Change& change : plan.changes)
                    if (change.bytes && change.before && change.current() == change.after) written = &change;
                if (!written) continue;
                std::string expected = *written->bytes;
                if (meanwhile.rewrite) writeText(written->path, expected += "\n");
                else fs::remove_all(world.library.backupsPath());
                const std::string label = meanwhile.name + " / " + scenario.name + " / call " + std::to_string(step);
                // It may refuse with a sentence (the agent's file already names Quillbay's server), not fail on a file.
                failureOf([&] { world.plan(scenario.agent, scenario.disconnect); });
                ASSERT_TRUE(fs::exists(written->path)) << label << " " << written->path;
                EXPECT_EQ(readText(written->path), expected) << label << " " << written->path;
                ++checked;
            }
        }
        EXPECT_GT(checked, 0u) << meanwhile.name;
    }
}
