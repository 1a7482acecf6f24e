#pragma once

// The gateway tool the application ships in its resource folder, and where else a tool may be found.
#include "agents/Agent.h"

#include <filesystem>
#include <optional>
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

    // The application's resource folder: the core cannot know where the executable lives, so the
    // application names it once at start, before the first use of bundled().
    static void useResources(const fs::path& resources);
    // The shipped tool in the folder given to useResources (none without one); worked out on first
    // use and kept for the life of the process.
    static const std::optional<ManagedGateway>& bundled();

    // Runs the tool's runtime preparation and waits for it, however long it takes; throws a Failure
    // naming what went wrong, or the platform's error when the tool cannot be started.
    void prepare() const;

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

    // The application's search: the shipped tool, then user/.local/bin, Homebrew on Linux, /usr/local/bin.
    static GatewaySearch standard(const fs::path& user);
};

} // namespace quillbay
