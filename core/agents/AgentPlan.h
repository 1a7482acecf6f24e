#pragma once

// One agent's reviewed set of file changes: computed by ConnectionPlanner without writing anything,
// carried out by ConnectionApplier after the digests are checked again.
#include "core/agents/Agent.h"
#include "core/agents/AgentAccess.h"
#include "core/agents/Change.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillbay {

struct AgentPlan {
    Agent agent = Agent::claude;
    bool disconnect = false;                    // removes the connection
    bool connected = false;                     // the manifest existed when planned
    std::vector<std::string> servers;           // "<name> · <definition>" per provided library server, newest first
    std::vector<std::string> preserved;         // the agent's own servers and adopted skills, ascending
    std::vector<std::string> serverNames;       // the names of `servers`, in the same order
    std::vector<std::string> preservedServers;  // the agent's own servers of `preserved`, ascending
    std::vector<std::string> preservedSkills;   // the adopted skills of `preserved`, ascending
    AgentAccess access;                         // the policy this plan applies
    std::optional<bool> previousGateway;        // none: no manifest; else whether it was written in gateway mode
    std::string command;                        // the program the agent will start
    std::optional<std::string> commandDigest;   // the gateway tool's SHA-256 in gateway mode
    std::map<std::filesystem::path, std::optional<std::string>> inputs;  // file -> digest when planned; none: absent
    std::map<std::string, std::string> versions;                         // "<kind>/<name>" -> item version
    std::vector<Change> changes;                                         // in the order they are applied

    // "<agent>-remove" or "<agent>-connect": the identity of the review.
    std::string id() const { return std::string(quillbay::id(agent)) + (disconnect ? "-remove" : "-connect"); }
    // The changed paths in change order, as the review lists them.
    std::vector<std::string> paths() const {
        std::vector<std::string> result;
        for (const Change& change : changes) result.push_back(change.path.string());
        return result;
    }

    bool operator==(const AgentPlan&) const = default;
};

}  // namespace quillbay
