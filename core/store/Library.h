#pragma once

#include "agents/AccessDraft.h"
#include "agents/AgentPlan.h"
#include "agents/Agent.h"
#include "agents/GatewayCall.h"
#include "agents/ManagedGateway.h"
#include "store/Files.h"
#include "store/GitSettings.h"
#include "store/ImportChoice.h"
#include "store/Item.h"
#include "store/Kind.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

namespace quillbay {

struct LoginRoutes;  // agents/LoginRoutes.h
struct UsageReport;  // usage/UsageReport.h, in QuillbayUsage

// The store: two folder locations, copied freely. Every operation reads the disk anew.
class Library {
public:
    // home: the explicit folder, else $QUILLBAY_HOME (empty counts as unset), else user/.quillbay.
    Library(std::optional<fs::path> home, fs::path user);

    const fs::path& home() const { return home_; }
    const fs::path& user() const { return user_; }
    fs::path root() const { return home_ / "library"; }

    // Runs `body` holding the library lock; see lockedVoid for bodies without a result.
    template <typename Body>
    auto locked(Body&& body) const -> decltype(body());

    void initialize() const;

    // Items.
    fs::path location(Kind kind, std::string_view name) const;
    fs::path file(const Item& item) const;
    std::optional<Item> load(Kind kind, std::string_view name) const;
    std::vector<Item> catalog(std::span<const Kind> kinds) const;
    std::vector<Item> items(std::span<const Kind> kinds) const;
    std::optional<Item> memory(std::string_view name) const;
    Item save(Kind kind, std::string_view name, std::string_view title, std::string_view body,
              const std::optional<std::string>& version) const;
    void remove(const Item& item) const;

    // Agents: connection manifests, access policies and approved skills.
    fs::path manifestPath(Agent agent) const;  // home/<agent raw value>.json
    // Anything at the manifest path, following a final link; takes no lock.
    bool connected(Agent agent) const;
    fs::path accessPath() const;  // home/access.json
    // Strict reader of access.json (none: no file); pure.
    static std::map<std::string, AgentAccess> profiles(const std::optional<std::string>& data);
    // The whole access.json text: pretty-printed, keys sorted, no final line break.
    static std::string profilesData(const std::map<std::string, AgentAccess>& profiles);
    // access.json's text with the agent's entry replaced and the others carried over.
    static std::string updatedProfiles(const std::optional<std::string>& data, Agent agent,
                                       const AgentAccess& settings);
    AccessDraft access(Agent agent, bool suggestGateway) const;
    // Writes the agent's entry into access.json; no lock of its own (call inside a locked body).
    void saveAccess(Agent agent, const AgentAccess& settings) const;
    std::vector<Item> approvedSkills(Agent agent) const;

    // Connections: the reviewed plan that connects or disconnects an agent, and its application.
    // Computes, under the lock and writing nothing, every file change with the digests it expects.
    // `helper` is the MCP server program; `gatewayCLI` is used only when the policy asks for the gateway.
    AgentPlan plan(Agent agent, const fs::path& helper, bool disconnect, const std::optional<AccessDraft>& draft,
                   std::string_view gatewayCLI) const;
    // Under the lock: re-checks the plan, backs up what it replaces under home/backups/<UUID>/ and writes;
    // undoes everything already done, in reverse order, when a change fails.
    void apply(const AgentPlan& plan) const;
    fs::path backupsPath() const;  // home/backups

    // Gateway tool.
    // SHA-256 (lower-case hex) of the file that `path` leads to, which must be an executable named
    // "quillbay" outside the library folder however the path is seen; takes no lock.
    std::string gatewayDigest(std::string_view path) const;
    // The tool path to offer for an agent, possibly empty. `remembered` is the application's setting
    // gatewaySettingKey(agent) when it holds a string (the core reads no settings); then comes the
    // shipped tool, then the first installed tool of the search.
    std::string suggestedGatewayPath(const std::optional<std::string>& remembered) const;
    std::string suggestedGatewayPath(const std::optional<std::string>& remembered, const GatewaySearch& search) const;

    // Shared logins.
    // Under the lock: for each OAuth server among `items`, the agents sharing the gateway's login and the
    // agents logging in by themselves. `paths` holds the gateway tool path remembered per agent.
    LoginRoutes loginRoutes(const std::vector<Item>& items, const std::map<Agent, std::string>& paths) const;

    // Gateway call log.
    // The agent's gateway calls logged in home/activity during the seven days before `now`, at most
    // 100, newest first. Lines that cannot be trusted are skipped; only the tail of each day file is
    // read; takes no lock. Throws a Failure when activity is not a real folder.
    std::vector<GatewayCall> recentCalls(Agent agent, std::chrono::system_clock::time_point now) const;

    // Usage analytics: the MCP calls, skill uses and SKILL.md reads in the agents' own session logs
    // over the last `days` (30, else 7) calendar days, for one agent or both (none). Never throws:
    // whatever could not be seen makes the report partial. Takes no lock; reads nothing under home.
    // `stop` is looked at before each file and after each chunk read.
    UsageReport usage(int days, std::optional<Agent> agent, std::stop_token stop = {}) const;
    // The same at `now`, with the agents' variables (CLAUDE_CONFIG_DIR, CODEX_HOME) read from `environment`.
    UsageReport usage(int days, std::optional<Agent> agent, std::chrono::system_clock::time_point now,
                      const std::map<std::string, std::string>& environment, std::stop_token stop = {}) const;

    // Git synchronisation of the library folder with one remote repository's `main`.
    fs::path syncPath() const;  // home/sync.json
    // The recorded remote address, or "" when nothing was synchronised yet; takes no lock.
    std::string remote() const;
    // Validates the address, then synchronises under the lock; a success records the address.
    void sync(std::string_view remote, const GitSettings& settings = {}) const;
    // Synchronises with the recorded remote only when the library or the remote's `main` changed;
    // true when a synchronisation ran to its end.
    bool syncIfNeeded(const GitSettings& settings = {}) const;
    // Throws the address Failure unless `remote` is an SSH, credential-free HTTPS or absolute-path address.
    static void validateRemote(std::string_view remote);
    // One Git command in the library folder; its standard output without line breaks at either end.
    std::string git(const std::vector<std::string>& words, const GitSettings& settings = {}) const;
    // Refuses a tree or commit holding anything but memory, server and skill files.
    void validateTree(std::string_view name, const GitSettings& settings = {}) const;

    // Import: skills and server definitions from GitHub repositories and skill folders.
    // Adds every choice under the lock, all or nothing: each is staged in home/<UUID> first, then moved into
    // place; a failure leaves the library as it was. An empty list changes nothing.
    void install(const std::vector<ImportChoice>& choices) const;
    // Reads `folder` as a skill folder (its failures come before the lock), installs it as install does
    // and returns the skill's name from its SKILL.md.
    std::string importSkill(const fs::path& folder) const;

private:
    // Takes the lock, runs `body`, always releases.
    void withLock(const std::function<void()>& body) const;

    // Git synchronisation proper; the caller holds the lock.
    void synchronize(std::string_view remote, const GitSettings& settings) const;

    fs::path home_;
    fs::path user_;
};

template <typename Body>
auto Library::locked(Body&& body) const -> decltype(body()) {
    using Result = decltype(body());
    if constexpr (std::is_void_v<Result>) {
        withLock([&] { body(); });
    } else {
        std::optional<Result> result;
        withLock([&] { result.emplace(body()); });
        return std::move(*result);
    }
}

} // namespace quillbay
