#pragma once

// The shape in which an agent's configuration holds one MCP server: a map from string keys
// to JSON-like values. A library definition has the same shape.
#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace quillbay {

using ServerEntry = nlohmann::json;                        // an object
using ServerEntries = std::map<std::string, ServerEntry>;  // server name -> entry, names in byte order

}  // namespace quillbay
