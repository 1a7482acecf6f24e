#include "window/LaunchTask.h"

#include "agents/AccessDraft.h"
#include "support/GatewayTool.h"
#include "support/Settings.h"
#include "support/TaskRunner.h"
#include "window/LibraryViewState.h"

using quillbay::Agent;

LaunchTask::LaunchTask(LibraryViewState& state, Settings& settings, GatewayTool& gateway, TaskRunner& tasks,
                       QObject* parent)
    : QObject(parent), state_(state), settings_(settings), gateway_(gateway), tasks_(tasks) {}

void LaunchTask::start() {
  if (started_) return;
  started_ = true;

  std::optional<quillbay::ManagedGateway> shipped = gateway_.bundled();
  if (!shipped) return;
  const quillbay::Library& library = state_.library();
  const QString shippedPath = QString::fromStdString(shipped->path);

  for (Agent agent : quillbay::allAgents) {
    if (!library.connected(agent)) continue;
    QVariant remembered = settings_.value(QString::fromStdString(quillbay::gatewaySettingKey(agent)));
    if (!remembered.isValid() || remembered.toString() != shippedPath) continue;
    bool gateway = false;
    try {
      gateway = library.access(agent, false).settings.gateway;
    } catch (...) {
      continue;  // a policy that cannot be read skips the agent without a word
    }
    if (!gateway) continue;

    tasks_.run(
        this, [tool = &gateway_, shippedTool = *shipped](std::stop_token stop) { tool->prepare(shippedTool, std::move(stop)); }, [] {},
        [this](const QString& error) { state_.setProblem(error); });
    return;  // one preparation, whatever its outcome
  }
}
