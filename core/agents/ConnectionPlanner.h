#pragma once

// The reviewed plan that connects or disconnects an agent.
#include "core/agents/AccessDraft.h"
#include "core/agents/Agent.h"
#include "core/agents/AgentPlan.h"
#include "core/store/LibraryHome.h"

#include <optional>
#include <string_view>

namespace quillbay {

class ConnectionPlanner {
public:
    explicit ConnectionPlanner(LibraryHome library) : library_(std::move(library)) {}

    // Computes, under the lock and writing nothing, every file change with the digests it expects.
    // `helper` is the MCP server program; `gatewayCLI` is used only when the policy asks for the gateway.
    // The agents' folder variables (CLAUDE_CONFIG_DIR, CODEX_HOME) come from the library's host.
    AgentPlan plan(Agent agent, const fs::path& helper, bool disconnect, const std::optional<AccessDraft>& draft,
                   std::string_view gatewayCLI) const;

private:
    LibraryHome library_;
};

}  // namespace quillbay
