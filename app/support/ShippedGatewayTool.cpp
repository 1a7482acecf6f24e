/*
 * Forwards both calls to ManagedGateway with the host given at construction, handing the caller's
 * stop token on to prepare().
 */
#include "app/support/ShippedGatewayTool.h"

namespace quillbay::app {

std::optional<quillbay::ManagedGateway> ShippedGatewayTool::bundled() const {
  return quillbay::ManagedGateway::bundled(host_);
}

void ShippedGatewayTool::prepare(const quillbay::ManagedGateway& gateway, std::stop_token stop) const {
  gateway.prepare(std::move(stop), host_);
}

}  // namespace quillbay::app
