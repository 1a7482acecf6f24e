#pragma once

// Asks a directly connected agent's own tool (`claude` or `codex`) for its login state on each library OAuth server,
// and starts a login through it.
#include "core/agents/Agent.h"
#include "core/agents/AuthenticationStatus.h"
#include "core/agents/ToolRun.h"
#include "core/store/Item.h"
#include "core/store/LibraryHome.h"
#include "core/support/Process.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quillbay {

// A runner for one agent's tool; holds only what construction found, nothing between calls.
struct AgentAuthentication {
    using TimeLimits = ToolTimeLimits;
    static constexpr TimeLimits standardLimits{std::chrono::seconds(20), std::chrono::seconds(180)};
    // How long Claude Code waits for a server while it answers a state query (its MCP_TIMEOUT). Its own default,
    // 30 s, outlasts the query's limit, so a slow or dead server would be stopped unanswered and read as not applied;
    // within this it reports "Failed to connect". The rest of the limit is for the tool's own start and answer.
    static constexpr std::chrono::milliseconds standardConnectionWait{15000};
    static_assert(standardConnectionWait < standardLimits[0]);

    // Builds the search path from the user's home folder and `environment`'s PATH, and looks for the tool there.
    // `environment` is the application's (by default the library host's): every run gets it with PATH and
    // NO_COLOR replaced, and Claude Code's state queries with MCP_TIMEOUT too. Runs start through the library's
    // host. Never fails.
    AgentAuthentication(Agent agent, const LibraryHome& library);
    AgentAuthentication(Agent agent, const LibraryHome& library, Environment environment);

    Agent agent;
    std::optional<std::filesystem::path> executable;  // the tool found, if any
    std::filesystem::path directory;                  // working folder of every run: the user's home folder
    std::string path;                                 // the search folders joined with ":", PATH of every run
    Environment environment;
    Host host;
    TimeLimits timeLimits = standardLimits;
    std::chrono::milliseconds grace = std::chrono::seconds(2);          // between SIGTERM and SIGKILL
    std::chrono::milliseconds connectionWait = standardConnectionWait;  // MCP_TIMEOUT of Claude Code's state queries

    // The search folders, in order: four fixed ones under the home folder and the usual install places, then the
    // absolute entries of `pathVariable`. Nothing is de-duplicated.
    static std::vector<std::filesystem::path> searchFolders(const std::filesystem::path& user,
                                                            const std::string& pathVariable);

    // The state of every item that is an MCP server with an OAuth endpoint, by name; other items are left out.
    // Never throws but Cancelled, when a stop request ends a query: a missing tool or an unreadable answer is a state.
    std::map<std::string, AuthenticationStatus> statuses(const std::vector<Item>& items,
                                                         std::stop_token stop = {}) const;
    // Runs the tool's login for a server it knows (asking its state first); the tool opens the browser itself.
    // Claude Code's gets a terminal as its standard input, since it refuses to log in without one (nothing is typed
    // into it); Codex's reads the null device. Throws a Failure. A stop request stops the tool at once and ends
    // with Cancelled.
    void login(const Item& item, std::stop_token stop = {}) const;

private:
    std::string run(ToolRun kind, const std::vector<std::string>& arguments, const std::stop_token& stop = {}) const;
};

}  // namespace quillbay
