// Library's agent operations: connection manifests, access policies and approved skills.
#include "core/library/Library.h"

#include "core/agents/AccessDraft.h"
#include "core/agents/AccessPolicies.h"
#include "core/agents/ConnectionManifest.h"

namespace quillbay {

// Goes through the held lock instead of a home, so the caller must already be inside a locked
// body.
void LockedLibrary::saveAccess(Agent agent, const AgentAccess& settings) const {
    AccessPolicies::save(held_, agent, settings);
}

fs::path Library::manifestPath(Agent agent) const { return ConnectionManifest::path(home_, agent); }

bool Library::connected(Agent agent) const { return ConnectionManifest::connected(home_, agent); }

fs::path Library::accessPath() const { return AccessPolicies::path(home_); }

// Static: it parses the text handed in and has no home to look in, so the caller reads the file at
// accessPath first.
std::map<std::string, AgentAccess> Library::profiles(const std::optional<std::string>& data) {
    return AccessPolicies::profiles(data);
}

std::string Library::profilesData(const std::map<std::string, AgentAccess>& profiles) {
    return AccessPolicies::profilesData(profiles);
}

// Returns the new text for one agent's change; storing it is left to the caller.
std::string Library::updatedProfiles(const std::optional<std::string>& data, Agent agent, const AgentAccess& settings) {
    return AccessPolicies::updatedProfiles(data, agent, settings);
}

// A new AccessPolicies over the home is built for each call, so Library itself keeps no policy
// state in between.
AccessDraft Library::access(Agent agent, bool suggestGateway) const {
    return AccessPolicies(home_).access(agent, suggestGateway);
}

std::vector<Item> Library::approvedSkills(Agent agent) const { return AccessPolicies(home_).approvedSkills(agent); }

}  // namespace quillbay
