#include "core/support/Format.h"

#include "core/tests/TestSupport.h"

#include <chrono>

#include <ctime>
#include <gtest/gtest.h>
#include <string>

namespace quillbay {
namespace {

TEST(Format, PercentWithOneFractionDigitAtMostRoundedHalfToEven) {
    struct Case {
        double fraction;
        const char* locale;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "en", "0%"},        {0.25, "en", "25%"},         {0.125, "en", "12.5%"}, {0.125, "pt_BR", "12,5%"},
        {1.0 / 3, "en", "33.3%"}, {1.0 / 3, "pt_BR", "33,3%"}, {1.0, "pt_BR", "100%"}, {0.0025, "en", "0.2%"},
        {0.0035, "en", "0.4%"},   {0.9999, "en", "100%"},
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

TEST(Format, DatesInTheUsersZoneFollowTzWhenItChanges) {
    using namespace std::chrono;
    system_clock::time_point time = sys_days{2026y / 12 / 19} + 14h + 5min + 30s;
    testing::ScopedEnv zone("TZ", "UTC");
    EXPECT_EQ(format::date(time, "dMMMjmm", "pt_BR"), "19 de dez., 14:05");
    ::setenv("TZ", "America/Sao_Paulo", 1);
    EXPECT_EQ(format::date(time, "dMMMjmm", "pt_BR"), "19 de dez., 11:05");
}

// The wall time is the system's: for zones whose rules changed after ICU's copy was made (Mexico
// City, Cairo, Asuncion, Nuuk in 2026) ICU's own data gave another hour.
TEST(Format, DatesShowTheWallTimeTheCLibraryGives) {
    using namespace std::chrono;
    const char* zones[] = {"America/Mexico_City", "Africa/Cairo", "America/Asuncion", "America/Nuuk",
                           "America/Sao_Paulo",   "Asia/Kolkata", "Europe/Berlin",    "UTC"};
    testing::ScopedEnv saved("TZ", std::nullopt);
    for (const char* zone : zones) {
        ::setenv("TZ", zone, 1);
        ::tzset();
        for (system_clock::time_point time : {system_clock::time_point(sys_days{2026y / 7 / 1} + 12h + 30min),
                                              system_clock::time_point(sys_days{2026y / 12 / 1} + 23h)}) {
            std::time_t at = system_clock::to_time_t(time);
            std::tm local{};
            ::localtime_r(&at, &local);
            char day[8], clock[8];
            std::strftime(day, sizeof day, "%d ", &local);
            std::strftime(clock, sizeof clock, ", %H:%M", &local);
            std::string expectedDay = day[0] == '0' ? day + 1 : day;
            for (const std::string& text :
                 {format::date(time, "dMMMjmm", "pt_BR", zone), format::date(time, "dMMMjmm", "pt_BR")}) {
                EXPECT_TRUE(text.starts_with(expectedDay)) << zone << ": " << text;
                EXPECT_TRUE(text.ends_with(clock)) << zone << ": " << text << " against " << clock;
            }
        }
    }
    ::unsetenv("TZ");
    ::tzset();
}

}  // namespace
}  // namespace quillbay
