#pragma once

// The direct login state of one server for one agent, as the agent's own tool reports it.
#include <string_view>

namespace quillbay {

enum class AuthenticationStatus {
    pending,      // the tool does not list the server with the library's endpoint: the connection is not applied
    signedOut,    // the tool says the server needs a login
    oauth,        // Codex holds OAuth credentials for the server
    connected,    // Claude Code reports the server as connected
    unknown,      // listed, but nothing usable about its login
    unavailable,  // the agent's tool was not found
    failed,       // the tool could not be queried or its answer could not be read
};

std::string_view label(AuthenticationStatus status);
bool isAuthenticated(AuthenticationStatus status);
bool canLogin(AuthenticationStatus status);

}  // namespace quillbay
