#pragma once

#include "core/usage/UsageEvent.h"

#include <vector>

namespace quillbay {

// The result of one session scan; a plain value.
struct UsageReport {
    std::vector<UsageEvent> events;  // newest first
    int files = 0;                   // session files read without an error
    bool partial = false;            // some data in the window may be missing
    std::vector<UsageTime> days;     // the start of each day of the window, oldest first
};

}  // namespace quillbay
