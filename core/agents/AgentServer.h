#pragma once

// Server entries as each agent writes them, built from library definitions and compared with
// what an agent already has.
#include "core/agents/Agent.h"
#include "core/agents/ServerEntry.h"

namespace quillbay {

// The entry `agent` expects for a normalised library definition ({"type":"stdio",...} or
// {"type":"http",...}). Pure.
ServerEntry makeServer(const nlohmann::json& definition, Agent agent);

// True when `existing` (the agent's own entry under the server's name) counts as the same
// server as `definition`: equal to what makeServer builds, apart from how the listed
// environment variables are supplied and the agent's own defaults. Pure.
bool equivalent(const ServerEntry& existing, const nlohmann::json& definition, Agent agent);

}  // namespace quillbay
