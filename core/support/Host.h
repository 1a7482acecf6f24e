#pragma once

// What operations take from the machine they run on: its environment variables, its clock, the starting of
// child processes and the store's file system. Given at construction and real by default, so tests pass a
// fixed environment, clock and disk instead of changing this process's.
#include "core/support/Disk.h"
#include "core/support/Process.h"
#include "core/support/WallClock.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quillbay {

struct Host {
    std::function<Environment()> environment = currentEnvironment;
    // The wall clock; the item cache reads it from several threads at once.
    std::function<WallClock::time_point()> now = [] { return WallClock::now(); };
    std::function<ProcessResult(const Process&)> run = [](const Process& process) { return process.run(); };
    // The file system of the library's own files (never null): the item store and its cache, the home's folders
    // and leftovers, imports and their staging. The lock file with its advisory lock, Git's work in the library
    // and the agents' configuration use the real one.
    std::shared_ptr<const Disk> disk = realDisk();
    // The application's resource folder (the one holding Gateway/); none for a program that ships no resources.
    std::optional<std::filesystem::path> resources;

    // One variable of environment(); none when it is not set.
    std::optional<std::string> variable(const std::string& name) const;
    // The folder for temporary files, chosen as std::filesystem::temp_directory_path does (TMPDIR, TMP, TEMP,
    // TEMPDIR, else /tmp) from environment(); throws std::filesystem::filesystem_error when it is no folder.
    std::filesystem::path temporaryFolder() const;
    // The user's home folder, found one way by every program: HOME of environment() when it is an absolute
    // path (normalised, without a trailing slash), else the home of this process's user in the password
    // database, else /.
    std::filesystem::path userHome() const;

    // A host with exactly this environment and, when given, a clock stopped at `at`; children start for real.
    static Host with(Environment environment, std::optional<WallClock::time_point> at = std::nullopt);
};

}  // namespace quillbay
