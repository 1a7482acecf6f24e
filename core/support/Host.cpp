/*
 * Answers questions about variables and the temporary folder from the host's replaceable
 * environment function, and builds hosts whose environment and clock are fixed.
 */
#include "support/Host.h"

#include <initializer_list>
#include <system_error>

namespace quillbay {

std::optional<std::string> Host::variable(const std::string& name) const {
    Environment all = environment();
    auto found = all.find(name);
    if (found == all.end()) return std::nullopt;
    return found->second;
}

std::filesystem::path Host::temporaryFolder() const {
    Environment all = environment();
    std::filesystem::path folder = "/tmp";
    // The first name that is set decides, even if its folder is unusable: a bad TMPDIR throws
    // although TMP may be good.
    for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
        if (auto found = all.find(name); found != all.end()) {
            folder = found->second;
            break;
        }
    }
    std::error_code error;
    // A path that is a regular file yields false without an error code, so not_a_directory is
    // supplied.
    if (!std::filesystem::is_directory(folder, error))
        throw std::filesystem::filesystem_error("temp_directory_path", folder,
                                                error ? error : std::make_error_code(std::errc::not_a_directory));
    return folder;
}

Host Host::with(Environment environment, std::optional<Clock::time_point> at) {
    Host host;
    host.environment = [environment = std::move(environment)] { return environment; };
    if (at) host.now = [at = *at] { return at; };
    return host;
}

} // namespace quillbay
