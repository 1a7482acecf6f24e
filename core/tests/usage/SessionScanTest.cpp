/*
 * Writes session files into a temporary folder, scans them, and checks the events, the count of
 * files read and the partial flag that come back. Most tests go through the fixture's usage(),
 * which runs the whole static scan with both agents' folders pointed below the temporary one;
 * pass() and directly built SessionScan objects drive read() and readLines() alone. Files are
 * written first and then given a modification time with touch(), because that time decides both
 * whether a file is read and its place in the newest-first order. Expectations check events and
 * the partial flag together, since a scan mostly reports what it left out through the flag instead
 * of failing.
 */
#include "core/usage/SessionScan.h"
#include "core/library/Library.h"
#include "core/tests/TestSupport.h"
#include "core/tests/usage/UsageFixture.h"
#include "core/usage/UsageFigures.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>

namespace quillbay {
namespace {

using namespace testing;
using namespace std::chrono;

// Members initialise in the order they are declared, so temp must stay first, the two agent
// folders must precede environment, and now must precede recent.
class Sessions : public ::testing::Test {
protected:
    TempFolder temp;
    fs::path claude = temp / "claude";
    fs::path codex = temp / "codex";
    fs::path projects = claude / "projects";
    fs::path sessions = codex / "sessions";
    // Handed to the scan as an argument, so tests steer the folders without changing the process's
    // own variables.
    std::map<std::string, std::string> environment{{"CLAUDE_CONFIG_DIR", claude.string()},
                                                   {"CODEX_HOME", codex.string()}};
    // Taken once per test: the window, the event stamps and the file times are all measured from
    // this one instant.
    UsageTime now = system_clock::now();
    std::string recent = stamp(now - hours(1));

