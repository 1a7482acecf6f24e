#pragma once

// The agents page without its widgets: which screen shows, the draft being edited, the plan under
// review, and the operations that load, plan and apply off the main thread. Agents' files change
// only through Library::apply of a plan the user reviewed.
#include "app/support/FilePicker.h"
#include "app/support/TaskRunner.h"
#include "core/agents/AccessDraft.h"
#include "core/agents/AgentAccess.h"
#include "core/agents/AgentPlan.h"
#include "core/agents/ManagedGateway.h"
#include "core/library/Library.h"

#include <QObject>
#include <QString>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillbay::app {

class BundledGateway;
class Settings;

// What the page needs of the installed program.
struct AgentSetup {
  std::filesystem::path helper;      // QuillbayMCP, written into a direct connection
  std::filesystem::path executable;  // the running program, for the temporary-mount refusal
  bool appImage = false;
  std::vector<std::filesystem::path> gatewayFolders;  // where an installed gateway tool is looked for

  // The running program's own: its install layout, APPIMAGE of the library's host and the standard folders.
  static AgentSetup standard(const quillbay::Library& library);
};

// The outside world, each outliving the page.
struct AgentServices {
  Settings& settings;
  TaskRunner& tasks;
  BundledGateway& gateway;
  FilePicker& picker;
};

class AgentPageState : public QObject {
  Q_OBJECT
public:
  enum class Screen { list, editor, review };
  // What the editor opens on, read off the main thread.
  struct Loaded {
    quillbay::AccessDraft draft;
    std::vector<quillbay::Item> items;
    std::optional<quillbay::ManagedGateway> shipped;
    std::string gatewayCLI;
  };
  // Whether each agent is connected, in allAgents order.
  using Connections = std::array<bool, quillbay::allAgents.size()>;

  AgentPageState(quillbay::Library library, AgentServices services, AgentSetup setup, QObject* parent = nullptr);

  const quillbay::Library& library() const { return library_; }
  const AgentSetup& setup() const { return setup_; }
  const AgentServices& services() const { return services_; }
  // The gateway tool shipped with the application, if it carries one, as found (off the main thread)
  // when the editor last loaded.
  const std::optional<quillbay::ManagedGateway>& shipped() const { return shipped_; }

  Screen screen() const;
  const std::optional<quillbay::AgentPlan>& review() const { return review_; }
  const std::optional<quillbay::AccessDraft>& editing() const { return editing_; }
  const std::vector<quillbay::Item>& items() const { return items_; }
  // What the list shows: each agent's connection manifest, as last read off the main thread; none until
  // the first read lands. Read again each time the page shows and after a plan is applied, which sets
  // its agent's state at once.
  const std::optional<Connections>& connections() const { return connections_; }
  const QString& gatewayCLI() const { return gatewayCLI_; }
  bool activity() const { return activity_; }
  bool preparing() const { return preparing_; }
  const std::optional<QString>& message() const { return message_; }
  const std::optional<QString>& problem() const { return problem_; }
  bool discard() const { return discard_; }
  bool modified() const;
  // The progress line's label while busy.
  QString progressLabel() const;

  // The page's bindings with the main window.
  bool busy() const { return busy_; }
  void setBusy(bool busy);
  bool hasChanges() const { return hasChanges_; }
  void setHasChanges(bool hasChanges);
  std::optional<quillbay::Agent> requestedAgent() const { return requestedAgent_; }
  void setRequestedAgent(std::optional<quillbay::Agent> agent);

  // The editor's edits, made by the access settings, which read the draft, the path and the face here.
  void setSettings(const quillbay::AgentAccess& settings);
  void setGatewayCLI(const QString& path);
  void setActivity(bool activity);
  // Runs the file chooser for the gateway tool and takes the chosen path.
  void chooseGatewayCLI();
  // The chooser's request for the gateway tool.
  static const FilePickerRequest toolRequest;

  // The page became visible: the connections are read again, and a requested agent opens in the editor
  // and is consumed.
  void shown();
  void configure(quillbay::Agent agent, bool activity);
  // The editor on `loaded`, as configure opens it once its read lands: items sorted by name, the
  // loaded settings and path as the originals that `modified` compares with.
  void openEditor(Loaded loaded, bool activity);
  void preview(quillbay::Agent agent, bool disconnect);
  // Applies the plan under review, the only way this page changes an agent's files.
  void applyReview();
  // The editor's back button: straight to the list, or the discard question when something changed.
  void leaveEditor();
  void discardAndLeave();
  void keepEditing();
  // The review's "Voltar".
  void closeReview();

signals:
  void changed();
  void busyChanged(bool busy);
  void hasChangesChanged(bool hasChanges);
  void requestedAgentChanged(std::optional<quillbay::Agent> agent);

private:
  void loadConnections();
  void plan(quillbay::Agent agent, bool disconnect, std::optional<quillbay::AccessDraft> draft, QString gatewayCLI);
  void fail(const QString& problem);
  // Set and clear busy without a redraw of their own: the caller's update() follows, so the page draws once.
  void startBusy();
  void endBusy();
  // Emits changed() and keeps hasChanges following `modified`.
  void update();

  quillbay::Library library_;
  AgentServices services_;
  AgentSetup setup_;

  std::optional<quillbay::AgentPlan> review_;
  std::optional<quillbay::AccessDraft> editing_;
  std::vector<quillbay::Item> items_;
  std::optional<Connections> connections_;
  TaskHandle connectionRead_;  // the latest read; an earlier one lands no more
  std::optional<quillbay::ManagedGateway> shipped_;
  QString gatewayCLI_;
  bool activity_ = false;
  bool preparing_ = false;
  std::optional<QString> message_;
  std::optional<QString> problem_;
  bool busy_ = false;
  bool hasChanges_ = false;
  std::optional<quillbay::Agent> requestedAgent_;
  bool discard_ = false;
  quillbay::AgentAccess originalSettings_;
  QString originalCLI_;
  bool lastModified_ = false;
};

}  // namespace quillbay::app
