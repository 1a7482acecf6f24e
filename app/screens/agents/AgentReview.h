#pragma once

// The texts of a plan's review: what will be connected and every path that will change.
#include "core/agents/AgentPlan.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quillbay::app {

struct AgentReview {
  QString headline;
  bool connect = false;              // the connection section shows (not for a disconnect)
  QString connection;                // "Gateway local" or "Conexão direta"
  QString command;                   // the program the agent will start
  QStringList gateway;               // the cache line, then one line per server with blocked tools
  std::optional<QString> preserved;  // what the agent keeps for itself
  QString paths;                     // one path a line, or "Nenhuma alteração."
  std::optional<QString> servers;    // the servers newly provided, one a line
  bool canConfirm = false;           // a plan without paths cannot be applied

  static AgentReview of(const quillbay::AgentPlan& plan);
};

inline const QString reviewFooter =
    QStringLiteral("O app cria backups antes de substituir arquivos. Reinicie o agente depois de aplicar.");

}  // namespace quillbay::app
