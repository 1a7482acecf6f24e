#pragma once

// The connection manifest, home/<agent>.json: what the last applied connection wrote into the agent's files.
// Read and written here only; a recorded value of another shape reads as not recorded.
#include "core/agents/Agent.h"
#include "core/store/LibraryHome.h"
#include "core/support/Json.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quillbay {

struct ConnectionManifest {
    bool object = true;  // false: the file held JSON that is not an object, and nothing is recorded

    std::optional<std::string> instructions;  // the agent's instructions file
    std::optional<std::string> guide;         // the guide block written into it
    std::optional<std::string> toml;          // Codex: the block written into config.toml
    std::optional<json> servers;              // Claude Code: the entries written into its file, as written
    std::optional<json> gatewayServers;       // as written; present only in gateway mode
    std::optional<std::string> gatewayCLIDigest;
    std::vector<std::string> preserved;  // the agent's own servers kept beside the library's
    std::optional<std::vector<std::string>> managed;
    std::map<std::string, std::string> skills;  // skill -> version installed or adopted
    std::set<std::string> adopted;

    ConnectionManifest() = default;
    // The recorded values of a decoded manifest; anything but an object records nothing.
    ConnectionManifest(const json& value);  // NOLINT: a JSON value reads as a manifest

    // Text that is not JSON passes the reader's error (a bare value too with JsonTop::container).
    static ConnectionManifest parse(std::string_view bytes, JsonTop top);
    // The agent's manifest file; none when nothing is there. A file that is not JSON passes the reader's error.
    static std::optional<ConnectionManifest> read(const LibraryHome& library, Agent agent);

    static fs::path path(const LibraryHome& library, Agent agent);  // home/<agent raw value>.json
    // Anything at the manifest path, following a final link; takes no lock.
    static bool connected(const LibraryHome& library, Agent agent);

    // Claude Code's recorded entries when they are an object of objects; else an empty object.
    json recordedServers() const;
    // The gateway's recorded definitions when they are a non-empty object of objects; else none.
    std::optional<json> sharedServers() const;

    // The manifest's JSON: "skills" and "adopted" always, the rest when set ("preserved" when not empty).
    json encoded() const;
};

}  // namespace quillbay
