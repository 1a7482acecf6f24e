#pragma once

// How the library's Git runs are started. The application keeps the defaults; tests name another program, a
// shorter time limit or the environment to start from, so that no run depends on the user's own Git set-up.
#include "core/support/Process.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace quillbay {

struct GitSettings {
    std::filesystem::path program{"/usr/bin/git"};
    std::chrono::milliseconds timeLimit{std::chrono::seconds(90)};
    // What the runs inherit before every "GIT_" variable is dropped; none: the host's environment at each run.
    std::optional<Environment> environment{};
};

// Told the Git step a synchronisation or an import is about to take ("commit", "fetch", "merge", "push",
// "clone"), on the calling thread, so a window shows where a long run is. It must not throw.
using GitProgress = std::function<void(std::string_view step)>;

}  // namespace quillbay
