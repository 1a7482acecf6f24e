/*
 * Turns instants into calendar days through ICU. Each query builds its own calendar for the stored
 * zone, so the zone id is all that calls share. startOfDay resets the clock fields of a day, and
 * days steps back from that start by calendar dates. ICU errors are not thrown: startOfDay hands
 * back its input, and days leaves out the entry that failed.
 */
#include "usage/UsageWindow.h"

#include <unicode/calendar.h>
#include <unicode/timezone.h>

#include <cmath>
#include <memory>

namespace quillbay {

namespace {

std::unique_ptr<icu::Calendar> calendar(const std::string& zone) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> result;
    // createInstance adopts the TimeZone passed to it, so nothing here deletes it.
    if (zone.empty())
        result.reset(icu::Calendar::createInstance(status));
    else
        result.reset(icu::Calendar::createInstance(icu::TimeZone::createTimeZone(zone.c_str()), status));
    if (U_FAILURE(status) || !result) return nullptr;
    return result;
}

UDate udate(UsageTime time) {
    using namespace std::chrono;
    return static_cast<UDate>(duration_cast<milliseconds>(time.time_since_epoch()).count());
}

UsageTime usageTime(UDate date) {
    using namespace std::chrono;
    // Rounds down, not towards zero, so a fractional date before 1970 does not move later: -0.5
    // becomes -1.
    return UsageTime(duration_cast<system_clock::duration>(milliseconds(static_cast<long long>(std::floor(date)))));
}

// Moves the calendar to the start of its current day.
bool toStartOfDay(icu::Calendar& cal) {
    UErrorCode status = U_ZERO_ERROR;
    // The fields are read before clear() wipes them. The era goes back too, because in some
    // calendars the year counts only within its era.
    int32_t era = cal.get(UCAL_ERA, status), year = cal.get(UCAL_YEAR, status), month = cal.get(UCAL_MONTH, status),
            day = cal.get(UCAL_DATE, status);
    if (U_FAILURE(status)) return false;
    cal.clear();
    cal.set(UCAL_ERA, era);
    cal.set(year, month, day, 0, 0, 0);
    return true;
}

} // namespace

UsageWindow::UsageWindow(std::string zone) : zone_(std::move(zone)) {}

UsageTime UsageWindow::startOfDay(UsageTime time) const {
    std::unique_ptr<icu::Calendar> cal = calendar(zone_);
    UErrorCode status = U_ZERO_ERROR;
    if (!cal) return time;
    cal->setTime(udate(time), status);
    if (U_FAILURE(status) || !toStartOfDay(*cal)) return time;
    UDate start = cal->getTime(status);
    return U_SUCCESS(status) ? usageTime(start) : time;
}

std::vector<UsageTime> UsageWindow::days(UsageTime now, int days) const {
    int count = days == 30 ? 30 : 7;
    UsageTime today = startOfDay(now);
    std::vector<UsageTime> result;
    std::unique_ptr<icu::Calendar> cal = calendar(zone_);
    for (int k = -(count - 1); k <= 0; ++k) {
        // Today needs no calendar, so the list still ends with it when none could be made.
        if (k == 0 || !cal) {
            if (k == 0) result.push_back(today);
            continue;
        }
        UErrorCode status = U_ZERO_ERROR;
        // Each pass starts again from today, so offsets do not add up: k = -6 is six dates before
        // today.
        cal->setTime(udate(today), status);
        cal->add(UCAL_DATE, k, status);
        UDate day = cal->getTime(status);
        if (U_SUCCESS(status)) result.push_back(usageTime(day));
    }
    return result;
}

} // namespace quillbay
