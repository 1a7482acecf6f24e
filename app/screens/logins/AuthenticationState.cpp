/*
 * Holds the state behind the logins page. A refresh fetches the routing in a background task, then
 * asks the shared servers for their login state one task at a time, emitting changed() as answers
 * arrive. Each refresh takes a new number from run_, and results that come back under an older
 * number are dropped. The working flag is common to the shared login and the per-agent groups, so
 * setWorking() passes a change down to the groups and out to listeners. No query runs until
 * start() or verify() has been called.
 */
#include "app/screens/logins/AuthenticationState.h"

#include "app/support/Strings.h"

#include "app/screens/logins/DirectLoginsState.h"
#include "app/support/Settings.h"
#include "app/support/TaskRunner.h"
#include "app/support/UrlOpener.h"
#include "core/agents/ManagedGateway.h"

#include <utility>

namespace quillbay::app {

const QString AuthenticationState::verifyingText = QStringLiteral("Verificando…");
const QString AuthenticationState::browserText = QStringLiteral("Conclua o login no navegador…");
const QString AuthenticationState::unsharedText = QStringLiteral("Ative e aplique o gateway em Agentes");
const QString AuthenticationState::unconfirmedCliText =
    QStringLiteral("Revise e reaplique o acesso para confirmar a CLI.");
const QString AuthenticationState::unconfirmedLoginText =
    QStringLiteral("O gateway não confirmou o login. Verifique a configuração do servidor.");

namespace {}  // namespace

AuthenticationState::AuthenticationState(Library library, std::vector<Item> servers, LoginServices services,
                                         QObject* parent)
    : QObject(parent), library_(std::move(library)), servers_(std::move(servers)), services_(services) {}

AuthenticationState::~AuthenticationState() {
  // Nobody is left to finish the login in the browser for: the tool is stopped.
  login_.cancel();
  // working_ can also be set from outside, so it doesn't prove that a login of this page is
  // running. Only loginRunning_ or a group's own login makes the page hand the flag back. The
  // groups are children of this object, so they still exist while this body runs.
  bool groupLogin = false;
  for (DirectLoginsState* group : groups_) groupLogin = groupLogin || group->loginRunning();
  if (loginRunning_ || groupLogin) emit workingChanged(false);
}

std::vector<std::string> AuthenticationState::versions(const std::vector<Item>& servers) {
  std::vector<std::string> result;
  result.reserve(servers.size());
  for (const Item& server : servers) result.push_back(server.version);
  return result;
}

void AuthenticationState::setServers(std::vector<Item> servers) {
  // Compared before the move overwrites servers_. Order counts: versions a, b against b, a differ
  // and lead to a new revision.
  const bool differs = versions(servers) != versions(servers_);
  servers_ = std::move(servers);
  if (!differs) return;
  revision_ = QUuid::createUuid();
  emit revisionChanged();
  // Before the first showing there is nothing to redo; start() will refresh with the list stored
  // here.
  if (started_) refresh();
  else emit changed();
}

void AuthenticationState::start() {
  if (started_) return;
  started_ = true;
  refresh();
}

void AuthenticationState::verify() {
  revision_ = QUuid::createUuid();
  emit revisionChanged();
  // Set here too, so that a later start() doesn't repeat this refresh.
  started_ = true;
  refresh();
}

void AuthenticationState::setWorking(bool working) {
  if (working_ == working) return;
  working_ = working;
  // The groups get the flag before the signals go out, so listeners find them already up to date.
  for (DirectLoginsState* group : groups_) group->setWorking(working);
  emit workingChanged(working);
  emit changed();
}

std::map<Agent, std::string> AuthenticationState::gatewayPaths(const Settings& settings) {
  std::map<Agent, std::string> paths;
  for (Agent agent : allAgents) {
    // A key that was never stored gives an invalid QVariant, and that agent then gets no entry in
    // the map.
    QVariant stored = settings.value(QString::fromStdString(gatewaySettingKey(agent)));
    if (stored.isValid() && stored.canConvert<QString>()) paths.emplace(agent, stored.toString().toStdString());
  }
  return paths;
}

void AuthenticationState::refresh() {
  // If run 3 is still waiting when a new refresh starts, run_ becomes 4. The routing of run 3 then
  // fails the comparison with run_ and changes nothing.
  const quint64 run = ++run_;
  problem_.reset();
  message_.reset();
  checking_ = true;
  statuses_.clear();
  failures_.clear();
  // With empty routes the rebuild removes every group, and login() finds no client until the new
  // routing arrives.
  routes_ = LoginRoutes();
  rebuildGroups();
  emit changed();

  // One immutable copy serves the whole run. setServers() may replace servers_ meanwhile, but the
  // index passed along the queries keeps pointing into the same list.
  auto servers = std::make_shared<const std::vector<Item>>(servers_);
  std::map<Agent, std::string> paths = gatewayPaths(services_.settings);
  services_.tasks.run(
      this, [library = library_, servers, paths](std::stop_token) { return library.loginRoutes(*servers, paths); },
      [this, run, servers](LoginRoutes routes) {
        if (run != run_) return;
        routes_ = std::move(routes);
        rebuildGroups();
        emit changed();
        query(servers, 0, run);
      },
      [this, run](const QString& error) {
        // The routing's failure is shown even from a run a newer one replaced.
        problem_ = error;
        finish(run);
        emit changed();
      });
}

// The shared servers' states, one query after the other, in the order the refresh began with.
void AuthenticationState::query(std::shared_ptr<const std::vector<Item>> servers, std::size_t index, quint64 run) {
  // Servers that need no query are passed over in the loop. With an unshared server, one without a
  // client and one with a client, index 0 is skipped, index 1 records a failure and index 2 starts
  // a task, whose callback continues at 3 and ends the run.
  for (; index < servers->size(); ++index) {
    const Item& server = (*servers)[index];
    if (!routes_.shared.contains(server.name)) continue;
    auto client = routes_.clients.find(server.name);
    if (client == routes_.clients.end()) {
      failures_[server.name] = unconfirmedCliText;
      emit changed();
      continue;
    }
    services_.tasks.run(
        this,
        [client = client->second, server](std::stop_token) -> std::pair<std::optional<GatewayLoginStatus>, QString> {
          // An exception becomes the failure text of this one server, and the remaining servers
          // are still queried.
          try {
            return {client.status(server), QString()};
          } catch (const std::exception& error) {
            return {std::nullopt, QString::fromUtf8(error.what())};
          }
        },
        [this, servers, index, run, name = server.name](std::pair<std::optional<GatewayLoginStatus>, QString> answer) {
          if (run != run_) return;
          if (answer.first) {
            statuses_[name] = *answer.first;
          } else {
            failures_[name] = answer.second;
          }
          emit changed();
          query(servers, index + 1, run);
        },
        [this, servers, index, run](const QString&) {
          if (run != run_) return;
          query(servers, index + 1, run);
        });
    // The callbacks carry on from here, so checking_ stays true while the task runs.
    return;
  }
  // Reached when the list is used up, which is at once for an empty list.
  finish(run);
  emit changed();
}

void AuthenticationState::finish(quint64 run) {
  if (run == run_) checking_ = false;
}

void AuthenticationState::rebuildGroups() {
  std::vector<DirectLoginsState*> replaced;
  // The old groups stay alive in the local list, because views may refer to them until
  // groupsChanged() has been handled.
  replaced.swap(groups_);
  bool handBack = false;
  for (Agent agent : allAgents) {
    auto direct = routes_.direct.find(agent);
    if (direct == routes_.direct.end()) continue;
    auto* group = new DirectLoginsState(library_, direct->second, agent, services_.tasks, this);
    // setWorking() reaches groups only when the flag changes, so a new group must be given the
    // current value.
    group->setWorking(working_);
    connect(group, &DirectLoginsState::requestWorking, this, &AuthenticationState::setWorking);
    connect(group, &DirectLoginsState::configure, this, &AuthenticationState::configure);
    groups_.push_back(group);
  }
  // The views let go of the old groups before they are deleted.
  emit groupsChanged();
  for (DirectLoginsState* group : replaced) {
    handBack = handBack || group->loginRunning();
    delete group;
  }
  // A group replaced during its login hands the working flag back.
  if (handBack) setWorking(false);
}

QString AuthenticationState::headerActivity() const {
  // Both flags can be set, for instance when a new server list arrives during a login; the browser
  // hint then wins.
  if (working_) return browserText;
  if (checking_) return verifyingText;
  return QString();
}

QString AuthenticationState::agentsLine(const Item& server) const {
  auto shared = routes_.shared.find(server.name);
  if (shared == routes_.shared.end()) return QString();
  QStringList titles;
  for (Agent agent : shared->second) titles << qt(title(agent));
  return titles.join(QStringLiteral(" · "));
}

QString AuthenticationState::statusLine(const Item& server) const {
  // A failure hides a known status. With neither, the server is still waiting its turn or, once
  // checking has ended, reads as unshared.
  if (auto failure = failures_.find(server.name); failure != failures_.end()) return failure->second;
  if (auto status = statuses_.find(server.name); status != statuses_.end()) return qt(label(status->second));
  return checking_ ? verifyingText : unsharedText;
}

bool AuthenticationState::statusConnected(const Item& server) const {
  auto status = statuses_.find(server.name);
  return status != statuses_.end() && status->second == GatewayLoginStatus::connected;
}

AuthenticationState::SharedAction AuthenticationState::sharedAction(const Item& server) const {
  SharedAction action;
  if (signingIn_ == server.name) {
    action.kind = SharedAction::Kind::progress;
    return action;
  }
  auto status = statuses_.find(server.name);
  // A client alone is not enough: the button appears once a status is known.
  if (!routes_.clients.contains(server.name) || status == statuses_.end()) return action;
  action.kind = SharedAction::Kind::button;
  // Connected gives a plain "Renovar login", expired a prominent "Renovar login", and other states
  // a prominent "Entrar".
  const bool renew = status->second == GatewayLoginStatus::connected || status->second == GatewayLoginStatus::expired;
  action.title = renew ? QStringLiteral("Renovar login") : QStringLiteral("Entrar");
  action.prominent = status->second != GatewayLoginStatus::connected;
  return action;
}

void AuthenticationState::login(const Item& server) {
  auto client = routes_.clients.find(server.name);
  // working_ also covers a login in one of the groups, so the two kinds can't overlap.
  if (working_ || client == routes_.clients.end()) return;
  loginRunning_ = true;
  setWorking(true);
  signingIn_ = server.name;
  message_.reset();
  problem_.reset();
  emit changed();

  // The worker gets the opener itself and not this object, which may be destroyed while the login
  // runs.
  UrlOpener* opener = &services_.opener;
  auto done = [this] {
    loginRunning_ = false;
    signingIn_.reset();
    setWorking(false);
    emit changed();
  };
  // The handle is kept so that the destructor can cancel the login.
  login_ = services_.tasks.run(
      this,
      [client = client->second, server, opener](std::stop_token stop) {
        // Called by the login on this worker thread; the opener hops to the main thread itself.
        return client.login(
            server, [opener](const std::string& url) { return opener->open(QString::fromStdString(url)); }, stop);
      },
      [this, done, name = server.name](GatewayLoginStatus status) {
        statuses_[name] = status;
        if (status == GatewayLoginStatus::connected)
          message_ = QStringLiteral("Login compartilhado em ") + QString::fromStdString(name) +
                     QStringLiteral(". Reinicie os agentes já abertos.");
        else problem_ = unconfirmedLoginText;
        // Comes last, so that its changed() also announces the status and text set above.
        done();
      },
      [this, done](const QString& error) {
        problem_ = error;
        done();
      });
}

}  // namespace quillbay::app