    // Runs a seven-day report; without an agent it covers both Claude Code and Codex.
    UsageReport usage(std::optional<Agent> agent = std::nullopt, std::stop_token stop = {}) {
        return SessionScan::usage(temp.path(), 7, agent, now, environment, stop);
    }
    // A pass over the Claude Code folder with a small budget.
    std::unique_ptr<SessionScan> pass(std::uint64_t budget) {
        // The window starts eight days back, wide enough for files touched minutes ago, so only
        // the budget, counted in bytes, can leave something out. The empty stop token never asks
        // for a stop.
        auto scan = std::make_unique<SessionScan>(Agent::claude, now - hours(24 * 8), now, std::stop_token{}, budget);
        scan->read(projects);
        return scan;
    }
    // Sets access and modification time alike, on a link itself and not on its target. The
    // nanoseconds are split into whole seconds and a remainder: 1,500,000,000 becomes 1 s and
    // 500,000,000 ns. This suits times from 1970 on, as an earlier one would leave a negative
    // remainder.
    static void touch(const fs::path& file, UsageTime time) {
        auto ns = duration_cast<nanoseconds>(time.time_since_epoch()).count();
        timespec times[2] = {{ns / 1000000000, ns % 1000000000}, {ns / 1000000000, ns % 1000000000}};
        ::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
    // One complete line, break included, so its size() is exactly the bytes it takes in a file.
    // The server part of the tool name becomes the event's name: "mcp__github__list" gives
    // "github".
    std::string call(const std::string& id, const std::string& server = "github") {
        return toolUse(recent, id, "mcp__" + server + "__list") + "\n";
    }
};

// Keeps order and duplicates, so comparing its result checks the order of the events as well as
// their names.
std::vector<std::string> servers(const std::vector<UsageEvent>& events) {
    std::vector<std::string> names;
    for (const UsageEvent& event : events) names.push_back(event.name);
    return names;
}

TEST_F(Sessions, DiscoveryFindsDepthEightIgnoresLinksAndOtherNamesAndStopsAtNine) {
    // Builds projects/1/2/.../8; a file inside the eighth folder is still found.
    fs::path deep = projects;
    for (int depth = 1; depth <= 8; ++depth) deep /= std::to_string(depth);
    writeText(deep / "s.jsonl", call("deep", "eight"));
    // The extension is matched by case, so this file is not a session file.
    writeText(projects / "a.JSONL", call("caps", "capitals"));
    writeText(projects / "b.json", call("json", "other"));
    // An empty file is neither counted in files nor a reason for a partial report.
    writeText(projects / "empty.jsonl", "");
    writeText(temp / "outside.jsonl", call("link", "linked"));
    fs::create_symlink(temp / "outside.jsonl", projects / "link.jsonl");
    ::mkfifo((projects / "fifo.jsonl").c_str(), 0600);
    // The line inside is an hour old, but the file's time is set nine days back, outside the
    // seven-day window, and that alone keeps it unread.
    writeText(projects / "old.jsonl", call("old", "old"));
    touch(projects / "old.jsonl", now - hours(24 * 9));

    UsageReport report = usage(Agent::claude);
    EXPECT_EQ(servers(report.events), std::vector<std::string>{"eight"});
    EXPECT_EQ(report.files, 1);
    // Wrong names, links, a fifo and old files are passed over without making the report partial.
    EXPECT_FALSE(report.partial);

    // A ninth level is not entered, and its mere presence, even empty, makes the report partial.
    // The event found before is still there.
    fs::create_directories(deep / "9");
    report = usage(Agent::claude);
    EXPECT_EQ(report.events.size(), 1u);
    EXPECT_TRUE(report.partial);
}

// Stamps the clock cannot hold stand at its ends: a file of 2300 is read, one of 1600 is too old.
TEST_F(Sessions, FilesStampedBeyondTheClocksRange) {
    // Both files hold a line from an hour ago, so only the file times can tell them apart.
    writeText(projects / "future.jsonl", call("f", "future"));
    writeText(projects / "past.jsonl", call("p", "past"));
    // A 64-bit count of nanoseconds ends near 9,223,372,036 seconds either side of 1970.
    // 10,413,792,000 lies past the upper end and -11,676,096,000 past the lower one, so a plain
    // conversion would overflow.
    timespec future[2] = {{10'413'792'000, 0}, {10'413'792'000, 0}};  // 2300-01-01
    timespec past[2] = {{-11'676'096'000, 0}, {-11'676'096'000, 0}};  // 1600-01-01
    // Asserted, because without these stamps the expectations below would prove nothing.
    ASSERT_EQ(::utimensat(AT_FDCWD, (projects / "future.jsonl").c_str(), future, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, (projects / "past.jsonl").c_str(), past, 0), 0);
    UsageReport report = usage(Agent::claude);
    EXPECT_EQ(servers(report.events), std::vector<std::string>{"future"});
    EXPECT_EQ(report.files, 1);
}

TEST_F(Sessions, TheAgentsFolders) {
    // With no variable set, the folder is derived from the home passed in.
    EXPECT_EQ(SessionScan::folder(Agent::claude, "/home/u", {}), fs::path("/home/u/.claude/projects"));
    EXPECT_EQ(SessionScan::folder(Agent::codex, "/home/u", {}), fs::path("/home/u/.codex/sessions"));
    // An empty variable is present: a relative path, the process's folder.
    EXPECT_EQ(SessionScan::folder(Agent::claude, "/home/u", {{"CLAUDE_CONFIG_DIR", ""}}), fs::path("projects"));
    EXPECT_EQ(SessionScan::folder(Agent::codex, "/home/u", {{"CODEX_HOME", "/x"}}), fs::path("/x/sessions"));

    // Neither agent's folder exists yet: that is an empty report, not a partial one, and the day
    // series still has its seven entries.
    UsageReport missing = usage();
    EXPECT_TRUE(missing.events.empty());
    EXPECT_EQ(missing.files, 0);
    EXPECT_FALSE(missing.partial);
    EXPECT_EQ(missing.days.size(), 7u);

    writeText(temp / "real" / "s.jsonl", call("u1"));
    fs::create_directories(claude);
    // Here the projects folder itself is a link. It is not followed, and unlike a linked file
    // inside the folder it does make the report partial.
    fs::create_symlink(temp / "real", projects);
    UsageReport linked = usage();
    EXPECT_TRUE(linked.events.empty());
    EXPECT_TRUE(linked.partial);
}

TEST_F(Sessions, LibraryUsageReadsTheUserFoldersWithoutTouchingTheHome) {
    // Lies in the default place below the user folder given to the library as its second argument.
    writeText(temp / ".claude" / "projects" / "p" / "s.jsonl", call("u1", "home"));
    Library library(temp / "library-home", temp.path());
    UsageReport report = library.usage(30, std::nullopt, now, {});
    EXPECT_EQ(servers(report.events), std::vector<std::string>{"home"});
    EXPECT_EQ(report.days.size(), 30u);
    // The library's own home did not exist before, and asking for usage must not create it.
    EXPECT_FALSE(fs::exists(temp / "library-home"));
}

TEST_F(Sessions, BudgetExactFitThenATailReadThenFilesLeftOut) {
    std::string a = call("a1", "newest") + call("a2", "newest");
    std::string b = call("b1", "older") + call("b2", "older");
    writeText(projects / "a.jsonl", a);
    writeText(projects / "b.jsonl", b);
    // File a is the newer, so it takes its share of the budget first and b gets what remains.
    touch(projects / "a.jsonl", now - minutes(1));
    touch(projects / "b.jsonl", now - minutes(2));

    // A budget equal to the total size is enough: nothing is cut and nothing is flagged.
    auto exact = pass(a.size() + b.size());
    EXPECT_EQ(exact->calls().events().size(), 4u);
    EXPECT_EQ(exact->files(), 2);
    EXPECT_FALSE(exact->partial());

    // The oldest file comes last, when a and b have used up the budget; it is left out whole and
    // not counted.
    writeText(projects / "c.jsonl", call("c1", "oldest"));
    touch(projects / "c.jsonl", now - minutes(3));
    auto third = pass(a.size() + b.size());
    EXPECT_EQ(servers(third->calls().events()), (std::vector<std::string>{"newest", "newest", "older", "older"}));
    EXPECT_EQ(third->files(), 2);
    EXPECT_TRUE(third->partial());

    // The tail of b: its first line in the range is dropped, even when the range starts on a line.
    struct Tail {
        // How many bytes the budget falls short, which is how far into b its tail begins.
        std::size_t into;
        std::size_t events;
    };
    // Five bytes short, the range starts inside b1's line; that line goes and b2 stays, so 2 + 1 =
    // 3 events. Short by the whole first line, the range starts exactly at b2, which is then
    // dropped as the first line in the range, leaving the 2 events of a.
    for (Tail t : {Tail{5, 3}, Tail{call("b1", "older").size(), 2}}) {
        auto tail = pass(a.size() + b.size() - t.into);
        EXPECT_EQ(tail->calls().events().size(), t.events) << t.into;
        EXPECT_EQ(tail->files(), 2);
        EXPECT_TRUE(tail->partial());
    }
}

TEST_F(Sessions, LineCapAtTheExactBoundary) {
    // Measures the line with an empty pad, then fills the pad to reach the size. An 'x' needs no
    // JSON escape, so each adds exactly one byte. The size must not be below that of the unpadded
    // line, or the unsigned subtraction wraps round.
    auto lineOf = [&](std::size_t size, const std::string& id) {
        std::string line = toolUse(recent, id, "mcp__github__list", {{"pad", ""}});
        std::string pad(size - line.size(), 'x');
        line = toolUse(recent, id, "mcp__github__list", {{"pad", pad}});
        EXPECT_EQ(line.size(), size);
        return line + "\n";
    };
    // 2,097,152 bytes is 2 MiB, counted without the line break: a line of just that length is
    // kept.
    writeText(projects / "s.jsonl", lineOf(2097152, "kept") + call("next"));
    UsageReport kept = usage(Agent::claude);
    EXPECT_EQ(kept.events.size(), 2u);
    EXPECT_FALSE(kept.partial);

    // One byte more drops this line alone. The next line is still read and the file still counts,
    // but the report is partial.
    writeText(projects / "s.jsonl", lineOf(2097153, "dropped") + call("next"));
    UsageReport dropped = usage(Agent::claude);
    ASSERT_EQ(dropped.events.size(), 1u);
    EXPECT_EQ(dropped.files, 1);
    EXPECT_TRUE(dropped.partial);
}

// Lines past 128 KiB are read one at a time through the pass's shared buffer while other threads go
// on: every file still gives what a file-by-file pass gives, at the cap's edges and unterminated too.
TEST_F(Sessions, WideLinesOnManyThreadsGiveWhatEachFileHolds) {
    // Unlike the helper above, this one adds no line break, so a file can end in a wide line
    // without one. The server name doubles as the call's id, which keeps ids distinct across
    // files.
    auto lineOf = [&](std::size_t size, const std::string& server) {
        std::string line = toolUse(recent, server, "mcp__" + server + "__list", {{"pad", ""}});
        line = toolUse(recent, server, "mcp__" + server + "__list", {{"pad", std::string(size - line.size(), 'x')}});
        EXPECT_EQ(line.size(), size);
        return line;
    };
    // On the 128 KiB edge and one past it, well between, then on the line cap and one past it.
    const std::size_t sizes[] = {131072, 131073, 700000, 2097152, 2097153};
    std::vector<std::string> expected;
    for (int i = 0; i < 15; ++i) {
        std::string n = std::to_string(i);
        // Files 4, 9 and 14 get the line over the cap, so they give no "w" event; the short line
        // after it must still be found. In all 12 "w", 15 "n" and 5 "t" events are expected.
        std::size_t size = sizes[i % 5];
        std::string text = lineOf(size, "w" + n) + "\n" + call("n" + n, "n" + n);
        if (size <= 2097152) expected.push_back("w" + n);
        expected.push_back("n" + n);
        if (i % 3 == 0) {  // ends in a wide line without its line break
            text += lineOf(300000, "t" + n);
            expected.push_back("t" + n);
        }
        writeText(projects / ("s" + n + ".jsonl"), text);
    }
    UsageReport report = usage(Agent::claude);
    std::vector<std::string> found = servers(report.events);
    // Sorted on both sides, as this test is about which events are found and not about their
    // order.
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    EXPECT_EQ(report.files, 15);
    EXPECT_TRUE(report.partial);  // the lines of 2,097,153 bytes
}

TEST_F(Sessions, ShrunkGrownAndUnterminatedFiles) {
    std::string first = call("u1");
    std::string second = toolUse(recent, "u2", "mcp__linear__list");  // no final line break
    writeText(projects / "s.jsonl", first + second);

    SessionScan whole(Agent::claude, now - hours(200), now);
    // Reads from byte 0 up to the size given; the last line counts although no line break ends it.
    whole.readLines(projects / "s.jsonl", 0, first.size() + second.size());
    EXPECT_EQ(whole.calls().events().size(), 2u);
    EXPECT_FALSE(whole.partial());

    // Shrunk since discovery: what is there is parsed, the end comes early.
    SessionScan shrunk(Agent::claude, now - hours(200), now);
    shrunk.readLines(projects / "s.jsonl", 0, first.size() + second.size() + 100);
    EXPECT_EQ(shrunk.calls().events().size(), 2u);
    EXPECT_TRUE(shrunk.partial());

    // Grown since discovery: read up to the size seen; the cut line holds a signal, so it counts.
    SessionScan grown(Agent::claude, now - hours(200), now);
    // Five bytes short, the second line is broken JSON. It gives no event, but the pass becomes
    // partial.
    grown.readLines(projects / "s.jsonl", 0, first.size() + second.size() - 5);
    EXPECT_EQ(servers(grown.calls().events()), std::vector<std::string>{"github"});
    EXPECT_TRUE(grown.partial());
}

// Opening a fifo to read normally waits for a writer. None exists here, so an open that waited
// would hang the test. A missing file fails with the same message.
TEST_F(Sessions, AFifoInPlaceOfASessionFileIsRefusedAtOnce) {
    fs::create_directories(projects);
    ::mkfifo((projects / "s.jsonl").c_str(), 0600);
    SessionScan scan(Agent::claude, now - hours(200), now);
    EXPECT_EQ(failureOf([&] { scan.readLines(projects / "s.jsonl", 0, 100); }), "Arquivo de sessão indisponível.");
    EXPECT_EQ(failureOf([&] { scan.readLines(projects / "none.jsonl", 0, 100); }), "Arquivo de sessão indisponível.");
}

TEST_F(Sessions, OutcomesAcrossFilesFollowTheNewestFirstOrder) {
    // Forty files, so several threads read them: the table must be the one a file-by-file pass gives.
    for (int i = 0; i < 40; ++i) {
        fs::path file = projects / ("s" + std::to_string(i) + ".jsonl");
        std::string id = "c" + std::to_string(i);
        // File i (newer for smaller i) calls c_i and reports the outcome of c_(i-1) and of c_(i+1).
        std::string text = call(id, "s" + std::to_string(i));
        // File 5 calls c5 and reports on c4 and c6. The call c4 was read before in file 4, so its
        // result counts; c6 is only called in file 6, read later, so that result is lost. Each
        // call thus gets its outcome from the next older file, and c39, with none after it, stays
        // unknown.
        if (i > 0) text += toolResult(recent, "c" + std::to_string(i - 1), true) + "\n";
        if (i < 39) text += toolResult(recent, "c" + std::to_string(i + 1), true) + "\n";
        writeText(file, text);
        touch(file, now - minutes(i + 1));
    }
    UsageReport report = usage(Agent::claude);
    ASSERT_EQ(report.events.size(), 40u);
    EXPECT_EQ(report.files, 40);
    for (const UsageEvent& event : report.events) {
        // Only the result read after its call (in an older file) counts.
        int i = std::stoi(event.name.substr(1));
        EXPECT_EQ(event.failed, i < 39 ? std::optional<bool>(true) : std::nullopt) << event.name;
    }
    // Equal dates: the table's order, which is first sighting in reading order.
    EXPECT_EQ(report.events.front().name, "s0");
    EXPECT_EQ(report.events.back().name, "s39");
}

TEST_F(Sessions, ClaudeCodeBeforeCodexAtTheSameInstantNewestFirst) {
    std::string older = stamp(now - hours(2));
    // The older call stands first in the file, so the report's order must come from the dates and
    // not from the position.
    writeText(projects / "s.jsonl", toolUse(older, "u1", "mcp__old__list") + "\n" + call("u2", "claude"));
    writeText(sessions / "2026" / "r.jsonl", functionCall(recent, "f1", "mcp__codex__list") + "\n");
    UsageReport report = usage();
    // "claude" and "codex" carry the same stamp, and the agent breaks the tie.
    EXPECT_EQ(servers(report.events), (std::vector<std::string>{"claude", "codex", "old"}));
    EXPECT_EQ(report.events[1].agent, Agent::codex);
    EXPECT_EQ(report.files, 2);
    EXPECT_EQ(servers(usage(Agent::codex).events), std::vector<std::string>{"codex"});
}

TEST_F(Sessions, CancellationKeepsWhatWasReadAndSkipsTheRest) {
    writeText(projects / "a.jsonl", call("a1", "first"));
    writeText(projects / "b.jsonl", call("b1", "second"));
    writeText(sessions / "c.jsonl", functionCall(recent, "f1", "mcp__codex__list") + "\n");

    std::stop_source stop;
    // Stopped before it starts: no file is read, and the report says so by being partial.
    stop.request_stop();
    UsageReport cancelled = usage(std::nullopt, stop.get_token());
    EXPECT_TRUE(cancelled.events.empty());
    EXPECT_EQ(cancelled.files, 0);
    EXPECT_TRUE(cancelled.partial);

    // Stopped during the first agent's pass: its events so far stay, its other files are not read.
    std::stop_source during;
    SessionScan scan(Agent::claude, now - hours(200), now, during.get_token());
    // Called directly, readLines() adds events but does not count a file, so files() is still 0 at
    // the end. The stop must come after this call and before read().
    scan.readLines(projects / "a.jsonl", 0, fs::file_size(projects / "a.jsonl"));
    during.request_stop();
    scan.read(temp / "claude" / "none");
    scan.read(projects);
    EXPECT_EQ(servers(scan.calls().events()), std::vector<std::string>{"first"});
    EXPECT_TRUE(scan.partial());
    EXPECT_EQ(scan.files(), 0);
}

// Today's midnight skipped (Sao Paulo, 4 November 2018): the window still starts at the first day's
// midnight, so an event in its first hour counts, and the daily series puts each event in its day.
TEST_F(Sessions, AWeekEndingOnADayWithoutMidnightCountsItsFirstDayWhole) {
    // Clocks there jumped from 00:00 to 01:00 that day, so this is 01:30 local time, half an hour
    // into the day.
    UsageTime then = at("2018-11-04T03:30:00Z");
    // The first event is at 00:30 local time on 29 October, the second at noon on 1 November.
    writeText(projects / "s.jsonl", toolUse("2018-10-29T03:30:00Z", "u1", "mcp__github__list") + "\n" +
                                        toolUse("2018-11-01T15:00:00Z", "u2", "mcp__linear__list") + "\n");
    // Puts the file's time just before the moment the report is asked for, not at the time the
    // test runs.
    touch(projects / "s.jsonl", then - minutes(1));
    UsageReport report = SessionScan::usage(temp.path(), 7, Agent::claude, then, environment, {}, "America/Sao_Paulo");
    ASSERT_EQ(report.days.size(), 7u);
    EXPECT_EQ(report.days.front(), at("2018-10-29T03:00:00Z"));
    EXPECT_EQ(servers(report.events), (std::vector<std::string>{"linear", "github"}));
    std::vector<int> calls;
    for (const DayCount& day : UsageFigures::activity(report.events, report.days, "America/Sao_Paulo"))
        calls.push_back(day.callCount);
    // The days run from 29 October to 4 November, so 29 October is index 0 and 1 November is index
    // 3.
    EXPECT_EQ(calls, (std::vector<int>{1, 0, 0, 1, 0, 0, 0}));
}

}  // namespace
}  // namespace quillbay
