/*
 * Checks how the log of gateway calls is read back: one JSON object per line, in one file per UTC
 * day under the activity folder. The tests write day files by hand and ask recentCalls for one
 * agent's calls at a given instant, so the real clock plays no part. They cover day file names,
 * the decoding of a line, the seven-day window, the newest-first order, the limit of one hundred
 * calls and the reading of a large file's tail. Bad lines and day files that are not regular files
 * are skipped, while a wrong activity folder or a failed open ends the call.
 */
#include "core/agents/GatewayCall.h"
#include "core/library/Library.h"

#include "core/tests/LibraryTestSupport.h"
#include "core/tests/agents/TemporaryLibrary.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

using namespace quillbay;
using namespace quillbay::testing;
using WallClock = std::chrono::system_clock;

namespace {

// 2023-11-14T22:13:20Z.
const WallClock::time_point now = WallClock::time_point(std::chrono::seconds(1'700'000'000));
// The same instant as now, in milliseconds. The two must change together, and with them the
// 2023-11-14 file names used below.
constexpr long long nowMs = 1'700'000'000'000;
constexpr long long dayMs = 86'400'000;

// Negative values give instants before 1970.
WallClock::time_point atMs(long long ms) { return WallClock::time_point(std::chrono::milliseconds(ms)); }

// A log line written by hand, with the keys in the gateway tool's order.
std::string line(const std::string& at, const std::string& tool = "search", const std::string& agent = "claude",
                 const std::string& server = "quillbay", const std::string& durationMs = "12") {
    // Values go in without escaping. at and durationMs are unquoted, so a caller can pass null,
    // true or a quoted text; the other fields sit inside quotes, so "search\\n" reaches the file
    // as a JSON escape and not as a real line break.
    return R"({"at":)" + at + R"(,"agent":")" + agent + R"(","server":")" + server + R"(","tool":")" + tool +
           R"(","durationMs":)" + durationMs + R"(,"ok":true,"cached":false})";
}
std::string line(long long at, const std::string& tool = "search") { return line(std::to_string(at), tool); }

// Keeps the order of the calls, so comparing tool names also checks the sorting.
std::vector<std::string> toolsOf(const std::vector<GatewayCall>& calls) {
    std::vector<std::string> tools;
    for (const GatewayCall& call : calls) tools.push_back(call.tool);
    return tools;
}

class CallLogTest : public TemporaryLibrary {
protected:
    fs::path activity() const { return library->home() / "activity"; }
    // The name comes without its extension, and the bytes become the file's whole content, so a
    // test decides on line ends and blank lines itself.
    void day(const std::string& name, const std::string& bytes) { write(activity() / (name + ".jsonl"), bytes); }
    // Defaults to Claude and the fixed now; tests of the window pass another instant.
    std::vector<GatewayCall> recent(Agent agent = Agent::claude, WallClock::time_point at = now) {
        return library->recentCalls(agent, at);
    }
};

}  // namespace

TEST(GatewayCallLog, DayFileNamesAreUtcGregorianDays) {
    struct Case {
        long long ms;
        const char* name;
    };
    // Days must round down, not toward zero: -1 ms belongs to 1969-12-31, where plain integer
    // division would give day 0. The other pairs sit one millisecond apart at month ends: 2024 has
    // a February 29, while 1900, divisible by 100 but not by 400, goes from February 28 to March
    // 1.
    const Case cases[] = {
        {0, "1970-01-01.jsonl"},
        {-1, "1969-12-31.jsonl"},
        {nowMs, "2023-11-14.jsonl"},
        {1'709'251'199'999, "2024-02-29.jsonl"},
        {1'709'251'200'000, "2024-03-01.jsonl"},
        {-2'203'891'200'001, "1900-02-28.jsonl"},
        {-2'203'891'200'000, "1900-03-01.jsonl"},
    };
    for (const Case& c : cases) EXPECT_EQ(callLogFileName(atMs(c.ms)), c.name) << c.ms;
}

