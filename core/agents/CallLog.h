#pragma once

// The gateway tool's call log in home/activity, read only.
#include "core/agents/Agent.h"
#include "core/agents/GatewayCall.h"
#include "core/store/LibraryHome.h"

#include <chrono>
#include <vector>

namespace quillbay {

class CallLog {
public:
    explicit CallLog(LibraryHome library) : library_(std::move(library)) {}

    // The agent's gateway calls logged during the seven days before `now`, at most 100, newest first. Lines
    // that cannot be trusted are skipped; only the tail of each day file is read; takes no lock. Throws a
    // Failure when activity is not a real folder.
    std::vector<GatewayCall> recentCalls(Agent agent, std::chrono::system_clock::time_point now) const;
    // The same before the host's now.
    std::vector<GatewayCall> recentCalls(Agent agent) const { return recentCalls(agent, library_.host().now()); }

private:
    LibraryHome library_;
};

}  // namespace quillbay
