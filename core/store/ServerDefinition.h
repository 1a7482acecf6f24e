#pragma once

// Candidate MCP server definitions, built from pasted text or found in repository files.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace quillbay {

class ServerDefinition {
public:
    // A name candidate from any text: case and diacritics folded ("pt_BR"), every run outside
    // a-z 0-9 made one "-", at most 64 characters, no "-" at either end. May be empty.
    static std::string slug(std::string_view text);

    // From what a user pastes: an HTTP URL, a plain command line, or a "claude mcp add" or
    // "codex mcp add" line. `identifier` is the desired name (empty: derive one); `variables`
    // lists environment-variable names separated by commas or white space. Throws Failure
    // (shell syntax, credentials, more than one URL) or passes serverConfig's errors on.
    ServerDefinition(std::string_view input, std::string_view identifier, std::string_view variables);

    // The definitions a repository's JSON file holds: a map of servers ("mcpServers" or
    // "servers") or a registry server description. Never throws: a fault drops its entry.
    // The list has no defined order.
    static std::vector<ServerDefinition> discover(std::string_view bytes);

    const std::string& name() const { return name_; }        // not checked for pasted text
    const std::string& json() const { return json_; }        // the server file text
    const std::string& summary() const { return summary_; }  // the url, or the command line

private:
    // Normalises `config` through serverConfig, which may throw.
    ServerDefinition(std::string name, const nlohmann::json& config);

    // Splits pasted text into arguments like a shell would, refusing what a shell would expand.
    static std::vector<std::string> arguments(std::string_view input);

    std::string name_;
    std::string json_;
    std::string summary_;
};

}  // namespace quillbay
