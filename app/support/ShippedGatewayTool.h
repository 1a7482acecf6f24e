#pragma once

#include "app/support/BundledGateway.h"
#include "core/support/Host.h"

namespace quillbay::app {

// The real gateway tool: the core's ManagedGateway in the resource folder of the host it is given.
class ShippedGatewayTool : public BundledGateway {
public:
  explicit ShippedGatewayTool(quillbay::Host host) : host_(std::move(host)) {}
  std::optional<quillbay::ManagedGateway> bundled() const override;
  void prepare(const quillbay::ManagedGateway& gateway, std::stop_token stop) const override;

private:
  quillbay::Host host_;
};

}  // namespace quillbay::app
