/*
 * Forwards usage queries on the library to SessionScan. The short overload supplies the current
 * time and process environment; the long one takes both from the caller, so results can be
 * repeated for a fixed moment.
 */
#include "store/Library.h"
#include "support/Process.h"
#include "usage/SessionScan.h"
#include "usage/UsageReport.h"

namespace quillbay {

UsageReport Library::usage(int days, std::optional<Agent> agent, std::stop_token stop) const {
    return usage(days, agent, std::chrono::system_clock::now(), currentEnvironment(), std::move(stop));
}

UsageReport Library::usage(int days, std::optional<Agent> agent, std::chrono::system_clock::time_point now,
                           const std::map<std::string, std::string>& environment, std::stop_token stop) const {
    return SessionScan::usage(user(), days, agent, now, environment, std::move(stop));
}

} // namespace quillbay
