#pragma once

// How the library's Git runs are started. The application keeps the defaults; tests name another program, a
// shorter time limit or the environment to start from, so that no run depends on the user's own Git set-up.
#include "support/Process.h"

#include <chrono>
#include <filesystem>
#include <optional>

namespace quillbay {

struct GitSettings {
    std::filesystem::path program{"/usr/bin/git"};
    std::chrono::milliseconds timeLimit{std::chrono::seconds(90)};
    // What the runs inherit before every "GIT_" variable is dropped; none: this process's environment at each run.
    std::optional<Environment> environment{};
};

} // namespace quillbay
