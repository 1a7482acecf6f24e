#include "core/agents/LoginRouter.h"

#include "core/agents/AccessPolicies.h"
#include "core/agents/ConnectionManifest.h"
#include "core/store/ServerConfig.h"

#include <algorithm>

namespace quillbay {

namespace {

bool holds(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

LoginRoutes LoginRouter::routes(const std::vector<Item>& items, const std::map<Agent, std::string>& paths) const {
    return library_.locked([&](const Locked&) {
        LoginRoutes routes;
        auto profileMap = AccessPolicies::profiles(readFile(AccessPolicies::path(library_)));
        for (Agent agent : allAgents) {
            // Not JSON, or a bare top-level value: the reader's own error passes through.
            std::optional<ConnectionManifest> manifest = ConnectionManifest::read(library_, agent);
            if (!manifest || !manifest->object) continue;

            AgentAccess policy;
            if (auto entry = profileMap.find(std::string(id(agent))); entry != profileMap.end()) policy = entry->second;
            std::optional<json> shared = manifest->sharedServers();
            const std::vector<std::string>& preserved = manifest->preserved;
            const std::optional<std::string>& digest = manifest->gatewayCLIDigest;
            auto path = paths.find(agent);

            for (const Item& item : items) {
                // A definition that does not validate, carries a token variable or has no URL is simply left out.
                if (!item.oauthEndpoint()) continue;
                json config = serverConfig(item.body);
                if (holds(policy.disabledServers, item.name)) continue;

                if ((!policy.gateway && !shared) || holds(preserved, item.name)) routes.direct[agent].push_back(item);

                // A definition edited since the connection was applied waits for a new review.
                if (policy.gateway && shared && shared->contains(item.name) && shared->at(item.name) == config) {
                    routes.shared[item.name].push_back(agent);
                    if (!routes.clients.contains(item.name) && path != paths.end() && digest)
                        routes.clients.emplace(item.name, GatewayAuthentication(library_, path->second, *digest));
                }
            }
        }
        return routes;
    });
}

}  // namespace quillbay
