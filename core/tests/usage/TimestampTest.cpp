/*
 * Checks that parseTimestamp accepts only complete stamps with a zone, keeps them to the
 * millisecond and refuses what the clock cannot hold, and that formatTimestamp writes back what
 * was read. The two tables of cases go through millis(), which turns a refusal into a number so
 * that accepted and refused texts can share one table.
 */
#include "core/usage/Timestamp.h"

#include <gtest/gtest.h>

namespace quillbay {
namespace {

using namespace std::chrono;

// A refusal gives -1, which is also the millisecond before 1970, so no accepted case may expect
// that instant.
long long millis(std::string_view text) {
    std::optional<UsageTime> time = parseTimestamp(text);
    return time ? duration_cast<milliseconds>(time->time_since_epoch()).count() : -1;
}

TEST(Timestamp, ReadsRfc3339WithAndWithoutFractionKeepingMilliseconds) {
    const long long base = 1797590400000;  // 2026-12-18T10:40:00Z
    struct Case {
        const char* text;
        long long expected;
    };
    // The offset is taken off the local time: 07:10:00.5-03:30 is 10:40:00.5Z, and 00:40 at +14:00
    // is 10:40Z the day before.
    const Case cases[] = {
        {"2026-12-18T10:40:00Z", base},
        {"2026-12-18T10:40:00.123Z", base + 123},
        {"2026-12-18T10:40:00.1Z", base + 100},
        {"2026-12-18T10:40:00.123999Z", base + 123},  // beyond milliseconds: truncated
        {"2026-12-18T11:40:00+01:00", base},
        {"2026-12-18T07:10:00.5-03:30", base + 500},
        {"2026-12-19T00:40:00+14:00", base},
        {"1970-01-01T00:00:00Z", 0},
        {"2024-02-29T00:00:00Z", 1709164800000},
        // Refused.
        {"2026-12-18T10:40:00", -1},  // no zone
        {"2026-12-18 10:40:00Z", -1},
        {"2026-12-18t10:40:00z", -1},
        {"2026-12-18T10:40Z", -1},
        {"2026-12-18T10:40:00.Z", -1},
        {"2026-12-18T10:40:00+0100", -1},
        {"2026-12-18T10:40:00+01", -1},
        {"2026-12-18T10:40:00Z ", -1},
        {"2026-13-18T10:40:00Z", -1},
        {"2025-02-29T10:40:00Z", -1},
        {"2026-12-18T24:00:00Z", -1},
        {"2026-12-18T10:60:00Z", -1},
        {"2026-12-18T10:40:60Z", -1},
        {"2026-12-18T10:40:00+24:00", -1},
        {"+2026-12-18T10:40:00Z", -1},
        {"", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(millis(c.text), c.expected) << c.text;
}

// The clock counts nanoseconds in 64 bits: times beyond it are refused, never wrapped round into
// another time (a line of 2611 had been read as a call made today).
TEST(Timestamp, TimesTheClockCannotHoldAreRefused) {
    struct Case {
        const char* text;
        long long expected;
    };
    // The clock's last nanosecond is 9,223,372,036,854,775,807, so the last whole millisecond is
    // 9,223,372,036,854. The range applies after the offset: 23:47:16.854-00:01 is a minute later
    // in UTC and falls outside.
    const Case cases[] = {
        {"2262-04-11T23:47:16.854Z", 9223372036854},
        {"2262-04-12T01:47:16.854+02:00", 9223372036854},
        {"1677-09-21T00:12:43.146Z", -9223372036854},
        {"1677-09-20T22:12:43.146-02:00", -9223372036854},
        {"2262-04-11T23:47:16.855Z", -1},
        {"2262-04-11T23:47:16.854-00:01", -1},
        {"1677-09-21T00:12:43.145Z", -1},
        {"2263-01-01T00:00:00Z", -1},
        {"2611-07-25T11:34:33.709Z", -1},
        {"4052-12-19T14:05:30.250Z", -1},
        {"9999-12-31T23:59:59.999-23:59", -1},
        {"0000-01-01T00:00:00+23:59", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(millis(c.text), c.expected) << c.text;
}

// The writer the benchmarks, the screenshots and the tests share reads back as the same instant.
TEST(Timestamp, WrittenTimesReadBackToTheMillisecond) {
    // These texts have three fraction digits and a Z, the form the writer gives even for .000, so
    // they can be compared as they stand.
    for (const char* text : {"2026-12-19T14:05:30.250Z", "2026-03-29T00:59:59.999Z", "1970-01-01T00:00:00.000Z"}) {
        std::optional<UsageTime> time = parseTimestamp(text);
        ASSERT_TRUE(time) << text;
        EXPECT_EQ(formatTimestamp(*time), text);
    }
    // Other forms come back normalised: .2509 is cut to .250, and +02:00 becomes UTC.
    EXPECT_EQ(formatTimestamp(*parseTimestamp("2026-12-19T16:05:30.2509+02:00")), "2026-12-19T14:05:30.250Z");
}

}  // namespace
}  // namespace quillbay