TEST(GatewayCallLog, DecodesAllSevenFieldsAndTheInstant) {
    // The keys are out of their usual order and "note" is unknown; neither may prevent decoding.
    std::optional<GatewayCall> call = GatewayCall::decoded(
        R"({"cached":true,"ok":false,"durationMs":0.25,"tool":"read_file","server":"files","agent":"codex","at":1700000000123,"note":"x"})");
    // Fatal, because the optional is dereferenced next.
    ASSERT_TRUE(call);
    EXPECT_EQ(*call, (GatewayCall{1'700'000'000'123, "codex", "files", "read_file", 0.25, false, true}));
    // date() counts in seconds and keeps the fraction: 1700000000123 ms becomes 1700000000.123.
    EXPECT_DOUBLE_EQ(call->date().time_since_epoch().count(), 1'700'000'000.123);
}

TEST_F(CallLogTest, ActivityFolderAbsentEmptyOrNotARealFolder) {
    // A missing folder and an empty one both mean no calls yet.
    EXPECT_TRUE(recent().empty());
    fs::create_directories(activity());
    EXPECT_TRUE(recent().empty());

    fs::remove(activity());
    // A regular file where the folder should be is a failure, not an empty log.
    write(activity(), "");
    EXPECT_EQ(failureOf([&] { recent(); }), "Pasta de atividade inválida.");

    fs::remove(activity());
    fs::create_directories(folder / "elsewhere");
    // The linked folder holds a valid call for today, so following the link would return it. The
    // folder must be refused even though its target is a real directory.
    write(folder / "elsewhere" / "2023-11-14.jsonl", line(nowMs) + "\n");
    fs::create_directory_symlink(folder / "elsewhere", activity());
    EXPECT_EQ(failureOf([&] { recent(); }), "Pasta de atividade inválida.");
}

TEST_F(CallLogTest, KeepsOnlyLinesItCanTrust) {
    struct Case {
        const char* label;
        std::string text;
        bool kept;
    };
    // One second before now, well inside the window and in today's file, so the form of the line
    // decides most cases.
    const std::string ms = std::to_string(nowMs - 1000);
    const Case cases[] = {
        {"valid", line(ms), true},
        {"extra key", R"({"extra":[1,{"a":null}],)" + line(ms).substr(1), true},
        {"keys in another order",
         R"({"cached":false,"ok":true,"durationMs":3,"tool":"t","server":"s","agent":"claude","at":)" + ms + "}", true},
        {"whole number with a fraction part", line(ms + ".0"), true},
        {"whole number in exponent form", line("1.699999999e12"), true},
        {"line ending in CR", line(ms) + "\r", true},
        {"zero duration", line(ms, "search", "claude", "quillbay", "0"), true},
        {"fractional duration", line(ms, "search", "claude", "quillbay", "0.5"), true},
        {"fractional instant", line(ms + ".5"), false},
        {"negative duration", line(ms, "search", "claude", "quillbay", "-1"), false},
        {"other agent", line(ms, "search", "codex"), false},
        {"agent written with escapes", line(ms, "search", "\\u0063laud\\u0065"), true},
        {"agent's name in another field", line(ms, "claude", "codex", "claude"), false},
        {"unknown agent", line(ms, "search", "cursor"), false},
        {"agent in capitals", line(ms, "search", "Claude"), false},
        {"tool with a space", line(ms, "read file"), false},
        {"empty tool", line(ms, ""), false},
        {"tool of 128 characters", line(ms, std::string(128, 'a')), true},
        {"tool of 129 characters", line(ms, std::string(129, 'a')), false},
        {"tool with dots, dashes, capitals", line(ms, "Get.Issue-2_x"), true},
        {"tool ending in a line feed escape", line(ms, "search\\n"), false},
        {"server with capitals", line(ms, "search", "claude", "GitHub"), false},
        {"server with hyphen and underscore", line(ms, "search", "claude", "my-server_2"), true},
        {"server with a double hyphen", line(ms, "search", "claude", "my--server"), false},
        {"server of 65 characters", line(ms, "search", "claude", std::string(65, 'a')), false},
        {"server named constructor", line(ms, "search", "claude", "constructor"), false},
        {"without cached",
         R"({"at":)" + ms + R"(,"agent":"claude","server":"quillbay","tool":"t","durationMs":1,"ok":true})", false},
        {"at as text", line("\"" + ms + "\""), false},
        {"at as null", line("null"), false},
        {"duration as Boolean", line(ms, "search", "claude", "quillbay", "true"), false},
        {"ok as a number",
         R"({"at":)" + ms + R"(,"agent":"claude","server":"quillbay","tool":"t","durationMs":1,"ok":1,"cached":false})",
         false},
        {"cached as text",
         R"({"at":)" + ms +
             R"(,"agent":"claude","server":"quillbay","tool":"t","durationMs":1,"ok":true,"cached":"no"})",
         false},
        {"agent as a list",
         R"({"at":)" + ms +
             R"(,"agent":["claude"],"server":"quillbay","tool":"t","durationMs":1,"ok":true,"cached":false})",
         false},
        {"a list of calls", "[" + line(ms) + "]", false},
        {"a bare string", "\"claude\"", false},
        {"half-written", line(ms).substr(0, 40), false},
        {"two objects on one line", line(ms) + line(ms), false},
        {"invalid UTF-8", line(ms, "search", "claude", "quillbay") + " \xff", false},
        {"number too large for a double", line("1e400"), false},
        // Instants no clock holds, past 64-bit milliseconds or nanoseconds, are refused before any cast.
        {"at beyond 64 bits", line("18446744073709551616"), false},
        {"at past 2262", line("9300000000000000"), false},
        {"at far in the past", line("-1e300"), false},
    };
    for (const Case& c : cases) {
        // Each round replaces the file, so the answer is one call or none. A refused line leaves
        // an empty list; it does not throw.
        day("2023-11-14", c.text + "\n");
        EXPECT_EQ(recent().size(), c.kept ? 1u : 0u) << c.label;
    }
}

TEST_F(CallLogTest, KeepsTheSevenDaysBeforeNowEachInItsOwnFile) {
    struct Case {
        const char* label;
        WallClock::time_point now;
        const char* file;
        long long at;
        bool kept;
    };
    const long long midnight = 1'699'920'000'000;          // 2023-11-14T00:00:00Z
    const long long lastSecond = midnight + dayMs - 1000;  // 2023-11-14T23:59:59Z
    // Three rules meet here: a call may not be later than now, must be less than 604,800 seconds
    // old, and must sit in the file of its own UTC day. Seven files are visited, today's and the
    // six before. With now at 2023-11-14T23:59:59Z, a call 604,799 seconds old falls on
    // 2023-11-08T00:00:00Z, the first instant of the oldest file; one second more falls on
    // November 7, which is not visited.
    const Case cases[] = {
        {"exactly now", now, "2023-11-14", nowMs, true},
        {"one millisecond ahead", now, "2023-11-14", nowMs + 1, false},
        {"one second ahead", now, "2023-11-14", nowMs + 1000, false},
        {"now in the middle of a millisecond, call at its start", atMs(nowMs) + std::chrono::microseconds(500),
         "2023-11-14", nowMs, true},
        {"now in the middle of a millisecond, call at the next", atMs(nowMs) + std::chrono::microseconds(500),
         "2023-11-14", nowMs + 1, false},
        {"last millisecond of yesterday", now, "2023-11-13", midnight - 1, true},
        {"yesterday's call in today's file", now, "2023-11-14", midnight - 1, false},
        {"today's call in yesterday's file", now, "2023-11-13", midnight, false},
        {"six days back", now, "2023-11-08", midnight - 6 * dayMs, true},
        {"seven days back is not visited", now, "2023-11-07", nowMs - 7 * dayMs + 1000, false},
        {"604,799 seconds old", atMs(lastSecond), "2023-11-08", lastSecond - 604'799'000, true},
        {"604,800 seconds old, in its own day", atMs(lastSecond), "2023-11-07", lastSecond - 604'800'000, false},
        {"604,800 seconds old, in the oldest file", atMs(lastSecond), "2023-11-08", lastSecond - 604'800'000, false},
        {"at midnight, today's first millisecond", atMs(midnight), "2023-11-14", midnight, true},
        {"at midnight, yesterday's last millisecond", atMs(midnight), "2023-11-13", midnight - 1, true},
    };
    for (const Case& c : cases) {
        // The file name changes between rounds, so the call of an earlier round would otherwise
        // stay in the window.
        fs::remove_all(activity());
        day(c.file, line(c.at) + "\n");
        std::vector<GatewayCall> calls = recent(Agent::claude, c.now);
        // Fatal, because the first element is read next.
        ASSERT_EQ(calls.size(), c.kept ? 1u : 0u) << c.label;
        if (c.kept) {
            // Millisecond counts of this size are far below 2^53, so a double holds them exactly
            // and plain equality is enough.
            EXPECT_EQ(calls[0].at, static_cast<double>(c.at)) << c.label;
        }
    }
}

TEST_F(CallLogTest, NewestFirstAcrossDaysStableForEqualInstants) {
    const long long yesterday = nowMs - dayMs;
    // The lines are out of order in time, with a blank one among them: c, a, b must come out as c,
    // b, a. same1 and same2 share an instant, and the one written later comes first.
    day("2023-11-14", line(nowMs - 3000, "c") + "\n\n" + line(nowMs - 5000, "a") + "\n" + line(nowMs - 4000, "b") +
                          "\n" + line(nowMs - 2000, "same1") + "\n" + line(nowMs - 2000, "same2") + "\n");
    // y1 is one millisecond newer than y2 and goes before it, though written after it. y3 is a
    // Codex call and must not show in Claude's list.
    day("2023-11-13", line(yesterday, "y2") + "\n" + line(yesterday + 1, "y1") + "\n" +
                          line(std::to_string(yesterday), "y3", "codex") + "\n");
    day("2023-11-10", line(nowMs - 4 * dayMs, "old"));  // no final line feed
    EXPECT_EQ(toolsOf(recent()), (std::vector<std::string>{"same2", "same1", "c", "b", "a", "y1", "y2", "old"}));
    EXPECT_EQ(toolsOf(recent(Agent::codex)), (std::vector<std::string>{"y3"}));
}

TEST_F(CallLogTest, StopsAtOneHundredCallsReadingFromTheEnd) {
    // The 50 first lines carry later instants: kept only if reading went past the 100 last lines.
    std::string today;
    for (int i = 0; i < 50; ++i) today += line(nowMs - i, "early" + std::to_string(i)) + "\n";
    // At most nowMs - 99,901, so even the newest of these is older than the 50 lines before them.
    // Sorting the whole file by instant before cutting it would let the early calls in.
    for (int i = 0; i < 100; ++i) today += line(nowMs - 100'000 + i, "late" + std::to_string(i)) + "\n";
    day("2023-11-14", today);
    day("2023-11-13", line(nowMs - dayMs, "yesterday") + "\n");

    std::vector<std::string> expected;
    // late99 is the last line and the newest of the hundred. Yesterday's call is absent because
    // the limit was reached within today's file.
    for (int i = 99; i >= 0; --i) expected.push_back("late" + std::to_string(i));
    EXPECT_EQ(toolsOf(recent()), expected);

    // Short of 100 in one day, the older days fill in.
    std::string some;
    // Here the first line is the newest, the reverse of reading order, so t0 comes out in front
    // only if the calls are sorted after reading. 99 calls from today and one from yesterday make
    // exactly 100.
    for (int i = 0; i < 99; ++i) some += line(nowMs - i, "t" + std::to_string(i)) + "\n";
    day("2023-11-14", some);
    std::vector<GatewayCall> calls = recent();
    ASSERT_EQ(calls.size(), 100u);
    EXPECT_EQ(calls.front().tool, "t0");
    EXPECT_EQ(calls.back().tool, "yesterday");
}

TEST_F(CallLogTest, ReadsOnlyTheTailOfALargeDayFile) {
    // A sparse 20 MiB file: a call at its start, zeros, a call placed `shift` bytes from where the
    // read window starts, zeros, and a last call ending the file.
    const long long size = 20LL * 1024 * 1024;
    // The window is the last 8,389,632 bytes, so it starts at 20,971,520 - 8,389,632 = 12,581,888.
    // This figure must agree with the reader's own limit, or the boundary calls no longer test the
    // edge.
    const long long windowStart = size - 8'389'632;
    auto largeFile = [&](const std::string& name, long long at, long long shift) {
        fs::create_directories(activity());
        fs::path path = activity() / (name + ".jsonl");
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        auto put = [&](const std::string& bytes, long long offset) {
            // pwrite takes its own offset, so the pieces can be placed in any order.
            ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), offset), static_cast<ssize_t>(bytes.size()));
        };
        // Extends the empty file to its full size; the gaps read as zeros without being written.
        ASSERT_EQ(::ftruncate(fd, size), 0);
        put(line(at - 2, name + "-first") + "\n", 0);
        // The leading line feed takes one byte, hence the -1: the call itself begins at
        // windowStart + shift. With shift 0 that is byte 12,581,888, the first one read. With
        // shift -1 its opening brace lies just outside, and what is left is not a JSON object.
        put("\n" + line(at - 1, name + "-boundary") + "\n", windowStart + shift - 1);
        // The leading line feed closes the run of zeros, which would otherwise join this call on
        // one line and spoil it.
        std::string last = "\n" + line(at, name + "-last") + "\n";
        put(last, size - static_cast<long long>(last.size()));
        ::close(fd);
    };
    largeFile("2023-11-14", nowMs, 0);           // the boundary call starts the window: kept
    largeFile("2023-11-13", nowMs - dayMs, -1);  // one byte earlier: its first byte is cut
    // Confirms that no piece was written past the end, which would move the window.
    ASSERT_EQ(static_cast<long long>(fs::file_size(activity() / "2023-11-14.jsonl")), size);
    // Both "-first" calls lie outside the window, although their instants are recent enough.
    EXPECT_EQ(toolsOf(recent()),
              (std::vector<std::string>{"2023-11-14-last", "2023-11-14-boundary", "2023-11-13-last"}));
}

