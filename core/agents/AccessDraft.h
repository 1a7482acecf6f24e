#pragma once

#include "core/agents/Agent.h"
#include "core/agents/AgentAccess.h"

namespace quillbay {

// The editable policy of one agent; AccessPolicies::access builds it.
class AccessDraft {
public:
    AccessDraft(Agent agent, AgentAccess settings, AgentAccess original)
        : settings(std::move(settings)), agent_(agent), original_(std::move(original)) {}

    Agent agent() const { return agent_; }
    // The policy as stored when the draft was loaded; the planner refuses the draft once the file differs.
    const AgentAccess& original() const { return original_; }

    AgentAccess settings;  // the policy being edited

private:
    Agent agent_;
    AgentAccess original_;
};

}  // namespace quillbay
