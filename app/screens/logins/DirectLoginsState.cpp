#include "app/screens/logins/DirectLoginsState.h"

#include "app/support/Strings.h"

#include "core/agents/AgentAuthentication.h"

#include <utility>

namespace quillbay::app {

DirectLoginsState::DirectLoginsState(Library library, std::vector<Item> servers, Agent agent, TaskRunner& tasks,
                                     QObject* parent)
    : QObject(parent), library_(std::move(library)), servers_(std::move(servers)), agent_(agent), tasks_(tasks) {}

QString DirectLoginsState::label() const { return QStringLiteral("Conexões diretas · ") + qt(title(agent_)); }

void DirectLoginsState::setExpanded(bool expanded) {
  if (expanded_ == expanded) return;
  expanded_ = expanded;
  query_.cancel();
  if (!expanded_) {
    emit changed();
    return;
  }
  AgentAuthentication authentication(agent_, library_);
  states_.clear();
  emit changed();
  query_ = tasks_.run(
      this, [authentication, servers = servers_](std::stop_token) { return authentication.statuses(servers); },
      [this](std::map<std::string, AuthenticationStatus> states) {
        states_ = std::move(states);
        emit changed();
      },
      [](const QString&) {});
}

QString DirectLoginsState::statusLine(const Item& server) const {
  auto state = states_.find(server.name);
  return state == states_.end() ? QStringLiteral("Verificando…") : qt(quillbay::label(state->second));
}

bool DirectLoginsState::statusAuthenticated(const Item& server) const {
  auto state = states_.find(server.name);
  return state != states_.end() && isAuthenticated(state->second);
}

DirectLoginsState::Action DirectLoginsState::action(const Item& server) const {
  Action action;
  if (signingIn_ == server.name) {
    action.kind = Action::Kind::progress;
    return action;
  }
  auto state = states_.find(server.name);
  if (state == states_.end()) return action;
  if (state->second == AuthenticationStatus::pending) {
    action.kind = Action::Kind::adjust;
    action.title = QStringLiteral("Ajustar acesso…");
    return action;
  }
  if (!canLogin(state->second)) return action;
  action.kind = Action::Kind::login;
  const bool authenticated = isAuthenticated(state->second);
  action.title = authenticated ? QStringLiteral("Renovar login") : QStringLiteral("Entrar");
  action.help = QStringLiteral("Abrir o navegador para autorizar ") + qt(title(agent_));
  action.prominent = !authenticated;
  return action;
}

void DirectLoginsState::login(const Item& server) {
  if (working_ || signingIn_) return;
  signingIn_ = server.name;
  message_.reset();
  problem_.reset();
  AgentAuthentication authentication(agent_, library_);
  emit requestWorking(true);
  emit changed();

  auto done = [this] {
    signingIn_.reset();
    emit changed();
    emit requestWorking(false);
  };
  tasks_.run(
      this,
      [authentication, server](std::stop_token) {
        authentication.login(server);
        return authentication.statuses({server});
      },
      [this, done, name = server.name](std::map<std::string, AuthenticationStatus> states) {
        auto state = states.find(name);
        if (state != states.end()) states_[name] = state->second;
        else states_.erase(name);
        const QString agent = qt(title(agent_));
        if (state != states.end() && isAuthenticated(state->second))
          message_ = QStringLiteral("Login concluído no ") + agent + QStringLiteral(".");
        else
          problem_ = QStringLiteral("O ") + agent + QStringLiteral(" não confirmou o login em ") +
                     QString::fromStdString(name) + QStringLiteral(". Clique em Verificar logins.");
        done();
      },
      [this, done](const QString& error) {
        problem_ = error;
        done();
      });
}

}  // namespace quillbay::app
