#include "support/ShippedGatewayTool.h"

std::optional<quillbay::ManagedGateway> ShippedGatewayTool::bundled() const {
  return quillbay::ManagedGateway::bundled();
}

void ShippedGatewayTool::prepare(const quillbay::ManagedGateway& gateway) const { gateway.prepare(); }
