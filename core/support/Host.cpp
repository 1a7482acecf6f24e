/*
 * Answers questions about the process's surroundings from the Host's replaceable `environment`
 * function, so a Host made by `with` sees a fixed set of variables and, if asked, a fixed time.
 * variable and temporaryFolder each take a fresh copy of the environment, and userHome reads HOME
 * through variable before turning to the system's user database.
 */
#include "core/support/Host.h"

#include <initializer_list>
#include <system_error>
#include <vector>

#include <pwd.h>
#include <unistd.h>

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
    // The first variable that is set decides, even when its value is unusable: TMPDIR=/missing
    // throws although TMP names a real folder.
    for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
        if (auto found = all.find(name); found != all.end()) {
            folder = found->second;
            break;
        }
    }
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        throw std::filesystem::filesystem_error("temp_directory_path", folder,
                                                error ? error : std::make_error_code(std::errc::not_a_directory));
    return folder;
}

std::filesystem::path Host::userHome() const {
    if (std::optional<std::string> home = variable("HOME")) {
        std::filesystem::path folder = std::filesystem::path(*home).lexically_normal();
        if (folder.is_absolute()) {
            // A trailing slash leaves an empty file name, so "/home/me/" becomes "/home/me", while
            // "/" stays.
            if (!folder.has_filename() && folder != folder.root_path()) folder = folder.parent_path();
            return folder;
        }
    }
    // An unset, empty or relative HOME ends up here. The entry's strings live in this buffer, and
    // the returned path copies them.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        *found->pw_dir)
        return found->pw_dir;
    return "/";
}

Host Host::with(Environment environment, std::optional<WallClock::time_point> at) {
    Host host;
    host.environment = [environment = std::move(environment)] { return environment; };
    if (at) host.now = [at = *at] { return at; };
    return host;
}

}  // namespace quillbay
