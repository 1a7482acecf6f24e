// Library's gateway call log, over CallLog.
#include "core/library/Library.h"

#include "core/agents/CallLog.h"
#include "core/agents/GatewayCall.h"

namespace quillbay {

// The caller supplies the present moment, so a fixed time can be used; the overload below takes
// none.
std::vector<GatewayCall> Library::recentCalls(Agent agent, std::chrono::system_clock::time_point now) const {
    return CallLog(home_).recentCalls(agent, now);
}

std::vector<GatewayCall> Library::recentCalls(Agent agent) const { return CallLog(home_).recentCalls(agent); }

}  // namespace quillbay
