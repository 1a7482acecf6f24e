#pragma once

#include "core/agents/ManagedGateway.h"
#include "core/library/Library.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quillbay::app {

class BundledGateway;
class Settings;
class TaskRunner;

// Makes sure the shipped gateway tool has its private runtime ready when an agent is already connected
// through it: at most one preparation per window, for the first agent, in the order Claude Code, Codex,
// that is connected, remembers the shipped tool's path and has the gateway on in its policy.
class LaunchTask : public QObject {
public:
  // The work of the checks: reads the disk, so it runs off the main thread; never throws. Gives the shipped
  // tool when an agent qualifies.
  using Checks = std::function<std::optional<quillbay::ManagedGateway>()>;

  // `failed` gets the preparation's failure (the window's problem alert).
  LaunchTask(quillbay::Library library, Settings& settings, BundledGateway& gateway, TaskRunner& tasks,
             std::function<void(const QString&)> failed, QObject* parent = nullptr);

  // The checks, once per window (empty on later calls). The remembered paths are read here, on the main
  // thread; the rest is in the work returned. The window runs it in its first reload's worker ahead of the
  // listing: a listing holding the library lock beside the checks would make them skip every agent as if
  // the library were busy.
  Checks checks();

  // Runs the tool's runtime preparation off the main thread; its failure goes to `failed`.
  void prepare(const quillbay::ManagedGateway& tool);

private:
  quillbay::Library library_;
  Settings& settings_;
  BundledGateway& gateway_;
  TaskRunner& tasks_;
  std::function<void(const QString&)> failed_;
  bool started_ = false;
};

}  // namespace quillbay::app
