#pragma once

#include "core/agents/Agent.h"
#include "core/agents/GatewayLoginStatus.h"
#include "core/agents/LoginRoutes.h"
#include "core/library/Library.h"
#include "core/store/Item.h"

#include "app/support/TaskRunner.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillbay::app {

class DirectLoginsState;
class Settings;
class UrlOpener;

// What the logins page needs of the outside world. Every service outlives the page and the tasks it
// started (the opener is called from a worker thread during a shared login).
struct LoginServices {
  TaskRunner& tasks;
  UrlOpener& opener;
  Settings& settings;
};

// The logins page without widgets: the routing of the OAuth servers, the shared logins' states and
// the one shared login that may run, with the page's texts. Lives on the main thread; core calls run
// through the task runner.
class AuthenticationState : public QObject {
  Q_OBJECT
public:
  // What a shared row offers at its trailing edge.
  struct SharedAction {
    enum class Kind { nothing, progress, button };
    Kind kind = Kind::nothing;
    QString title;  // "Entrar" or "Renovar login"
    bool prominent = false;
  };

  AuthenticationState(quillbay::Library library, std::vector<quillbay::Item> servers, LoginServices services,
                      QObject* parent = nullptr);
  // A page that goes away while its login runs hands the working flag back.
  ~AuthenticationState() override;

  static const QString verifyingText;       // "Verificando…"
  static const QString browserText;         // "Conclua o login no navegador…"
  static const QString unsharedText;        // "Ative e aplique o gateway em Agentes"
  static const QString unconfirmedCliText;  // "Revise e reaplique o acesso para confirmar a CLI."
  static const QString unconfirmedLoginText;

  const quillbay::Library& library() const { return library_; }
  const std::vector<quillbay::Item>& servers() const { return servers_; }
  // A newer list from the window. Only a change in the ordered versions starts a new refresh.
  void setServers(std::vector<quillbay::Item> servers);

  // The first showing of the page: the first refresh.
  void start();
  bool started() const { return started_; }
  // "Verificar logins": a new revision, which refreshes.
  void verify();

  bool working() const { return working_; }
  void setWorking(bool working);

  const quillbay::LoginRoutes& routes() const { return routes_; }
  const std::map<std::string, quillbay::GatewayLoginStatus>& statuses() const { return statuses_; }
  const std::map<std::string, QString>& failures() const { return failures_; }
  bool checking() const { return checking_; }
  const std::optional<std::string>& signingIn() const { return signingIn_; }
  const std::optional<QString>& problem() const { return problem_; }
  const std::optional<QString>& message() const { return message_; }
  const QUuid& revision() const { return revision_; }

  // Content disabled: a login or a refresh runs.
  bool locked() const { return working_ || checking_; }
  // The header's muted text beside its progress indicator; empty when the button shows instead.
  QString headerActivity() const;

  // The agents sharing the server through the gateway, " · " between their titles; empty when none.
  QString agentsLine(const quillbay::Item& server) const;
  QString statusLine(const quillbay::Item& server) const;
  bool statusConnected(const quillbay::Item& server) const;
  SharedAction sharedAction(const quillbay::Item& server) const;
  // Starts the shared login of a server that has a client; ignored while a login runs.
  void login(const quillbay::Item& server);

  // One group per agent that logs in by itself to some server, Claude Code first; rebuilt with every
  // routing, so a refresh discards the groups and their states.
  const std::vector<DirectLoginsState*>& groups() const { return groups_; }

  // Paths of the gateway tool remembered per agent ("gatewayCLI.<agent>"), any stored string counting.
  static std::map<quillbay::Agent, std::string> gatewayPaths(const Settings& settings);

signals:
  void changed();
  void groupsChanged();
  void revisionChanged();
  void workingChanged(bool working);
  void configure(quillbay::Agent agent);

private:
  void refresh();
  void query(std::shared_ptr<const std::vector<quillbay::Item>> servers, std::size_t index, quint64 run);
  void finish(quint64 run);
  void rebuildGroups();
  static std::vector<std::string> versions(const std::vector<quillbay::Item>& servers);

  quillbay::Library library_;
  std::vector<quillbay::Item> servers_;
  LoginServices services_;

  quillbay::LoginRoutes routes_;
  std::map<std::string, quillbay::GatewayLoginStatus> statuses_;
  std::map<std::string, QString> failures_;
  bool checking_ = false;
  std::optional<std::string> signingIn_;
  std::optional<QString> problem_;
  std::optional<QString> message_;
  QUuid revision_ = QUuid::createUuid();

  bool working_ = false;
  bool started_ = false;
  bool loginRunning_ = false;
  TaskHandle login_;
  quint64 run_ = 0;  // the refresh whose results are wanted; older runs' results are dropped
  std::vector<DirectLoginsState*> groups_;
};

}  // namespace quillbay::app
