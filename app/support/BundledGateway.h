#pragma once

#include "core/agents/ManagedGateway.h"

#include <optional>
#include <stop_token>

namespace quillbay::app {

// The gateway tool shipped with the application, as the window's launch task sees it.
class BundledGateway {
public:
  virtual ~BundledGateway() = default;
  // The shipped tool, or none when the application carries no usable one.
  virtual std::optional<quillbay::ManagedGateway> bundled() const = 0;
  // Prepares the tool's private runtime and waits for it; throws the core's errors. Runs off the main thread;
  // a stop request ends the tool at once.
  virtual void prepare(const quillbay::ManagedGateway& gateway, std::stop_token stop) const = 0;
};

}  // namespace quillbay::app
