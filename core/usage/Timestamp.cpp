/*
 * Converts between the timestamps of the logs and the system clock's time points. parseTimestamp()
 * goes through the text from left to right, reads its fixed-width numbers through digits() and
 * gives nothing unless the whole text fits. formatTimestamp() goes the other way, in UTC. Both
 * work to the millisecond and keep no state.
 */
#include "core/usage/Timestamp.h"

#include <cstdio>
#include <ctime>

namespace quillbay {

namespace {

// Exactly `count` decimal digits at `at`.
bool digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    // Tested before any character is read, so a caller may pass a position at or past the end.
    if (at + count > text.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// 2024 and 2000 are leap years, 1900 is not.
bool leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap(year) ? 29 : lengths[month - 1];
}

}  // namespace

std::optional<UsageTime> parseTimestamp(std::string_view text) {
    // yyyy-MM-ddTHH:mm:ss
    int year, month, day, hour, minute, second;
    // The length test has to stand before the direct indexing that follows it; the chain stops at
    // the first part that fails.
    if (!digits(text, 0, 4, year) || text.size() < 19 || text[4] != '-' || !digits(text, 5, 2, month) ||
        text[7] != '-' || !digits(text, 8, 2, day) || text[10] != 'T' || !digits(text, 11, 2, hour) ||
        text[13] != ':' || !digits(text, 14, 2, minute) || text[16] != ':' || !digits(text, 17, 2, second))
        return std::nullopt;
    // The month is checked before daysInMonth(), which uses it as an array index. A leap second,
    // written as 60, is refused.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    std::size_t at = 19;
    int milliseconds = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        std::size_t first = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            if (at - first < 3) milliseconds = milliseconds * 10 + (text[at] - '0');
            ++at;
        }
        if (at == first) return std::nullopt;
        // Fills up short fractions: ".5" is read as 5 and becomes 500, while ".1239" has already
        // been cut to 123.
        for (std::size_t n = at - first; n < 3; ++n) milliseconds *= 10;
    }
    if (at >= text.size()) return std::nullopt;
    int offset = 0;  // minutes east of UTC
    if (text[at] == 'Z') {
        ++at;
    } else if (text[at] == '+' || text[at] == '-') {
        int hours, minutes;
        // Two digits may end the text exactly, so the position of the colon is checked before it
        // is read.
        if (!digits(text, at + 1, 2, hours) || at + 3 >= text.size() || text[at + 3] != ':' ||
            !digits(text, at + 4, 2, minutes) || hours > 23 || minutes > 59)
            return std::nullopt;
        // The offset is subtracted later: "12:00:00-03:30" gives -210 minutes and so 15:30 UTC.
        offset = (hours * 60 + minutes) * (text[at] == '-' ? -1 : 1);
        at += 6;
    } else {
        return std::nullopt;
    }
    if (at != text.size()) return std::nullopt;

    using namespace std::chrono;
    sys_days date =
        year_month_day{std::chrono::year{year}, std::chrono::month{unsigned(month)}, std::chrono::day{unsigned(day)}};
    // Four-digit years fit in milliseconds; the clock's nanoseconds hold only 1677 to 2262, and a time
    // outside them is refused like any other it cannot read.
    std::chrono::milliseconds utc = date.time_since_epoch() + hours{hour} + minutes{minute} + seconds{second} +
                                    std::chrono::milliseconds{milliseconds} - minutes{offset};
    // The limits are compared in milliseconds, before the cast to the clock's finer unit could
    // overflow.
    constexpr auto latest = duration_cast<std::chrono::milliseconds>(system_clock::duration::max());
    constexpr auto earliest = duration_cast<std::chrono::milliseconds>(system_clock::duration::min());
    if (utc > latest || utc < earliest) return std::nullopt;
    return system_clock::time_point(duration_cast<system_clock::duration>(utc));
}

std::string formatTimestamp(UsageTime time) {
    using namespace std::chrono;
    // floor rounds down before 1970 too, so the millisecond part is never negative: 1 ms before
    // the epoch is written as 23:59:59.999.
    const auto ms = floor<milliseconds>(time);
    const auto whole = floor<seconds>(ms);
    const std::time_t seconds = system_clock::to_time_t(whole);
    std::tm parts{};
    ::gmtime_r(&seconds, &parts);
    // Room for any int in every field, so the compiler can see that nothing is ever cut.
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, static_cast<int>((ms - whole).count()));
    return text;
}

}  // namespace quillbay
