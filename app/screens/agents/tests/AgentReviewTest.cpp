/*
 * Checks how AgentReview::of turns an AgentPlan into the texts of the review step: headline,
 * connection, gateway rules, kept items and paths. Each test starts from the local plan helper,
 * changes the fields it is about and compares the resulting review, so the tests themselves set up
 * no library, files or widgets.
 */
#include "app/screens/agents/AgentReview.h"

#include <gtest/gtest.h>

namespace quillbay::app {

namespace {

// An unset previous is a case of its own: plan(true) expects the first-time headline, while
// plan(true, false) expects the one for switching from direct to gateway.
AgentPlan plan(bool gateway, std::optional<bool> previous = std::nullopt) {
  AgentPlan result;
  result.access.gateway = gateway;
  result.previousGateway = previous;
  result.command = gateway ? "/usr/local/bin/quillbay" : "/usr/libexec/quillbay/QuillbayMCP";
  // Two changes, so that the paths text has to show how several paths are joined.
  result.changes = {Change{"/home/ana/.claude.json", {}, {}, {}, {}},
                    Change{"/home/ana/.quillbay/claude.json", {}, {}, {}, {}}};
  return result;
}

TEST(AgentReview, HeadlinesFollowTheModeChange) {
  const QString first = "Confira o executável, as skills e os servidores antes de autorizar o acesso.";
  struct Case {
    AgentPlan plan;
    QString headline;
  } cases[] = {
      {plan(true), first},
      {plan(false, false), first},
      {plan(true, true), first},
      {plan(false, true),
       "Trocar o gateway pela conexão direta? Os bloqueios de ferramentas, o cache e o registro de chamadas "
       "deixarão de valer."},
      {plan(true, false),
       "Trocar a conexão direta pelo gateway? Os logins diretos ficam no agente. Autorize cada serviço uma vez em "
       "Logins MCP para compartilhar o acesso."},
  };
  // The two switching headlines are expected when previousGateway is set and differs from the new
  // mode; keeping the mode gives the first-time text again.
  for (const Case& c : cases) EXPECT_EQ(AgentReview::of(c.plan).headline, c.headline);
}

TEST(AgentReview, AGatewayPlanListsTheCacheThenBlockedToolsByServer) {
  AgentPlan gateway = plan(true, false);
  gateway.access.cacheSeconds = 60;
  // Given as b, then a, but expected as a, then b: the lines are ordered by server, and b's tools
  // stay x, y within their line.
  gateway.access.denied = {{"b", {"x", "y"}}, {"a", {"z"}}};
  AgentReview review = AgentReview::of(gateway);
  EXPECT_TRUE(review.connect);
  EXPECT_EQ(review.connection, "Gateway local");
  EXPECT_EQ(review.command, "/usr/local/bin/quillbay");
  EXPECT_EQ(review.gateway, (QStringList{"Cache de leitura · 60 s", "Bloqueios em a · z", "Bloqueios em b · x, y"}));
  EXPECT_FALSE(review.preserved);
  EXPECT_EQ(review.paths, "/home/ana/.claude.json\n/home/ana/.quillbay/claude.json");
  EXPECT_TRUE(review.canConfirm);

  // Zero seconds still gives a line, the one for a disabled cache, whereas an empty block list
  // gives none.
  gateway.access.cacheSeconds = 0;
  gateway.access.denied.clear();
  EXPECT_EQ(AgentReview::of(gateway).gateway, QStringList{"Cache desativado"});
}

TEST(AgentReview, ADirectPlanShowsNoGatewayRulesButWhatTheAgentKeeps) {
  AgentPlan direct = plan(false);
  // Cache and blocks are filled in on purpose: without a gateway they must not reach the review.
  direct.access.cacheSeconds = 300;
  direct.access.denied = {{"a", {"z"}}};
  direct.preserved = {"docs", "Skill · notes"};
  direct.servers = {"linear · {\n  \"type\": \"http\"\n}\n"};
  AgentReview review = AgentReview::of(direct);
  EXPECT_EQ(review.connection, "Conexão direta");
  EXPECT_TRUE(review.gateway.isEmpty());
  EXPECT_EQ(review.preserved, QString("Mantidos pelo agente, fora das regras do gateway · docs, Skill · notes"));
  EXPECT_EQ(review.servers, QString("linear · {\n  \"type\": \"http\"\n}\n"));
}

TEST(AgentReview, ADisconnectShowsOnlyItsHeadlineAndPaths) {
  AgentPlan remove = plan(true, true);
  remove.disconnect = true;
  // Kept items are set here too, to prove that a disconnect leaves them out.
  remove.preserved = {"docs"};
  AgentReview review = AgentReview::of(remove);
  EXPECT_EQ(review.headline, "Desconectar este agente? Ao confirmar, o Quillbay remove apenas as integrações que "
                             "gerencia. Sua biblioteca local será preservada.");
  EXPECT_FALSE(review.connect);
  EXPECT_TRUE(review.gateway.isEmpty());
  EXPECT_FALSE(review.preserved);
  EXPECT_FALSE(review.servers);
  EXPECT_TRUE(review.canConfirm);

  // A disconnect without changes has nothing to apply, so a fixed sentence replaces the paths and
  // confirming is off.
  remove.changes.clear();
  review = AgentReview::of(remove);
  EXPECT_EQ(review.paths, "Nenhuma alteração.");
  EXPECT_FALSE(review.canConfirm);
}

}  // namespace

}  // namespace quillbay::app
