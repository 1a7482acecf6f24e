#include "store/Library.h"
#include "usage/SessionScan.h"
#include "usage/UsageReport.h"

extern char** environ;

namespace quillbay {

UsageReport Library::usage(int days, std::optional<Agent> agent, std::stop_token stop) const {
    std::map<std::string, std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        std::size_t equals = text.find('=');
        if (equals != std::string_view::npos)
            environment.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
    return usage(days, agent, std::chrono::system_clock::now(), environment, std::move(stop));
}

UsageReport Library::usage(int days, std::optional<Agent> agent, std::chrono::system_clock::time_point now,
                           const std::map<std::string, std::string>& environment, std::stop_token stop) const {
    return SessionScan::usage(user(), days, agent, now, environment, std::move(stop));
}

} // namespace quillbay
