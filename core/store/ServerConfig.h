#pragma once

// MCP server definitions (the content of mcps/<name>.json): validated and normalised.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace quillbay {

// The normalised definition: {"type":"stdio","command","args","env"} with all four keys,
// or {"type":"http","url"[,"tokenEnv"]}. Throws Failure when the JSON breaks a rule, and
// JsonSyntaxError when the text is not JSON or its top level is a bare value. Pure.
nlohmann::json serverConfig(std::string_view text);

// The file text of a normalised definition: pretty-printed, keys sorted, one final "\n".
std::string serverFileText(const nlohmann::json& config);

}  // namespace quillbay
