#pragma once

#include "core/usage/UsageEvent.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace quillbay {

class LocalZone;

// Gregorian calendar days in a zone as the system's zone data has it. `zone` is a zone name (such as
// "America/Sao_Paulo"); empty means the user's zone (LocalZone::system()). A day starts at the first
// instant whose local date is that day, so a daylight-saving change gives a 23- or 25-hour day, and a
// day whose midnight was skipped starts when its first hour does.
class UsageWindow {
public:
    explicit UsageWindow(std::string zone = "");

    // The start of each of the last 30 days when `days` is 30, otherwise of the last 7, oldest first;
    // the last entry is the start of the day holding `now`. A date the zone skips whole is left out.
    std::vector<UsageTime> days(UsageTime now, int days) const;
    // The start of the calendar day holding `time`.
    UsageTime startOfDay(UsageTime time) const;
    // The local calendar date holding `time`: two times share a start of day exactly when they share
    // this date, and it costs one look-up of the offset.
    std::chrono::sys_days date(UsageTime time) const;

private:
    std::shared_ptr<const LocalZone> zone_;
};

}  // namespace quillbay
