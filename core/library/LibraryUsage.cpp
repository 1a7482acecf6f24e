// Library's usage analytics, over SessionScan.
#include "core/library/Library.h"

#include "core/usage/SessionScan.h"
#include "core/usage/UsageReport.h"

namespace quillbay {

// Takes the time and the environment from host() and leaves the rest to the overload below.
UsageReport Library::usage(int days, std::optional<Agent> agent, std::stop_token stop) const {
    return usage(days, agent, host().now(), host().environment(), std::move(stop));
}

// Reads neither clock nor environment itself, so a fixed time can be passed in.
UsageReport Library::usage(int days, std::optional<Agent> agent, std::chrono::system_clock::time_point now,
                           const Environment& environment, std::stop_token stop) const {
    return SessionScan::usage(user(), days, agent, now, environment, std::move(stop));
}

}  // namespace quillbay
