#include "library/Library.h"

#include "agents/AccessPolicies.h"
#include "agents/CallLog.h"
#include "agents/ConnectionApplier.h"
#include "agents/ConnectionManifest.h"
#include "agents/ConnectionPlanner.h"
#include "agents/GatewayTool.h"
#include "agents/LoginRouter.h"
#include "store/Importer.h"
#include "store/ItemStore.h"
#include "store/LibrarySync.h"

namespace quillbay {

Library::Library(std::optional<fs::path> home, fs::path user, Host host)
    : home_(std::move(home), std::move(user), std::move(host)) {}

std::vector<Item> Library::items(std::span<const Kind> kinds) const { return ItemStore(home_).items(kinds); }

std::optional<Item> Library::memory(std::string_view name) const { return ItemStore(home_).memory(name); }

Item Library::save(Kind kind, std::string_view name, std::string_view title, std::string_view body,
                   const std::optional<std::string>& version) const {
    return ItemStore(home_).save(kind, name, title, body, version);
}

void Library::remove(const Item& item) const { ItemStore(home_).remove(item); }

fs::path Library::manifestPath(Agent agent) const { return ConnectionManifest::path(home_, agent); }

bool Library::connected(Agent agent) const { return ConnectionManifest::connected(home_, agent); }

fs::path Library::accessPath() const { return AccessPolicies::path(home_); }

std::map<std::string, AgentAccess> Library::profiles(const std::optional<std::string>& data) {
    return AccessPolicies::profiles(data);
}

std::string Library::profilesData(const std::map<std::string, AgentAccess>& profiles) {
    return AccessPolicies::profilesData(profiles);
}

std::string Library::updatedProfiles(const std::optional<std::string>& data, Agent agent,
                                     const AgentAccess& settings) {
    return AccessPolicies::updatedProfiles(data, agent, settings);
}

AccessDraft Library::access(Agent agent, bool suggestGateway) const {
    return AccessPolicies(home_).access(agent, suggestGateway);
}

std::vector<Item> Library::approvedSkills(Agent agent) const { return AccessPolicies(home_).approvedSkills(agent); }

AgentPlan Library::plan(Agent agent, const fs::path& helper, bool disconnect, const std::optional<AccessDraft>& draft,
                        std::string_view gatewayCLI) const {
    return ConnectionPlanner(home_).plan(agent, helper, disconnect, draft, gatewayCLI);
}

void Library::apply(const AgentPlan& plan) const { ConnectionApplier(home_).apply(plan); }

fs::path Library::backupsPath() const { return ConnectionApplier(home_).backupsPath(); }

std::string Library::gatewayDigest(std::string_view path) const { return GatewayTool(home_).digest(path); }

std::string Library::suggestedGatewayPath(const std::optional<std::string>& remembered) const {
    return GatewayTool(home_).suggestedPath(remembered);
}

std::string Library::suggestedGatewayPath(const std::optional<std::string>& remembered,
                                          const GatewaySearch& search) const {
    return GatewayTool::suggestedPath(remembered, search);
}

LoginRoutes Library::loginRoutes(const std::vector<Item>& items, const std::map<Agent, std::string>& paths) const {
    return LoginRouter(home_).routes(items, paths);
}

std::vector<GatewayCall> Library::recentCalls(Agent agent, std::chrono::system_clock::time_point now) const {
    return CallLog(home_).recentCalls(agent, now);
}

std::vector<GatewayCall> Library::recentCalls(Agent agent) const { return CallLog(home_).recentCalls(agent); }

fs::path Library::syncPath() const { return LibrarySync(home_).syncPath(); }

std::string Library::remote() const { return LibrarySync(home_).remote(); }

void Library::sync(std::string_view remote, const GitSettings& settings, std::stop_token stop,
                   const GitProgress& progress) const {
    LibrarySync(home_, settings).sync(remote, std::move(stop), progress);
}

bool Library::syncIfNeeded(const GitSettings& settings, std::stop_token stop, const GitProgress& progress) const {
    return LibrarySync(home_, settings).syncIfNeeded(std::move(stop), progress);
}

void Library::validateRemote(std::string_view remote) { LibrarySync::validateRemote(remote); }

void Library::install(const std::vector<ImportChoice>& choices) const { Importer(home_).install(choices); }

std::string Library::importSkill(const fs::path& folder) const { return Importer(home_).importSkill(folder); }

} // namespace quillbay
