#pragma once

// The agents' access policies in home/access.json, and the skills an agent may use under its policy.
#include "core/agents/AccessDraft.h"
#include "core/agents/Agent.h"
#include "core/agents/AgentAccess.h"
#include "core/store/Item.h"
#include "core/store/LibraryHome.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillbay {

class AccessPolicies {
public:
    explicit AccessPolicies(LibraryHome library) : library_(std::move(library)) {}

    static fs::path path(const LibraryHome& library) { return library.home() / "access.json"; }

    // Strict reader of access.json (none: no file); pure.
    static std::map<std::string, AgentAccess> profiles(const std::optional<std::string>& data);
    // The whole access.json text: pretty-printed, keys sorted, no final line break.
    static std::string profilesData(const std::map<std::string, AgentAccess>& profiles);
    // access.json's text with the agent's entry replaced and the others carried over.
    static std::string updatedProfiles(const std::optional<std::string>& data, Agent agent,
                                       const AgentAccess& settings);

    // Under the lock: the agent's policy to edit; a new one suggests the gateway to an unconnected agent.
    AccessDraft access(Agent agent, bool suggestGateway) const;
    // Writes the agent's entry into access.json.
    static void save(const Locked& held, Agent agent, const AgentAccess& settings);
    // Under the lock: the skills the agent's last applied connection installed, unchanged since and not disabled.
    std::vector<Item> approvedSkills(Agent agent) const;

private:
    LibraryHome library_;
};

}  // namespace quillbay
