#pragma once

// Checks of a gateway tool path, and the path to offer for an agent.
#include "core/agents/ManagedGateway.h"
#include "core/store/LibraryHome.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillbay {

class GatewayTool {
public:
    explicit GatewayTool(LibraryHome library) : library_(std::move(library)) {}

    // SHA-256 (lower-case hex) of the file that `path` leads to, which must be an executable named
    // "quillbay" outside the library folder however the path is seen; takes no lock.
    std::string digest(std::string_view path) const;
    // The tool path to offer for an agent, possibly empty. `remembered` is the application's setting
    // gatewaySettingKey(agent) when it holds a string (the core reads no settings); then comes the
    // shipped tool of the host's resources, then the first installed tool of the search.
    std::string suggestedPath(const std::optional<std::string>& remembered) const;
    static std::string suggestedPath(const std::optional<std::string>& remembered, const GatewaySearch& search);

private:
    LibraryHome library_;
};

}  // namespace quillbay
