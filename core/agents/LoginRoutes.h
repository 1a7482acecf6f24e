#pragma once

// Which OAuth servers each agent reaches through the gateway's shared login, and which it logs in to by itself.
#include "core/agents/Agent.h"
#include "core/agents/GatewayAuthentication.h"
#include "core/store/Item.h"

#include <map>
#include <string>
#include <vector>

namespace quillbay {

struct LoginRoutes {
    // Server name -> agents reaching it through the gateway with the definition recorded at connection,
    // in the order Claude Code, Codex.
    std::map<std::string, std::vector<Agent>> shared;
    // Agent -> servers it logs in to by itself, in the order of the items given.
    std::map<Agent, std::vector<Item>> direct;
    // Server name (of `shared`) -> how to query and start its shared login.
    std::map<std::string, GatewayAuthentication> clients;
};

}  // namespace quillbay
