/*
 * Turns a plan into the finished Portuguese texts the review screen shows, so the view has only to
 * place strings. The headline is picked first from the kind of change, then the connection details
 * are filled for a connect alone. Paths, servers and the confirm flag are filled for a disconnect
 * too, because files change in both cases.
 */
#include "app/screens/agents/AgentReview.h"

namespace quillbay::app {

namespace {

QString headlineOf(const AgentPlan& plan) {
  // Checked before the modes are compared, so a disconnect never gets a sentence about switching
  // modes.
  if (plan.disconnect)
    return QStringLiteral("Desconectar este agente? Ao confirmar, o Quillbay remove apenas as integrações que "
                          "gerencia. Sua biblioteca local será preservada.");
  // An unset previous mode and an unchanged one both fall through to the general sentence. With
  // true before and false now, the user reads about leaving the gateway.
  if (plan.previousGateway && *plan.previousGateway != plan.access.gateway) {
    if (*plan.previousGateway)
      return QStringLiteral("Trocar o gateway pela conexão direta? Os bloqueios de ferramentas, o cache e o "
                            "registro de chamadas deixarão de valer.");
    return QStringLiteral("Trocar a conexão direta pelo gateway? Os logins diretos ficam no agente. Autorize cada "
                          "serviço uma vez em Logins MCP para compartilhar o acesso.");
  }
  return QStringLiteral("Confira o executável, as skills e os servidores antes de autorizar o acesso.");
}

QStringList joined(const std::vector<std::string>& values) {
  QStringList list;
  for (const std::string& value : values) list << QString::fromStdString(value);
  return list;
}

}  // namespace

AgentReview AgentReview::of(const AgentPlan& plan) {
  AgentReview review;
  review.headline = headlineOf(plan);
  review.connect = !plan.disconnect;
  if (review.connect) {
    review.connection = plan.access.gateway ? QStringLiteral("Gateway local") : QStringLiteral("Conexão direta");
    review.command = QString::fromStdString(plan.command);
    if (plan.access.gateway) {
      // Zero seconds means the cache is off; 60 gives "Cache de leitura · 60 s".
      review.gateway << (plan.access.cacheSeconds != 0
                             ? QStringLiteral("Cache de leitura · ") + QString::number(plan.access.cacheSeconds) +
                                   QStringLiteral(" s")
                             : QStringLiteral("Cache desativado"));
      // A std::map: server names already ascending.
      for (const auto& [server, tools] : plan.access.denied)
        review.gateway << QStringLiteral("Bloqueios em ") + QString::fromStdString(server) + QStringLiteral(" · ") +
                              joined(tools).join(QStringLiteral(", "));
    }
    // Left unset when empty, so the view draws no line for it.
    if (!plan.preserved.empty())
      review.preserved = QStringLiteral("Mantidos pelo agente, fora das regras do gateway · ") +
                         joined(plan.preserved).join(QStringLiteral(", "));
  }
  std::vector<std::string> paths = plan.paths();
  review.paths = paths.empty() ? QStringLiteral("Nenhuma alteração.") : joined(paths).join('\n');
  if (!plan.servers.empty()) review.servers = joined(plan.servers).join('\n');
  // Follows the same list as the text above: no paths, no confirmation.
  review.canConfirm = !paths.empty();
  return review;
}

}  // namespace quillbay::app
