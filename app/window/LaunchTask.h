#pragma once

#include <QObject>

class GatewayTool;
class LibraryViewState;
class Settings;
class TaskRunner;

// Makes sure the shipped gateway tool has its private runtime ready when an agent is already connected
// through it: at most one preparation per window, for the first agent, in the order Claude Code, Codex,
// that is connected, remembers the shipped tool's path and has the gateway on in its policy.
class LaunchTask : public QObject {
public:
  LaunchTask(LibraryViewState& state, Settings& settings, GatewayTool& gateway, TaskRunner& tasks,
             QObject* parent = nullptr);

  // Runs once; later calls do nothing. The checks run here, on the main thread; only the preparation
  // runs off it, and its failure becomes the window's problem.
  void start();

private:
  LibraryViewState& state_;
  Settings& settings_;
  GatewayTool& gateway_;
  TaskRunner& tasks_;
  bool started_ = false;
};
