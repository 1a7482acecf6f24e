/*
 * Finds out whether a connected agent uses the shipped gateway tool, and prepares that tool's
 * runtime. checks reads the settings at once and packs the rest into a function for a worker; the
 * tool this function gives is what prepare takes, in a task of its own.
 */
#include "app/window/LaunchTask.h"

#include "app/support/BundledGateway.h"
#include "app/support/Settings.h"
#include "app/support/TaskRunner.h"
#include "core/agents/AccessDraft.h"

#include <array>
#include <utility>

namespace quillbay::app {

using quillbay::Agent;

LaunchTask::LaunchTask(quillbay::Library library, Settings& settings, BundledGateway& gateway, TaskRunner& tasks,
                       std::function<void(const QString&)> failed, QObject* parent)
    : QObject(parent),
      library_(std::move(library)),
      settings_(settings),
      gateway_(gateway),
      tasks_(tasks),
      failed_(std::move(failed)) {}

LaunchTask::Checks LaunchTask::checks() {
  // Callers must test the result before calling it, since calling an empty function throws.
  if (started_) return {};
  started_ = true;

  // Index for index with allAgents; an agent without a stored setting stays empty and so matches
  // no path.
  std::array<std::optional<std::string>, quillbay::allAgents.size()> remembered;
  for (std::size_t i = 0; i < quillbay::allAgents.size(); ++i) {
    QVariant value = settings_.value(QString::fromStdString(quillbay::gatewaySettingKey(quillbay::allAgents[i])));
    if (value.isValid()) remembered[i] = value.toString().toStdString();
  }
  // The library and the paths are copied in and the gateway is held by pointer, so the work needs
  // the gateway alive but not this object.
  return [library = library_, tool = &gateway_, remembered]() -> std::optional<quillbay::ManagedGateway> {
    try {
      std::optional<quillbay::ManagedGateway> shipped = tool->bundled();
      if (!shipped) return std::nullopt;
      for (std::size_t i = 0; i < quillbay::allAgents.size(); ++i) {
        const Agent agent = quillbay::allAgents[i];
        if (!library.connected(agent)) continue;
        if (remembered[i] != shipped->path) continue;
        bool gateway = false;
        try {
          gateway = library.access(agent, false).settings.gateway;
        } catch (...) {
          continue;  // a policy that cannot be read skips the agent without a word
        }
        if (gateway) return shipped;  // one preparation, whatever its outcome
      }
    } catch (...) {
      // The launch task says nothing of its own checks.
    }
    return std::nullopt;
  };
}

void LaunchTask::prepare(const quillbay::ManagedGateway& tool) {
  // The tool is copied into the task, so the caller's reference need not last; success needs no
  // reaction.
  tasks_.run(
      this, [gateway = &gateway_, tool](std::stop_token stop) { gateway->prepare(tool, std::move(stop)); }, [] {},
      [this](const QString& error) { failed_(error); });
}

}  // namespace quillbay::app
