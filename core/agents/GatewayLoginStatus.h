#pragma once

// The state of a login the gateway tool holds for one server and shares among the agents routed through it.
#include <optional>
#include <string_view>

namespace quillbay {

enum class GatewayLoginStatus { disconnected, connected, expired, inactive };

// The tool's own word for the state, the same as the case name.
std::string_view rawValue(GatewayLoginStatus status);
std::optional<GatewayLoginStatus> gatewayLoginStatus(std::string_view raw);
// What the logins page shows for the state.
std::string_view label(GatewayLoginStatus status);

}  // namespace quillbay
