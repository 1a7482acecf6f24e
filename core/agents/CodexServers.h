#pragma once

// Codex's MCP server tables in config.toml: written as text (a TOML writer would drop the
// user's comments), read with a TOML reader.
#include "core/agents/ServerEntry.h"

#include <string>
#include <string_view>

namespace quillbay {

// The "[mcp_servers.<name>]" tables, names and keys in byte order, values as compact JSON
// literals; tables separated by one empty line, no final line feed. The JSON writer's error
// passes through for a value it cannot write (text that is not UTF-8). Pure.
std::string toml(const ServerEntries& servers);

// The server tables under the top-level "mcp_servers" of a Codex configuration text; empty
// when there is none. Throws Failure when the text is not TOML, "mcp_servers" is not a table
// or a server cannot be converted. Pure.
ServerEntries codexServers(std::string_view text);

}  // namespace quillbay
