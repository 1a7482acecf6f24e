/*
 * Maps the two agents to their raw ids and display titles; agentFromRawValue reverses id by exact,
 * case-sensitive match.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace quillbay {

enum class Agent { claude, codex };

inline constexpr std::array<Agent, 2> allAgents{Agent::claude, Agent::codex};

// Anything but claude reads as codex, so a third agent needs its own branch here and in title.
inline std::string_view id(Agent agent) { return agent == Agent::claude ? "claude" : "codex"; }
inline std::string_view title(Agent agent) { return agent == Agent::claude ? "Claude Code" : "Codex"; }
inline std::optional<Agent> agentFromRawValue(std::string_view raw) {
    if (raw == "claude") return Agent::claude;
    if (raw == "codex") return Agent::codex;
    return std::nullopt;
}

}  // namespace quillbay
