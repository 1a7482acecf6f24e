#pragma once

// The "Agentes" page: the agent list, one agent's access editor, or the review of one plan, with
// the progress line and the notices below. Agents' files change only by applying a reviewed plan.
#include "app/screens/agents/AgentPageState.h"

#include <QWidget>

class QMessageBox;
class QVBoxLayout;
class QLabel;

namespace quillbay::app {

class AgentSettings;

class AgentView : public QWidget {
  Q_OBJECT
public:
  AgentView(quillbay::Library library, AgentServices services, AgentSetup setup, QWidget* parent = nullptr);

  AgentPageState& state() { return state_; }
  AgentSettings* settingsEditor() const { return editor_; }

  // The bindings with the main window.
  bool busy() const { return state_.busy(); }
  void setBusy(bool busy) { state_.setBusy(busy); }
  bool hasChanges() const { return state_.hasChanges(); }
  void setHasChanges(bool hasChanges) { state_.setHasChanges(hasChanges); }
  std::optional<quillbay::Agent> requestedAgent() const { return state_.requestedAgent(); }
  void setRequestedAgent(std::optional<quillbay::Agent> agent) { state_.setRequestedAgent(agent); }

signals:
  void busyChanged(bool busy);
  void hasChangesChanged(bool hasChanges);
  void requestedAgentChanged(std::optional<quillbay::Agent> agent);

protected:
  void showEvent(QShowEvent* event) override;

private:
  void render();
  QWidget* agentList();
  // `connected` is none until the first read lands: the row then shows its name only.
  QWidget* agentRow(quillbay::Agent agent, std::optional<bool> connected);
  QWidget* accessEditor();
  QWidget* changeReview();
  void askToDiscard();

  AgentPageState state_;
  QVBoxLayout* column_;
  QVBoxLayout* screenSlot_;
  QWidget* screen_ = nullptr;
  QString shownScreen_;  // which screen is built: rebuilt only when this changes
  std::optional<AgentPageState::Connections> shownConnections_;  // what the built list shows
  AgentSettings* editor_ = nullptr;
  QWidget* reviewButton_ = nullptr;
  QWidget* progress_;
  QLabel* progressLabel_;
  QVBoxLayout* notices_;
  QMessageBox* discardDialog_ = nullptr;
};

}  // namespace quillbay::app
