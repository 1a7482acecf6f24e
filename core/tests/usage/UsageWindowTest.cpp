/*
 * Checks that UsageWindow returns the starts of local calendar days, oldest first and ending with
 * the current day. Berlin's clock changes show that days are not steps of 24 hours.
 */
#include "usage/UsageFixture.h"
#include "usage/UsageWindow.h"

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
    // The current day counts as one of the 30: 11 days from 20 November plus 19 in December.
    EXPECT_EQ(month.front(), at("2026-11-20T00:00:00Z"));
    EXPECT_EQ(month.back(), at("2026-12-19T00:00:00Z"));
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
    // The last two starts lie 23 hours apart; stepping back 24 hours would miss midnight by one.
    EXPECT_EQ(spring[6], at("2026-03-29T22:00:00Z"));  // 00:00 CEST
    EXPECT_EQ(spring[5], at("2026-03-28T23:00:00Z"));  // 00:00 CET
    EXPECT_EQ(spring[0], at("2026-03-23T23:00:00Z"));
    // Autumn: 25 October 2026 has 25 hours.
    std::vector<UsageTime> autumn = berlin.days(at("2026-10-26T10:00:00Z"), 7);
    EXPECT_EQ(autumn[6], at("2026-10-25T23:00:00Z"));
    EXPECT_EQ(autumn[5], at("2026-10-24T22:00:00Z"));
    // This is 23:59:59.999 in Berlin, still the 25th; one millisecond later the next day begins.
    EXPECT_EQ(berlin.startOfDay(at("2026-10-25T22:59:59.999Z")), at("2026-10-24T22:00:00Z"));
    EXPECT_EQ(berlin.startOfDay(at("2026-10-25T23:00:00Z")), at("2026-10-25T23:00:00Z"));
}

} // namespace
} // namespace quillbay
