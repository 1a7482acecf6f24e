#include "support/Host.h"

namespace quillbay {

std::optional<std::string> Host::variable(const std::string& name) const {
    Environment all = environment();
    auto found = all.find(name);
    if (found == all.end()) return std::nullopt;
    return found->second;
}

Host Host::with(Environment environment, std::optional<Clock::time_point> at) {
    Host host;
    host.environment = [environment = std::move(environment)] { return environment; };
    if (at) host.now = [at = *at] { return at; };
    return host;
}

} // namespace quillbay
