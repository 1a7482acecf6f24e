#pragma once

// The access editor of one agent: the "Acesso" face (gateway mode and tool, read cache, blocked
// tools, the servers and skills the agent may use) and the "Atividade do gateway" face. It keeps
// the agents page's draft, path and face in step through setters and signals and writes nothing.
#include "access/AccessRules.h"
#include "support/FilePicker.h"
#include "agents/AccessDraft.h"
#include "library/Library.h"

#include <QWidget>

#include <map>

class ActivityView;
class TaskRunner;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class ToolRules;
class ChoiceBar;

class AgentSettings : public QWidget {
  Q_OBJECT
public:
  AgentSettings(quillbay::Library library, std::vector<quillbay::Item> items, quillbay::AccessDraft draft,
                QString gatewayCLI, bool activity, std::optional<quillbay::ManagedGateway> shipped,
                TaskRunner& tasks, FilePicker& picker, QWidget* parent = nullptr);

  // The open panel's request for the gateway tool.
  static const FilePickerRequest toolRequest;

  const quillbay::AgentAccess& settings() const { return draft_.settings; }
  const QString& gatewayCLI() const { return gatewayCLI_; }
  bool activity() const { return activity_; }
  void setSettings(const quillbay::AgentAccess& settings);
  void setGatewayCLI(const QString& path);
  void setActivity(bool activity);

  // For tests: the controls as the user finds them.
  ChoiceBar* faces() const { return faces_; }
  QAbstractButton* gatewaySwitch() const { return gatewaySwitch_; }
  QAbstractButton* itemSwitch(quillbay::Kind kind, const std::string& name) const;
  ToolRules* toolRules(const std::string& server) const;
  QLabel* count(quillbay::Kind kind) const;
  ActivityView* activityView() const { return activityView_; }

  // Runs the file chooser and takes its path.
  void chooseCLI();

signals:
  void settingsChanged(const quillbay::AgentAccess& settings);
  void gatewayCLIChanged(const QString& path);
  void activityChanged(bool activity);

private:
  struct Resource {
    QAbstractButton* toggle;
    QVBoxLayout* rulesSlot;
  };

  void showFace();
  QWidget* accessFace();
  QWidget* connection();
  void buildGatewayTool();
  QWidget* resources(quillbay::Kind kind);
  void edit(const quillbay::AgentAccess& settings);
  void editCLI(const QString& path);
  void refresh();
  void place(ToolRules*& slot, QVBoxLayout* layout, int index, bool shown, const std::string& server);

  quillbay::Library library_;
  std::vector<quillbay::Item> items_;
  quillbay::AccessDraft draft_;
  QString gatewayCLI_;
  bool activity_;
  std::optional<quillbay::ManagedGateway> shipped_;
  TaskRunner& tasks_;
  FilePicker& picker_;

  ChoiceBar* faces_;
  QVBoxLayout* faceSlot_;
  QWidget* face_ = nullptr;
  ActivityView* activityView_ = nullptr;

  // The access face's controls, none while the activity face shows.
  QAbstractButton* gatewaySwitch_ = nullptr;
  QLabel* directText_ = nullptr;
  QWidget* gatewayPart_ = nullptr;
  QVBoxLayout* gatewayTool_ = nullptr;
  std::optional<bool> gatewayToolShipped_;  // which form the tool section was built in
  QLineEdit* pathField_ = nullptr;
  ChoiceBar* cache_ = nullptr;
  QVBoxLayout* ownRulesSlot_ = nullptr;
  ToolRules* ownRules_ = nullptr;
  std::map<std::pair<quillbay::Kind, std::string>, Resource> resources_;
  std::map<std::string, ToolRules*> serverRules_;
  std::map<quillbay::Kind, QLabel*> counts_;
};
