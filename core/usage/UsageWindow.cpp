#include "core/usage/UsageWindow.h"

#include "core/support/LocalZone.h"

namespace quillbay {

UsageWindow::UsageWindow(std::string zone) : zone_(LocalZone::named(zone)) {}

UsageTime UsageWindow::startOfDay(UsageTime time) const { return zone_->startOfDay(time); }

std::chrono::sys_days UsageWindow::date(UsageTime time) const { return std::chrono::sys_days(zone_->date(time)); }

std::vector<UsageTime> UsageWindow::days(UsageTime now, int days) const {
    using namespace std::chrono;
    int count = days == 30 ? 30 : 7;
    sys_days today = sys_days(zone_->date(now));
    std::vector<UsageTime> result;
    // Each entry is found from its own date, not by moving today's start: when a day's midnight was
    // skipped its start is later than midnight, and that must not carry over to the other days.
    for (int k = -(count - 1); k < 0; ++k)
        if (std::optional<std::int64_t> start = zone_->startOfDay(year_month_day(today + std::chrono::days(k))))
            result.push_back(UsageTime(duration_cast<system_clock::duration>(seconds(*start))));
    result.push_back(startOfDay(now));
    return result;
}

}  // namespace quillbay
