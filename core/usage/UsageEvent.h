#pragma once

#include "core/agents/Agent.h"

#include <chrono>
#include <optional>
#include <string>

namespace quillbay {

using UsageTime = std::chrono::system_clock::time_point;

// One detected use in an agent's session log: an MCP tool call, a skill use or a SKILL.md read.
struct UsageEvent {
    enum class Kind { mcp, skill, read };

    Agent agent;
    UsageTime date;  // the first line, in reading order, that recorded it
    Kind kind;
    std::string name;                 // the MCP server, or the skill
    std::optional<std::string> tool;  // MCP calls only
    std::optional<bool> failed;       // none: the log never told the outcome

    // name, then " / " and the tool when there is one.
    std::string title() const;
};

}  // namespace quillbay
