#pragma once

// Shared by the agent screens' tests (and the screenshot program): the support layer's event-loop
// wait, the window's stand-ins, the real task runner, and a shipped gateway tool put where a test
// wants it.
#include "app/kit/ChoiceBar.h"
#include "app/support/ThreadTaskRunner.h"
#include "app/testsupport/Fakes.h"
#include "app/testsupport/WaitFor.h"

#include <QTest>

namespace quillbay::app {

// Preparing runs the tool for real, so its exit status is mapped by the core as in the application.
class StubGatewayTool : public BundledGateway {
public:
  std::optional<quillbay::ManagedGateway> shipped;
  mutable int prepared = 0;

  std::optional<quillbay::ManagedGateway> bundled() const override { return shipped; }
  void prepare(const quillbay::ManagedGateway& gateway, std::stop_token stop) const override {
    ++prepared;
    gateway.prepare(std::move(stop));
  }
};

// A tap on one segment of a chooser, as the user makes it.
inline void tap(kit::ChoiceBar* bar, int index) {
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->segmentRects().at(index).center().toPoint());
}

}  // namespace quillbay::app
