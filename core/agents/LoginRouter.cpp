#include "store/Library.h"

#include "agents/LoginRoutes.h"
#include "store/ServerConfig.h"
#include "support/Json.h"

#include <algorithm>

namespace quillbay {

namespace {

// The manifest's "gatewayServers" when it is an object of objects; else none (an empty object records none too).
std::optional<json> recordedSharedServers(const json& manifest) {
    auto servers = manifest.find("gatewayServers");
    if (servers == manifest.end() || !servers->is_object() || servers->empty()) return std::nullopt;
    for (const auto& [name, definition] : servers->items())
        if (!definition.is_object()) return std::nullopt;
    return *servers;
}

// The manifest's "preserved" when it is a list of strings; else empty.
std::vector<std::string> preservedNames(const json& manifest) {
    auto preserved = manifest.find("preserved");
    if (preserved == manifest.end() || !preserved->is_array()) return {};
    std::vector<std::string> names;
    for (const json& name : *preserved) {
        if (!name.is_string()) return {};
        names.push_back(name.get<std::string>());
    }
    return names;
}

bool holds(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

LoginRoutes Library::loginRoutes(const std::vector<Item>& items, const std::map<Agent, std::string>& paths) const {
    return locked([&] {
        LoginRoutes routes;
        auto profileMap = profiles(readFile(accessPath()));
        for (Agent agent : allAgents) {
            std::optional<std::string> data = readFile(manifestPath(agent));
            if (!data) continue;
            // Not JSON, or a bare top-level value: the reader's own error passes through.
            json manifest = parseJson(*data, JsonTop::container);
            if (!manifest.is_object()) continue;

            AgentAccess policy;
            if (auto entry = profileMap.find(std::string(id(agent))); entry != profileMap.end()) policy = entry->second;
            std::optional<json> shared = recordedSharedServers(manifest);
            std::vector<std::string> preserved = preservedNames(manifest);
            auto digest = manifest.find("gatewayCLIDigest");
            auto path = paths.find(agent);

            for (const Item& item : items) {
                if (item.kind != Kind::mcps) continue;
                json config;
                try {
                    config = serverConfig(item.body);
                } catch (const std::exception&) {
                    continue;  // a definition that does not validate is simply left out
                }
                if (config.contains("tokenEnv") || !config.contains("url") || !config.at("url").is_string()) continue;
                if (holds(policy.disabledServers, item.name)) continue;

                if ((!policy.gateway && !shared) || holds(preserved, item.name)) routes.direct[agent].push_back(item);

                // A definition edited since the connection was applied waits for a new review.
                if (policy.gateway && shared && shared->contains(item.name) && shared->at(item.name) == config) {
                    routes.shared[item.name].push_back(agent);
                    if (!routes.clients.contains(item.name) && path != paths.end() && digest != manifest.end() &&
                        digest->is_string())
                        routes.clients.emplace(item.name,
                                               GatewayAuthentication(*this, path->second, digest->get<std::string>()));
                }
            }
        }
        return routes;
    });
}

} // namespace quillbay