TEST_F(CallLogTest, SkipsDayFilesThatAreNotRegularFiles) {
    // The target holds a valid call for today, which would appear in the result if the link were
    // followed.
    write(folder / "elsewhere.jsonl", line(nowMs, "linked") + "\n");
    fs::create_directories(activity());
    fs::create_symlink(folder / "elsewhere.jsonl", activity() / "2023-11-14.jsonl");
    fs::create_directories(activity() / "2023-11-13.jsonl");
    // Opening a FIFO for reading normally blocks until a writer comes, so a reader that did so
    // would hang here.
    ASSERT_EQ(::mkfifo((activity() / "2023-11-12.jsonl").c_str(), 0600), 0);
    // The oldest of the four days, so it is found only if the three entries before it are passed
    // over without ending the search.
    day("2023-11-11", line(nowMs - 3 * dayMs, "real") + "\n");
    EXPECT_EQ(toolsOf(recent()), (std::vector<std::string>{"real"}));
}

TEST_F(CallLogTest, AFileThatCannotBeOpenedEndsTheCall) {
    day("2023-11-14", line(nowMs) + "\n");
    bool threw = false;
    // With no descriptor free, the existing day file cannot be opened. That must surface as
    // std::system_error, not as an empty list that looks like a day without calls.
    withoutFreeDescriptors([&] {
        try {
            recent();
        } catch (const std::system_error&) {
            threw = true;
        }
    });
    // Checked after the helper has returned, from the flag set inside it.
    EXPECT_TRUE(threw);
}
