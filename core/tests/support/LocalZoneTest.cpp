#include "core/support/LocalZone.h"

#include "core/tests/TestSupport.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace quillbay {
namespace {

using namespace std::chrono;

// The process's TZ for one test, put back afterwards; the C library reads it again on tzset().
class ZoneEnvironment {
public:
    ZoneEnvironment() {
        const char* value = std::getenv("TZ");
        if (value) saved_ = value;
    }
    ~ZoneEnvironment() {
        if (saved_) ::setenv("TZ", saved_->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    void set(const std::string& value) {
        ::setenv("TZ", value.c_str(), 1);
        ::tzset();
    }

private:
    std::optional<std::string> saved_;
};

// What the C library says for the zone in TZ.
struct Libc {
    static std::tm local(std::int64_t t) {
        std::time_t at = static_cast<std::time_t>(t);
        std::tm parts{};
        ::localtime_r(&at, &parts);
        return parts;
    }
    static std::int64_t dayOf(std::int64_t t) {
        std::tm parts = local(t);
        return sys_days(year_month_day{year{parts.tm_year + 1900}, month{unsigned(parts.tm_mon + 1)},
                                       day{unsigned(parts.tm_mday)}})
            .time_since_epoch()
            .count();
    }
    // The first instant whose local date is `number` (days since 1970), found by looking: hourly,
    // then to the second within the hour where the date turns.
    static std::optional<std::int64_t> startOfDay(std::int64_t number) {
        std::int64_t midnight = number * 86'400;
        for (std::int64_t t = midnight - 30 * 3600; t <= midnight + 30 * 3600; t += 3600) {
            if (dayOf(t) < number) continue;
            std::int64_t low = t - 3600, high = t;  // date before `number` at low, not at high
            while (high - low > 1) {
                std::int64_t middle = low + (high - low) / 2;
                (dayOf(middle) < number ? low : high) = middle;
            }
            if (dayOf(high) != number) return std::nullopt;
            return high;
        }
        return std::nullopt;
    }
};

std::int64_t dayNumber(year_month_day day) { return sys_days(day).time_since_epoch().count(); }

std::string isoSeconds(std::int64_t t) {
    std::time_t at = static_cast<std::time_t>(t);
    std::tm parts{};
    ::gmtime_r(&at, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// Every hour's offset and date and every day's start over whole years, against the C library reading
// the same system data: zones whose changes fall at midnight (Sao Paulo in 2018, Santiago, Havana,
// Asuncion, Cairo), at 02:00 (Berlin), zones whose rules changed lately (Mexico City, Cairo, Asuncion,
// Nuuk), a half-hour zone and UTC. 2045 lies past the files' explicit transitions, in their rule.
TEST(LocalZone, OffsetsDatesAndDayStartsAreTheCLibrarys) {
    const char* zones[] = {
        "America/Mexico_City", "Africa/Cairo",   "America/Asuncion", "America/Nuuk", "America/Sao_Paulo",
        "America/Santiago",    "America/Havana", "Europe/Berlin",    "Asia/Kolkata", "UTC"};
    ZoneEnvironment environment;
    for (const char* name : zones) {
        environment.set(name);
        std::shared_ptr<const LocalZone> zone = LocalZone::named(name);
        ASSERT_TRUE(zone);
        for (int y : {2018, 2026, 2045}) {
            std::int64_t first = dayNumber(year{y} / 1 / 1), last = dayNumber(year{y} / 12 / 31);
            for (std::int64_t number = first; number <= last; ++number) {
                for (std::int64_t t = number * 86'400; t < (number + 1) * 86'400; t += 3600) {
                    std::tm expected = Libc::local(t);
                    ASSERT_EQ(zone->offset(t), expected.tm_gmtoff) << name << " at " << t;
                    ASSERT_EQ(dayNumber(zone->date(t)), Libc::dayOf(t)) << name << " at " << t;
                }
                year_month_day day{sys_days(days(number))};
                ASSERT_EQ(zone->startOfDay(day), Libc::startOfDay(number)) << name << " day " << number;
            }
        }
        // The system zone is the one TZ names.
        EXPECT_EQ(LocalZone::system()->offset(std::int64_t{1'780'000'000}), Libc::local(1'780'000'000).tm_gmtoff)
            << name;
    }
}

// TZ as the C library reads it: a file name with or without ":", a POSIX rule with and without dates
// and with a quoted name, empty (UTC), and names it cannot read (UTC).
TEST(LocalZone, TzFormsAreReadAsTheCLibraryReadsThem) {
    const char* values[] = {":Europe/Berlin",
                            "EST5EDT,M3.2.0,M11.1.0",
                            "EST5EDT",
                            "<+0330>-3:30",
                            "<-03>3<-02>,M10.1.0/0,M2.3.0/0",
                            "",
                            "No/Such_Zone",
                            "UTC0"};
    ZoneEnvironment environment;
    for (const char* value : values) {
        environment.set(value);
        std::shared_ptr<const LocalZone> zone = LocalZone::system();
        for (std::int64_t t = 1'767'225'600; t < 1'767'225'600 + 366 * 86'400; t += 3 * 3600 + 7) {
            ASSERT_EQ(zone->offset(t), Libc::local(t).tm_gmtoff) << '"' << value << "\" at " << t;
            ASSERT_EQ(dayNumber(zone->date(t)), Libc::dayOf(t)) << '"' << value << "\" at " << t;
        }
    }
}

// The days the clocks skip midnight: the day starts at the first instant that is that day.
TEST(LocalZone, ADayWhoseMidnightIsSkippedStartsWhenItsFirstHourDoes) {
    struct Case {
        const char* zone;
        year_month_day day;
        const char* start;
    };
    const Case cases[] = {
        {"America/Sao_Paulo", 2018y / 11 / 4, "2018-11-04T03:00:00Z"},  // 00:00 became 01:00
        {"America/Sao_Paulo", 2018y / 11 / 3, "2018-11-03T03:00:00Z"},
        {"America/Havana", 2026y / 3 / 8, "2026-03-08T05:00:00Z"},
        {"America/Santiago", 2026y / 9 / 6, "2026-09-06T04:00:00Z"},
        {"Europe/Berlin", 2026y / 3 / 29, "2026-03-28T23:00:00Z"},  // its change at 02:00 keeps midnight
    };
    for (const Case& c : cases) {
        std::optional<std::int64_t> start = LocalZone::named(c.zone)->startOfDay(c.day);
        ASSERT_TRUE(start) << c.zone;
        EXPECT_EQ(isoSeconds(*start), c.start) << c.zone;
    }
    // Samoa went from 29 to 31 December 2011: the 30th has no start.
    EXPECT_EQ(LocalZone::named("Pacific/Apia")->startOfDay(2011y / 12 / 30), std::nullopt);
}

// The data is read from the files when they change, with no rebuild and no restart.
TEST(LocalZone, FollowsTheSystemDataWhenItChanges) {
    testing::TempFolder folder;
    std::filesystem::create_directories(folder.path() / "Test");
    std::filesystem::path file = folder.path() / "Test" / "Zone";
    std::filesystem::copy_file("/usr/share/zoneinfo/Asia/Kolkata", file);
    testing::ScopedEnv zoneFolder("TZDIR", folder.path().string());
    std::int64_t t = 1'780'000'000;
    EXPECT_EQ(LocalZone::named("Test/Zone")->offset(t), 19'800);
    std::filesystem::remove(file);
    std::filesystem::copy_file("/usr/share/zoneinfo/America/Sao_Paulo", file);
    EXPECT_EQ(LocalZone::named("Test/Zone")->offset(t), -10'800);
    // A name that climbs out of the zone folder reads no file.
    EXPECT_EQ(LocalZone::named("../" + folder.path().filename().string() + "/Test/Zone")->offset(t), 0);
}

}  // namespace
}  // namespace quillbay
