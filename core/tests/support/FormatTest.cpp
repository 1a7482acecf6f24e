/*
 * Checks percent and date formatting against exact strings, with the locale passed as an argument
 * and, in most cases, the zone too. The last test is the exception: it swaps ICU's process-wide
 * default zone and puts it back afterwards, so nothing else may rely on that zone while it runs.
 */
#include "support/Format.h"

#include <chrono>

#include <gtest/gtest.h>
#include <unicode/timezone.h>

#include <memory>

namespace quillbay {
namespace {

TEST(Format, PercentWithOneFractionDigitAtMostRoundedHalfToEven) {
    struct Case { double fraction; const char* locale; const char* text; };
    // Halves go to the even digit: 0.0025 is 0.25% and gives 0.2%, 0.0035 is 0.35% and gives 0.4%.
    // 0.9999 is 99.99% and carries up to 100%, with no fraction digit.
    const Case cases[] = {
        {0.0, "en", "0%"},          {0.25, "en", "25%"},      {0.125, "en", "12.5%"}, {0.125, "pt_BR", "12,5%"},
        {1.0 / 3, "en", "33.3%"},   {1.0 / 3, "pt_BR", "33,3%"}, {1.0, "pt_BR", "100%"},
        {0.0025, "en", "0.2%"},     {0.0035, "en", "0.4%"},   {0.9999, "en", "100%"},
    };
    for (const Case& c : cases) EXPECT_EQ(format::percent(c.fraction, c.locale), c.text) << c.fraction << c.locale;
}

TEST(Format, DatesBySkeletonInTheLocaleAndZone) {
    using namespace std::chrono;
    system_clock::time_point time = sys_days{2026y / 12 / 19} + 14h + 5min + 30s;
    EXPECT_EQ(format::date(time, "dMMMjmm", "pt_BR", "UTC"), "19 de dez., 14:05");
    EXPECT_EQ(format::date(time, "dMMMjmm", "pt_BR", "America/Sao_Paulo"), "19 de dez., 11:05");
    EXPECT_EQ(format::date(time, "yMMMdjm", "pt_BR", "UTC"), "19 de dez. de 2026, 14:05");
    // A 12-hour locale gets its day-period marker.
    EXPECT_NE(format::date(time, "dMMMjmm", "en_US", "UTC").find("PM"), std::string::npos);
}

TEST(Format, DatesInTheDefaultZoneFollowItWhenItChanges) {
    using namespace std::chrono;
    system_clock::time_point time = sys_days{2026y / 12 / 19} + 14h + 5min + 30s;
    // createDefault returns a copy that the caller owns, while adoptDefault takes ownership, hence
    // the release() at the end.
    std::unique_ptr<icu::TimeZone> before(icu::TimeZone::createDefault());
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC"));
    EXPECT_EQ(format::date(time, "dMMMjmm", "pt_BR"), "19 de dez., 14:05");
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("America/Sao_Paulo"));
    EXPECT_EQ(format::date(time, "dMMMjmm", "pt_BR"), "19 de dez., 11:05");
    icu::TimeZone::adoptDefault(before.release());
}

} // namespace
} // namespace quillbay
