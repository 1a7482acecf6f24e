#pragma once

#include "core/agents/Agent.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace quillbay {

// The program's arguments: "--agent claude|codex" first, then "--home /absolute/path", each optional.
struct CommandLine {
    std::optional<Agent> agent;
    std::optional<std::filesystem::path> home;

    // None for any other shape (the program then exits with status 64).
    static std::optional<CommandLine> parse(std::span<const std::string_view> arguments);
};

}  // namespace quillbay
