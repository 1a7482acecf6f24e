#pragma once

#include "app/support/TaskRunner.h"
#include "core/agents/Agent.h"
#include "core/agents/AuthenticationStatus.h"
#include "core/library/Library.h"
#include "core/store/Item.h"

#include <QObject>
#include <QString>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillbay::app {

// One agent's own logins on the logins page: collapsed it asks nothing; each opening asks the agent's
// tool for every server's state. Its logins set the page's working flag through `requestWorking`.
class DirectLoginsState : public QObject {
  Q_OBJECT
public:
  // What a direct row offers at its trailing edge.
  struct Action {
    enum class Kind { nothing, progress, adjust, login };
    Kind kind = Kind::nothing;
    QString title;  // "Ajustar acesso…", "Entrar" or "Renovar login"
    QString help;   // "Abrir o navegador para autorizar <agent>" for a login
    bool prominent = false;
  };

  DirectLoginsState(quillbay::Library library, std::vector<quillbay::Item> servers, quillbay::Agent agent,
                    TaskRunner& tasks, QObject* parent = nullptr);

  quillbay::Agent agent() const { return agent_; }
  const std::vector<quillbay::Item>& servers() const { return servers_; }
  QString label() const;  // "Conexões diretas · <agent>"

  bool expanded() const { return expanded_; }
  // Each opening reloads the states; closing keeps them.
  void setExpanded(bool expanded);

  const std::map<std::string, quillbay::AuthenticationStatus>& states() const { return states_; }
  const std::optional<std::string>& signingIn() const { return signingIn_; }
  const std::optional<QString>& problem() const { return problem_; }
  const std::optional<QString>& message() const { return message_; }

  QString statusLine(const quillbay::Item& server) const;
  bool statusAuthenticated(const quillbay::Item& server) const;
  Action action(const quillbay::Item& server) const;

  // The page's working flag, read to refuse a second login.
  void setWorking(bool working) { working_ = working; }
  bool working() const { return working_; }
  void login(const quillbay::Item& server);
  bool loginRunning() const { return signingIn_.has_value(); }

signals:
  void changed();
  void requestWorking(bool working);
  void configure(quillbay::Agent agent);

private:
  quillbay::Library library_;
  std::vector<quillbay::Item> servers_;
  quillbay::Agent agent_;
  TaskRunner& tasks_;

  bool expanded_ = false;
  std::map<std::string, quillbay::AuthenticationStatus> states_;
  std::optional<std::string> signingIn_;
  std::optional<QString> problem_;
  std::optional<QString> message_;
  bool working_ = false;
  TaskHandle query_;
};

}  // namespace quillbay::app
