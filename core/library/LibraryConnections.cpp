// Library's connection operations, over ConnectionPlanner and ConnectionApplier.
#include "core/library/Library.h"

#include "core/agents/AccessDraft.h"
#include "core/agents/AgentPlan.h"
#include "core/agents/ConnectionApplier.h"
#include "core/agents/ConnectionPlanner.h"

namespace quillbay {

AgentPlan Library::plan(Agent agent, const fs::path& helper, bool disconnect, const std::optional<AccessDraft>& draft,
                        std::string_view gatewayCLI) const {
    return ConnectionPlanner(home_).plan(agent, helper, disconnect, draft, gatewayCLI);
}

// Planning and applying use separate objects, so nothing carries over between them except the
// AgentPlan passed in and what is on disk.
void Library::apply(const AgentPlan& plan) const { ConnectionApplier(home_).apply(plan); }

fs::path Library::backupsPath() const { return ConnectionApplier(home_).backupsPath(); }

}  // namespace quillbay
