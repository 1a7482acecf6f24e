#pragma once

#include "support/GatewayTool.h"

// The real gateway tool: the core's ManagedGateway in the application's resource folder.
class ShippedGatewayTool : public GatewayTool {
public:
  std::optional<quillbay::ManagedGateway> bundled() const override;
  void prepare(const quillbay::ManagedGateway& gateway) const override;
};
