#pragma once

#include "agents/ManagedGateway.h"

#include <QObject>

#include <functional>
#include <optional>

class GatewayTool;
class LibraryViewState;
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

  LaunchTask(LibraryViewState& state, Settings& settings, GatewayTool& gateway, TaskRunner& tasks,
             QObject* parent = nullptr);

  // The checks, once per window (empty on later calls). The remembered paths are read here, on the main
  // thread; the rest is in the work returned. The window runs it in its first reload's worker ahead of the
  // listing: a listing holding the library lock beside the checks would make them skip every agent as if
  // the library were busy.
  Checks checks();

  // Runs the tool's runtime preparation off the main thread; its failure becomes the window's problem.
  void prepare(const quillbay::ManagedGateway& tool);

private:
  LibraryViewState& state_;
  Settings& settings_;
  GatewayTool& gateway_;
  TaskRunner& tasks_;
  bool started_ = false;
};
