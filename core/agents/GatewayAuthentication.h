#pragma once

// Runs the gateway tool's OAuth sub-commands to read and to start the login it shares among agents.
#include "core/agents/GatewayLoginStatus.h"
#include "core/agents/ToolRun.h"
#include "core/store/Item.h"
#include "core/store/LibraryHome.h"

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

namespace quillbay {

// A runner for one gateway tool; keeps nothing between calls.
struct GatewayAuthentication {
    using TimeLimits = ToolTimeLimits;
    static constexpr TimeLimits standardLimits{std::chrono::seconds(15), std::chrono::seconds(270)};

    GatewayAuthentication(LibraryHome library, std::string path, std::string checksum);

    // The path of the application's own tool in the host's resources (ManagedGateway::bundled), if it ships one.
    static std::optional<std::string> bundledPath(const Host& host);

    LibraryHome library;   // its home is passed to the tool; its user folder is the tool's working folder
    std::string path;      // the tool executable
    std::string checksum;  // SHA-256, lower-case hex, the executable must still have
    // Asked once per run, to choose which generic failure text to show; none: bundledPath of the library's host.
    std::function<std::optional<std::string>()> shippedPath;
    TimeLimits timeLimits = standardLimits;
    std::chrono::milliseconds grace = std::chrono::seconds(2);  // between SIGTERM and SIGKILL

    // The item's shared login state. Blocks until the tool answers or its time limit passes; throws a Failure.
    GatewayLoginStatus status(const Item& item) const;
    // Starts a shared login: `open` is given the authorization URL and says whether it opened it.
    // Returns the state after the login; throws a Failure. A stop request stops the tool at once and ends
    // with Cancelled.
    GatewayLoginStatus login(const Item& item, const std::function<bool(const std::string& url)>& open,
                             std::stop_token stop = {}) const;

private:
    GatewayLoginStatus run(const Item& item, const std::function<bool(const std::string&)>* open,
                           const std::stop_token& stop) const;
};

}  // namespace quillbay
