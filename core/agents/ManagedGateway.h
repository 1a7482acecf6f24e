#pragma once

// The gateway tool the application ships in its resource folder, and where else a tool may be found.
#include "core/agents/Agent.h"
#include "core/support/Host.h"

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quillbay {

namespace fs = std::filesystem;

// The shipped gateway tool: `Gateway/quillbay` with `version.txt` and `node.txt` beside it.
struct ManagedGateway {
    std::string path;         // absolute path of the tool executable
    std::string cliVersion;   // version.txt, trimmed
    std::string nodeVersion;  // first non-empty line of node.txt, unchanged

    // The tool found in `resources` (the folder holding `Gateway/`), or none when it is not usable there.
    // Reads the disk on every call.
    static std::optional<ManagedGateway> described(const fs::path& resources);

    // The shipped tool in the host's resource folder (none without one). The core cannot know where the
    // executable lives, so the application names the folder in its Host.
    static std::optional<ManagedGateway> bundled(const Host& host);

    // Runs the tool's runtime preparation through the host and waits for it, however long it takes; throws a
    // Failure naming what went wrong, or the platform's error when the tool cannot be started. A stop request
    // stops the tool at once and ends with Cancelled.
    void prepare(std::stop_token stop = {}, const Host& host = {}) const;

    bool operator==(const ManagedGateway&) const = default;
};

// The setting under which the application remembers an agent's last gateway tool path.
std::string gatewaySettingKey(Agent agent);

// Where a gateway tool may be found when the application remembers none for the agent.
struct GatewaySearch {
    std::optional<ManagedGateway> shipped;  // the application's own tool, preferred
    std::vector<fs::path> folders;          // searched in order for an executable "quillbay"

    // The first executable "quillbay" in the folders (links followed), or none.
    std::optional<fs::path> installed() const;

    // The application's search: the host's shipped tool, then the standard folders.
    static GatewaySearch standard(const fs::path& user, const Host& host);
    // user/.local/bin, Homebrew on Linux, /usr/local/bin; reads nothing, unlike `standard`.
    static std::vector<fs::path> standardFolders(const fs::path& user);
};

}  // namespace quillbay
