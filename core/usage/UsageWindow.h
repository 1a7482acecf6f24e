#pragma once

#include "usage/UsageEvent.h"

#include <string>
#include <vector>

namespace quillbay {

// Calendar days in the user's calendar (ICU, default locale). `zone` is an ICU time-zone id; empty
// means the default time zone. Day arithmetic is the calendar's, so a daylight-saving change gives a
// 23- or 25-hour day.
class UsageWindow {
public:
    explicit UsageWindow(std::string zone = "");

    // The start of each of the last 30 days when `days` is 30, otherwise of the last 7, oldest first;
    // the last entry is the start of the day holding `now`.
    std::vector<UsageTime> days(UsageTime now, int days) const;
    // The start of the calendar day holding `time`.
    UsageTime startOfDay(UsageTime time) const;

private:
    std::string zone_;
};

} // namespace quillbay
