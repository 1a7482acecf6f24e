#pragma once

// The access editor of one agent: the "Acesso" face (gateway mode and tool, read cache, blocked
// tools, the servers and skills the agent may use) and the "Atividade do gateway" face. The draft,
// the gateway path and the face shown are the agents page's: it reads them from that state, hands
// every edit to it, draws again when it changes, and writes nothing.
#include "app/screens/access/AccessRules.h"

#include <QWidget>

#include <map>
#include <optional>
#include <string>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace quillbay::app {

class ActivityView;
class AgentPageState;
class ToolRules;
namespace kit {
class ChoiceBar;
}  // namespace kit

class AgentSettings : public QWidget {
  Q_OBJECT
public:
  // `page` is editing an agent and outlives the settings.
  explicit AgentSettings(AgentPageState& page, QWidget* parent = nullptr);

  // For tests: the controls as the user finds them.
  kit::ChoiceBar* faces() const { return faces_; }
  QAbstractButton* gatewaySwitch() const { return gatewaySwitch_; }
  QAbstractButton* itemSwitch(quillbay::Kind kind, const std::string& name) const;
  ToolRules* toolRules(const std::string& server) const;
  QLabel* count(quillbay::Kind kind) const;
  ActivityView* activityView() const { return activityView_; }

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
  const quillbay::AgentAccess& settings() const;
  void edit(const quillbay::AgentAccess& settings);
  void editCLI(const QString& path);
  // Follows the page: the face it shows, then the access face's controls.
  void render();
  void refresh();
  void place(ToolRules*& slot, QVBoxLayout* layout, int index, bool shown, const std::string& server);

  AgentPageState& page_;

  kit::ChoiceBar* faces_;
  bool shownActivity_;  // which face is built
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
  kit::ChoiceBar* cache_ = nullptr;
  QVBoxLayout* ownRulesSlot_ = nullptr;
  ToolRules* ownRules_ = nullptr;
  std::map<std::pair<quillbay::Kind, std::string>, Resource> resources_;
  std::map<std::string, ToolRules*> serverRules_;
  std::map<quillbay::Kind, QLabel*> counts_;
};

}  // namespace quillbay::app
