// Library's gateway tool operations.
#include "core/library/Library.h"

#include "core/agents/GatewayTool.h"
#include "core/agents/ManagedGateway.h"

namespace quillbay {

std::string Library::gatewayDigest(std::string_view path) const { return GatewayTool(home_).digest(path); }

std::string Library::suggestedGatewayPath(const std::optional<std::string>& remembered) const {
    return GatewayTool(home_).suggestedPath(remembered);
}

// Uses the caller's search through a static function, so this library's home plays no part, unlike
// the overload above.
std::string Library::suggestedGatewayPath(const std::optional<std::string>& remembered,
                                          const GatewaySearch& search) const {
    return GatewayTool::suggestedPath(remembered, search);
}

// Depends only on the host's resource folder, and is empty when the host names none.
std::optional<ManagedGateway> Library::bundledGateway() const { return ManagedGateway::bundled(host()); }

}  // namespace quillbay
