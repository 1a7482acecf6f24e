/*
 * Checks how UsageWindow turns an instant and a time zone into the starts of the last calendar
 * days, oldest first, with today last. The expected values are UTC instants, so each zone's offset
 * shows directly in the hour. The cases go from plain UTC to days of 23 and 25 hours and then to
 * days that have no midnight.
 */
#include "core/usage/UsageWindow.h"
#include "core/tests/usage/UsageFixture.h"

#include <gtest/gtest.h>

namespace quillbay {
namespace {

using namespace testing;
using namespace std::chrono;

TEST(UsageWindow, ThirtyDaysOrSevenForAnyOtherValue) {
    UsageWindow utc("UTC");
    UsageTime now = at("2026-12-19T15:30:00.500Z");
    std::vector<UsageTime> month = utc.days(now, 30);
    ASSERT_EQ(month.size(), 30u);
    // Both ends count: 20 to 30 November is 11 days and 1 to 19 December is 19, together 30.
    EXPECT_EQ(month.front(), at("2026-11-20T00:00:00Z"));
    EXPECT_EQ(month.back(), at("2026-12-19T00:00:00Z"));
    // 7 is the regular short window; 1, 0 and 31 fall back to it.
    for (int days : {7, 1, 0, 31}) {
        std::vector<UsageTime> week = utc.days(now, days);
        ASSERT_EQ(week.size(), 7u) << days;
        EXPECT_EQ(week.front(), at("2026-12-13T00:00:00Z"));
        EXPECT_EQ(week.back(), at("2026-12-19T00:00:00Z"));
    }
}

TEST(UsageWindow, CalendarDaysAcrossDaylightSavingChanges) {
    UsageWindow berlin("Europe/Berlin");
    // Spring: 29 March 2026 has 23 hours.
    std::vector<UsageTime> spring = berlin.days(at("2026-03-30T10:00:00Z"), 7);
    ASSERT_EQ(spring.size(), 7u);
    // These two starts are 23 hours apart. Stepping back a fixed 24 hours from 22:00Z would give
    // 22:00Z on the 28th, an hour before that day began.
    EXPECT_EQ(spring[6], at("2026-03-29T22:00:00Z"));  // 00:00 CEST
    EXPECT_EQ(spring[5], at("2026-03-28T23:00:00Z"));  // 00:00 CET
    EXPECT_EQ(spring[0], at("2026-03-23T23:00:00Z"));
    // Autumn: 25 October 2026 has 25 hours.
    std::vector<UsageTime> autumn = berlin.days(at("2026-10-26T10:00:00Z"), 7);
    EXPECT_EQ(autumn[6], at("2026-10-25T23:00:00Z"));
    EXPECT_EQ(autumn[5], at("2026-10-24T22:00:00Z"));
    // 22:59:59.999Z is 23:59:59.999 in Berlin, the last millisecond of the 25-hour day; the next
    // line is one millisecond later and already a new day.
    EXPECT_EQ(berlin.startOfDay(at("2026-10-25T22:59:59.999Z")), at("2026-10-24T22:00:00Z"));
    EXPECT_EQ(berlin.startOfDay(at("2026-10-25T23:00:00Z")), at("2026-10-25T23:00:00Z"));
}

// When today's midnight was skipped (00:00 became 01:00), today starts at 01:00 but every earlier day
// still starts at its own midnight; and the day of the change is found the same way when it is not today.
TEST(UsageWindow, EachDayStartsAtItsOwnFirstInstantWhenAMidnightIsSkipped) {
    struct Case {
        const char* zone;
        const char* now;
        std::vector<const char*> days;
    };
    const Case cases[] = {
        {"America/Sao_Paulo",
         "2018-11-04T03:30:00Z",  // 4 Nov starts at 01:00 -02, the days before at 00:00 -03
         {"2018-10-29T03:00:00Z", "2018-10-30T03:00:00Z", "2018-10-31T03:00:00Z", "2018-11-01T03:00:00Z",
          "2018-11-02T03:00:00Z", "2018-11-03T03:00:00Z", "2018-11-04T03:00:00Z"}},
        {"America/Sao_Paulo",
         "2018-11-06T12:00:00Z",
         {"2018-10-31T03:00:00Z", "2018-11-01T03:00:00Z", "2018-11-02T03:00:00Z", "2018-11-03T03:00:00Z",
          "2018-11-04T03:00:00Z", "2018-11-05T02:00:00Z", "2018-11-06T02:00:00Z"}},
        {"America/Santiago",
         "2026-09-06T12:00:00Z",  // 00:00 -04 became 01:00 -03
         {"2026-08-31T04:00:00Z", "2026-09-01T04:00:00Z", "2026-09-02T04:00:00Z", "2026-09-03T04:00:00Z",
          "2026-09-04T04:00:00Z", "2026-09-05T04:00:00Z", "2026-09-06T04:00:00Z"}},
        {"America/Havana",
         "2026-03-08T20:00:00Z",  // 00:00 -05 became 01:00 -04
         {"2026-03-02T05:00:00Z", "2026-03-03T05:00:00Z", "2026-03-04T05:00:00Z", "2026-03-05T05:00:00Z",
          "2026-03-06T05:00:00Z", "2026-03-07T05:00:00Z", "2026-03-08T05:00:00Z"}},
    };
    for (const Case& c : cases) {
        UsageWindow window(c.zone);
        std::vector<UsageTime> expected;
        for (const char* day : c.days) expected.push_back(at(day));
        EXPECT_EQ(window.days(at(c.now), 7), expected) << c.zone << " " << c.now;
        for (UsageTime day : expected) {
            EXPECT_EQ(window.startOfDay(day), day) << c.zone;
            // 20 hours stays inside even a 23-hour day, so the result must still be the same
            // start.
            EXPECT_EQ(window.startOfDay(day + hours(20)), day) << c.zone;
            // One second earlier belongs to the previous day, which proves that `day` is the first
            // instant and not a later one.
            EXPECT_EQ(window.startOfDay(day - seconds(1)) < day, true) << c.zone;
        }
    }
}

}  // namespace
}  // namespace quillbay
