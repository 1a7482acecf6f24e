#pragma once

// The two kinds of run of an agent's or the gateway's own tool for logins, and their time limits.
#include <array>
#include <chrono>
#include <cstddef>

namespace quillbay {

// A quick question about the login state, or a login the user completes in the browser.
enum class ToolRun { query, login };

// Time limits indexed by ToolRun.
struct ToolTimeLimits : std::array<std::chrono::milliseconds, 2> {
    std::chrono::milliseconds operator[](ToolRun run) const { return at(static_cast<std::size_t>(run)); }
    using std::array<std::chrono::milliseconds, 2>::operator[];
};

}  // namespace quillbay
