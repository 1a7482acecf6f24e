#pragma once

// The library as callers hold it: one value over the library home, whose operations are carried out by the
// named classes of the layers below (items, access policies, connections, gateway tool, logins, call log,
// synchronisation, import). Copied freely; every operation reads the disk anew.
//
// Declared against forward declarations, so that including it brings only the home, the item, the kinds, the
// agents and the Git settings its defaults need: a caller includes the value headers of what it uses, and a
// change to a class below rebuilds its family's source file and its own callers, not everyone holding a Library.
#include "core/agents/Agent.h"
#include "core/store/GitSettings.h"
#include "core/store/Item.h"
#include "core/store/Kind.h"
#include "core/store/LibraryHome.h"
#include "core/support/Host.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace quillbay {

class AccessDraft;
struct AgentAccess;
struct AgentPlan;
struct GatewayCall;
struct GatewaySearch;
class ImportChoice;
class ItemCache;
struct LoginRoutes;
struct ManagedGateway;
struct UsageReport;

// What a body run by Library::locked reaches: the operations that need the lock held. Made from the proof
// that the lock is held, which only a locked body has; it cannot take the lock.
class LockedLibrary {
public:
    explicit LockedLibrary(const Locked& held) : held_(held) {}

    std::optional<Item> load(Kind kind, std::string_view name) const;
    std::vector<Item> catalog(std::span<const Kind> kinds) const;
    // Writes the agent's entry into access.json.
    void saveAccess(Agent agent, const AgentAccess& settings) const;
    const Locked& held() const { return held_; }

private:
    const Locked& held_;
};

class Library {
public:
    // home: the explicit folder, else $QUILLBAY_HOME of the host (empty counts as unset), else user/.quillbay.
    Library(std::optional<fs::path> home, fs::path user, Host host = {});

    const fs::path& home() const { return home_.home(); }
    const fs::path& user() const { return home_.user(); }
    fs::path root() const { return home_.root(); }
    const Host& host() const { return home_.host(); }
    // The home as the layers' classes take it.
    const LibraryHome& folders() const { return home_; }
    operator const LibraryHome&() const { return home_; }  // NOLINT: the layers' classes take the home

    // Runs `body(const LockedLibrary&)` holding the library lock and returns its result.
    template <typename Body>
    auto locked(Body&& body) const -> std::invoke_result_t<Body, const LockedLibrary&>;

    void initialize() const { home_.initialize(); }

    // Items.
    fs::path location(Kind kind, std::string_view name) const { return home_.location(kind, name); }
    fs::path file(const Item& item) const { return home_.file(item); }
    std::vector<Item> items(std::span<const Kind> kinds) const;
    // The same, reading again only the files that changed since `cache` last saw them (a long-lived process's
    // searches and reloads).
    std::vector<Item> items(std::span<const Kind> kinds, ItemCache& cache) const;
    // The same items shared with the cache, copying nothing (an unchanged listing is the same snapshot).
    std::shared_ptr<const ItemSnapshot> snapshot(std::span<const Kind> kinds, ItemCache& cache) const;
    std::optional<Item> memory(std::string_view name) const;
    Item save(Kind kind, std::string_view name, std::string_view title, std::string_view body,
              const std::optional<std::string>& version) const;
    void remove(const Item& item) const;

    // Agents: connection manifests, access policies and approved skills.
    fs::path manifestPath(Agent agent) const;  // home/<agent raw value>.json
    // Anything at the manifest path, following a final link; takes no lock.
    bool connected(Agent agent) const;
    fs::path accessPath() const;  // home/access.json
    static std::map<std::string, AgentAccess> profiles(const std::optional<std::string>& data);
    static std::string profilesData(const std::map<std::string, AgentAccess>& profiles);
    static std::string updatedProfiles(const std::optional<std::string>& data, Agent agent,
                                       const AgentAccess& settings);
    AccessDraft access(Agent agent, bool suggestGateway) const;
    std::vector<Item> approvedSkills(Agent agent) const;

    // Connections.
    AgentPlan plan(Agent agent, const fs::path& helper, bool disconnect, const std::optional<AccessDraft>& draft,
                   std::string_view gatewayCLI) const;
    void apply(const AgentPlan& plan) const;
    fs::path backupsPath() const;  // home/backups

    // Gateway tool.
    std::string gatewayDigest(std::string_view path) const;
    std::string suggestedGatewayPath(const std::optional<std::string>& remembered) const;
    std::string suggestedGatewayPath(const std::optional<std::string>& remembered, const GatewaySearch& search) const;
    // The shipped tool of the host's resources, when there is one.
    std::optional<ManagedGateway> bundledGateway() const;

    // Shared logins.
    LoginRoutes loginRoutes(const std::vector<Item>& items, const std::map<Agent, std::string>& paths) const;

    // Gateway call log.
    std::vector<GatewayCall> recentCalls(Agent agent, std::chrono::system_clock::time_point now) const;
    std::vector<GatewayCall> recentCalls(Agent agent) const;

    // Usage analytics: the MCP calls, skill uses and SKILL.md reads in the agents' own session logs
    // over the last `days` (30, else 7) calendar days, for one agent or both (none). Never throws:
    // whatever could not be seen makes the report partial. Takes no lock; reads nothing under home.
    // `stop` is looked at before each file and after each chunk read.
    UsageReport usage(int days, std::optional<Agent> agent, std::stop_token stop = {}) const;
    // The same at `now`, with the agents' variables (CLAUDE_CONFIG_DIR, CODEX_HOME) read from `environment`.
    UsageReport usage(int days, std::optional<Agent> agent, std::chrono::system_clock::time_point now,
                      const Environment& environment, std::stop_token stop = {}) const;

    // Git synchronisation.
    fs::path syncPath() const;  // home/sync.json
    std::string remote() const;
    void sync(std::string_view remote, const GitSettings& settings = {}, std::stop_token stop = {},
              const GitProgress& progress = {}) const;
    bool syncIfNeeded(const GitSettings& settings = {}, std::stop_token stop = {},
                      const GitProgress& progress = {}) const;
    static void validateRemote(std::string_view remote);

    // Import.
    void install(const std::vector<ImportChoice>& choices) const;
    std::string importSkill(const fs::path& folder) const;

private:
    LibraryHome home_;
};

template <typename Body>
auto Library::locked(Body&& body) const -> std::invoke_result_t<Body, const LockedLibrary&> {
    return home_.locked([&](const Locked& held) { return body(LockedLibrary(held)); });
}

// The operations are defined one source file per family (LibraryItems.cpp, LibraryAccess.cpp, ...), so a program
// links only the families it calls: the MCP server leaves out the planner, toml++, the usage scan and Git.

}  // namespace quillbay
