#pragma once

// The "Atividade do gateway" face: the agent's recent gateway calls, with four figures on top.
#include "app/screens/activity/ActivityState.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quillbay::app {

class ActivityView : public QWidget {
  Q_OBJECT
public:
  ActivityView(quillbay::Library library, quillbay::Agent agent, TaskRunner& tasks, QWidget* parent = nullptr);

  ActivityState& state() { return state_; }
  QPushButton* refreshButton() const { return refresh_; }
  // One figure: its value over its title.
  static QWidget* metric(const QString& value, const QString& title);
  // One call's row, with its time as the state wrote it.
  static QWidget* row(const quillbay::GatewayCall& call, const QString& time);

protected:
  void showEvent(QShowEvent* event) override;

private:
  void render();
  QWidget* figures() const;
  QWidget* callList() const;
  QWidget* emptyState() const;

  ActivityState state_;
  bool started_ = false;
  bool wasBusy_ = true;
  QWidget* spinner_;
  QPushButton* refresh_;
  QVBoxLayout* body_;
  QWidget* content_ = nullptr;
};

}  // namespace quillbay::app
