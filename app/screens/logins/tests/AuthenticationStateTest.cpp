#include "app/screens/logins/AuthenticationState.h"
#include "app/screens/logins/DirectLoginsState.h"

#include "app/support/DesktopUrlOpener.h"
#include "app/support/Settings.h"
#include "app/support/ThreadTaskRunner.h"
#include "app/testsupport/Fakes.h"
#include "app/testsupport/LoginWorld.h"
#include "app/testsupport/WaitFor.h"
#include "core/agents/AgentAuthentication.h"
#include "core/agents/ManagedGateway.h"

#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

namespace quillbay::app {

using Direct = LoginWorld::Direct;

namespace {

const std::string notionUrl = "https://mcp.notion.com/mcp";
const std::string linearUrl = "https://mcp.linear.app/sse";

// The real opener with its desktop call recorded: which addresses, and on which thread.
struct RecordingOpener {
  std::vector<QString> addresses;
  std::vector<QThread*> threads;
  bool answer = true;
  DesktopUrlOpener opener{[this](const QUrl& url) {
    addresses.push_back(url.toString(QUrl::FullyEncoded));
    threads.push_back(QThread::currentThread());
    return answer;
  }};
};

class AuthenticationStateTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (Agent agent : allAgents) settings.remove(QString::fromStdString(gatewaySettingKey(agent)));
  }

  void rememberGateway(Agent agent) {
    settings.setValue(QString::fromStdString(gatewaySettingKey(agent)),
                      QString::fromStdString(world.gateway().string()));
  }

  // notion shared by Claude Code through the gateway, whose tool reports `state`, then `afterLogin` after a login.
  Item sharedNotion(const std::string& state, const std::string& authorize = "https://auth.example.com/authorize",
                    const std::string& afterLogin = "connected") {
    Item notion = world.server("notion", notionUrl);
    world.writeGateway({{"notion", state}}, authorize, afterLogin);
    world.access(true, false);
    world.sharedManifest(Agent::claude, {notion});
    rememberGateway(Agent::claude);
    return notion;
  }

  std::unique_ptr<AuthenticationState> page(std::vector<Item> servers, TaskRunner& tasks) {
    return std::make_unique<AuthenticationState>(world.library, std::move(servers),
                                                 LoginServices{tasks, recording.opener, settings});
  }
  std::unique_ptr<AuthenticationState> page(std::vector<Item> servers) { return page(std::move(servers), threads); }

  static bool settle(AuthenticationState& state) {
    return waitFor([&] { return !state.checking(); }, 15000);
  }

  LoginWorld world;
  Settings settings;
  RecordingOpener recording;
  ThreadTaskRunner threads;
};

TEST_F(AuthenticationStateTest, AServerSharedByClaudeCodeIsDirectForCodex) {
  Item notion = sharedNotion("connected");
  world.directManifest(Agent::codex);

  auto state = page({notion});
  EXPECT_FALSE(state->checking());
  state->start();
  EXPECT_TRUE(state->checking());
  EXPECT_EQ(state->statusLine(notion), "Verificando…");
  EXPECT_EQ(state->headerActivity(), "Verificando…");
  ASSERT_TRUE(settle(*state));

  EXPECT_EQ(state->routes().shared.at("notion"), std::vector<Agent>{Agent::claude});
  EXPECT_EQ(state->agentsLine(notion), "Claude Code");
  EXPECT_EQ(state->statusLine(notion), "Login salvo");
  EXPECT_TRUE(state->statusConnected(notion));
  ASSERT_EQ(state->groups().size(), 1u);
  DirectLoginsState* codex = state->groups().front();
  EXPECT_EQ(codex->agent(), Agent::codex);
  EXPECT_EQ(codex->label(), "Conexões diretas · Codex");
  ASSERT_EQ(codex->servers().size(), 1u);
  EXPECT_EQ(codex->servers().front().name, "notion");
  EXPECT_FALSE(state->problem());
  EXPECT_EQ(state->headerActivity(), "");
}

TEST_F(AuthenticationStateTest, EveryGatewayStateHasItsLineAndAction) {
  struct Case {
    std::string name;
    std::string reported;
    QString line;
    AuthenticationState::SharedAction::Kind kind;
    QString title;
    bool prominent;
  };
  using Kind = AuthenticationState::SharedAction::Kind;
  const std::vector<Case> cases{
      {"aconnected", "connected", "Login salvo", Kind::button, "Renovar login", false},
      {"bexpired", "expired", "Expirado · renovação automática no próximo uso, se disponível", Kind::button,
       "Renovar login", true},
      {"cinactive", "inactive", "Configuração alterada · entre novamente", Kind::button, "Entrar", true},
      {"ddisconnected", "disconnected", "Sem login compartilhado", Kind::button, "Entrar", true},
      {"etimeout", "error:timeout", "Tempo esgotado. Tente novamente e autorize em até três minutos.", Kind::nothing,
       "", false},
      {"fbroken", "error:other",
       "Não foi possível concluir o login em fbroken. Confira a conexão e a configuração OAuth do servidor.",
       Kind::nothing, "", false},
  };
  std::map<std::string, std::string> reported;
  std::vector<Item> servers;
  for (const Case& c : cases) {
    reported[c.name] = c.reported;
    servers.push_back(world.server(c.name, "https://" + c.name + ".example.com/mcp"));
  }
  Item unshared = world.server("unshared", "https://unshared.example.com/mcp");
  world.writeGateway(reported, "https://auth.example.com/authorize");
  world.access(true, true);
  world.sharedManifest(Agent::claude, servers);
  world.sharedManifest(Agent::codex, servers);
  rememberGateway(Agent::codex);
  servers.push_back(unshared);

  auto state = page(servers);
  state->start();
  ASSERT_TRUE(settle(*state));
  for (std::size_t index = 0; index < cases.size(); ++index) {
    const Case& c = cases[index];
    EXPECT_EQ(state->statusLine(servers[index]), c.line) << c.name;
    EXPECT_EQ(state->agentsLine(servers[index]), "Claude Code · Codex") << c.name;
    AuthenticationState::SharedAction action = state->sharedAction(servers[index]);
    EXPECT_EQ(action.kind, c.kind) << c.name;
    EXPECT_EQ(action.title, c.title) << c.name;
    EXPECT_EQ(action.prominent, c.prominent) << c.name;
  }
  EXPECT_EQ(state->statusLine(unshared), "Ative e aplique o gateway em Agentes");
  EXPECT_EQ(state->agentsLine(unshared), "");
  EXPECT_EQ(state->sharedAction(unshared).kind, Kind::nothing);
  EXPECT_TRUE(state->groups().empty());
}

TEST_F(AuthenticationStateTest, ASharedServerWithoutARememberedToolAsksForANewReview) {
  Item notion = world.server("notion", notionUrl);
  world.writeGateway({{"notion", "connected"}}, "https://auth.example.com/authorize");
  world.access(true, true);
  world.sharedManifest(Agent::claude, {notion});

  auto state = page({notion});
  state->start();
  ASSERT_TRUE(settle(*state));
  EXPECT_EQ(state->statusLine(notion), "Revise e reaplique o acesso para confirmar a CLI.");
  EXPECT_EQ(state->sharedAction(notion).kind, AuthenticationState::SharedAction::Kind::nothing);

  // An empty remembered path still counts as remembered: the tool then fails its own check.
  settings.setValue(QString::fromStdString(gatewaySettingKey(Agent::claude)), QString());
  EXPECT_EQ(AuthenticationState::gatewayPaths(settings), (std::map<Agent, std::string>{{Agent::claude, ""}}));
  state->verify();
  ASSERT_TRUE(settle(*state));
  EXPECT_EQ(state->statusLine(notion), "A CLI mudou ou está ausente. Revise e aplique o acesso em Agentes.");
}

TEST_F(AuthenticationStateTest, AFailedRoutingIsThePageProblem) {
  Item notion = world.server("notion", notionUrl);
  std::ofstream(world.library.accessPath()) << "[1]";
  world.directManifest(Agent::claude);
  auto state = page({notion});
  state->start();
  ASSERT_TRUE(settle(*state));
  EXPECT_EQ(state->problem(), QString("Preferências inválidas. Confira o arquivo access.json."));
  EXPECT_TRUE(state->groups().empty());
  EXPECT_EQ(state->statusLine(notion), "Ative e aplique o gateway em Agentes");
}

TEST_F(AuthenticationStateTest, ASharedLoginOpensTheAuthorizationOnceOnTheMainThread) {
  Item notion = sharedNotion("disconnected", "https://auth.example.com/authorize?state=a%20b");
  auto state = page({notion});
  state->start();
  ASSERT_TRUE(settle(*state));
  QSignalSpy working(state.get(), &AuthenticationState::workingChanged);

  state->login(notion);
  EXPECT_TRUE(state->working());
  EXPECT_EQ(state->signingIn(), std::optional<std::string>("notion"));
  EXPECT_EQ(state->headerActivity(), "Conclua o login no navegador…");
  EXPECT_EQ(state->sharedAction(notion).kind, AuthenticationState::SharedAction::Kind::progress);
  ASSERT_TRUE(waitFor([&] { return !state->working(); }, 15000));

  ASSERT_EQ(recording.addresses.size(), 1u);
  EXPECT_EQ(recording.addresses.front(), "https://auth.example.com/authorize?state=a%20b");
  EXPECT_EQ(recording.threads.front(), QThread::currentThread());
  EXPECT_EQ(state->message(), QString("Login compartilhado em notion. Reinicie os agentes já abertos."));
  EXPECT_FALSE(state->problem());
  EXPECT_EQ(state->statusLine(notion), "Login salvo");
  EXPECT_FALSE(state->signingIn());
  ASSERT_EQ(working.size(), 2);
  EXPECT_TRUE(working[0][0].toBool());
  EXPECT_FALSE(working[1][0].toBool());
}

TEST_F(AuthenticationStateTest, AnAuthorizationThatCannotBeOpenedEndsTheLogin) {
  struct Case {
    std::string authorize;
    bool opens;
    std::size_t asked;
  };
  const std::vector<Case> cases{
      {"http://auth.example.com/authorize", true, 0},               // plain http off the loopback: refused
      {"https://user:secret@auth.example.com/authorize", true, 0},  // credentials: refused
      {"https://auth.example.com/authorize", false, 1},             // the desktop said no
  };
  Item notion = world.server("notion", notionUrl);
  world.access(true, false);
  rememberGateway(Agent::claude);
  for (const Case& c : cases) {
    world.writeGateway({{"notion", "connected"}}, c.authorize);
    world.sharedManifest(Agent::claude, {notion});
    recording.addresses.clear();
    recording.answer = c.opens;
    auto state = page({notion});
    state->start();
    ASSERT_TRUE(settle(*state));
    state->login(notion);
    ASSERT_TRUE(waitFor([&] { return !state->working(); }, 15000)) << c.authorize;
    EXPECT_EQ(state->problem(), QString("Não foi possível abrir a autorização no navegador.")) << c.authorize;
    EXPECT_EQ(recording.addresses.size(), c.asked) << c.authorize;
    EXPECT_FALSE(state->signingIn());
    EXPECT_EQ(state->statusLine(notion), "Login salvo") << "the row keeps its state";
  }
}

TEST_F(AuthenticationStateTest, ALoginThatDoesNotEndConnectedIsNotConfirmed) {
  Item notion = sharedNotion("disconnected", "https://auth.example.com/authorize", "inactive");
  auto state = page({notion});
  state->start();
  ASSERT_TRUE(settle(*state));
  state->login(notion);
  ASSERT_TRUE(waitFor([&] { return !state->working(); }, 15000));
  EXPECT_EQ(state->problem(), QString("O gateway não confirmou o login. Verifique a configuração do servidor."));
  EXPECT_EQ(state->statusLine(notion), "Configuração alterada · entre novamente");
}

TEST_F(AuthenticationStateTest, ANewerRefreshDropsWhatTheOlderOneBrings) {
  Item notion = sharedNotion("connected");
  world.directManifest(Agent::codex);

  ManualTaskRunner tasks;
  auto state = page({notion}, tasks);
  const QUuid first = state->revision();
  // The window's list before the first showing changes nothing but the servers.
  state->setServers({notion});
  EXPECT_EQ(state->revision(), first);
  EXPECT_EQ(tasks.queued(), 0);

  state->start();
  ASSERT_EQ(tasks.queued(), 1);
  // The same versions again (a reload of the list) start nothing.
  state->setServers({notion});
  EXPECT_EQ(tasks.queued(), 1);
  EXPECT_EQ(state->revision(), first);

  // The definition changed elsewhere: a new revision, a new run.
  Item edited = world.library.save(Kind::mcps, "notion", "", R"({"type":"http","url":"https://mcp.notion.com/v2"})",
                                   notion.version);
  state->setServers({edited});
  EXPECT_NE(state->revision(), first);
  ASSERT_EQ(tasks.queued(), 2);

  tasks.runNext();  // the replaced run's routing arrives and is dropped
  EXPECT_TRUE(state->routes().shared.empty());
  EXPECT_TRUE(state->groups().empty());
  EXPECT_TRUE(state->checking());
  EXPECT_EQ(tasks.queued(), 1);

  tasks.runAll();  // the newer run: the edited definition is no longer the recorded one
  EXPECT_FALSE(state->checking());
  EXPECT_TRUE(state->routes().shared.empty());
  EXPECT_EQ(state->statusLine(edited), "Ative e aplique o gateway em Agentes");
  ASSERT_EQ(state->groups().size(), 1u);

  // A page that goes away mid-refresh takes no late result.
  state->verify();
  ASSERT_EQ(tasks.queued(), 1);
  state.reset();
  tasks.runAll();
}

TEST_F(AuthenticationStateTest, DirectGroupsLoadOnEachOpeningAndLogIn) {
  Item notion = world.server("notion", notionUrl);
  Item linear = world.server("linear", linearUrl);
  Item figma = world.server("figma", "https://mcp.figma.com/mcp");
  world.access(false, false);
  world.directManifest(Agent::claude);
  world.directManifest(Agent::codex);
  world.writeClaude({{"notion", {notionUrl, Direct::signedOut}}, {"linear", {linearUrl, Direct::authenticated}}});
  world.writeCodex({{"notion", {notionUrl, Direct::signedOut}}, {"linear", {linearUrl, Direct::unknown}}}, {"notion"});

  auto state = page({notion, linear, figma});
  state->start();
  ASSERT_TRUE(settle(*state));
  ASSERT_EQ(state->groups().size(), 2u);
  DirectLoginsState* claude = state->groups()[0];
  DirectLoginsState* codex = state->groups()[1];
  EXPECT_EQ(claude->label(), "Conexões diretas · Claude Code");
  EXPECT_EQ(claude->servers().size(), 3u);

  // Collapsed: nothing asked.
  EXPECT_EQ(claude->statusLine(notion), "Verificando…");
  EXPECT_EQ(claude->action(notion).kind, DirectLoginsState::Action::Kind::nothing);
  claude->setExpanded(true);
  ASSERT_TRUE(waitFor([&] { return claude->states().size() == 3; }, 15000));
  EXPECT_EQ(claude->statusLine(notion), "Login necessário");
  EXPECT_EQ(claude->statusLine(linear), "Conectado");
  EXPECT_TRUE(claude->statusAuthenticated(linear));
  EXPECT_EQ(claude->statusLine(figma), "Aplique em Agentes");
  DirectLoginsState::Action enter = claude->action(notion);
  EXPECT_EQ(enter.kind, DirectLoginsState::Action::Kind::login);
  EXPECT_EQ(enter.title, "Entrar");
  EXPECT_TRUE(enter.prominent);
  EXPECT_EQ(enter.help, "Abrir o navegador para autorizar Claude Code");
  DirectLoginsState::Action renew = claude->action(linear);
  EXPECT_EQ(renew.title, "Renovar login");
  EXPECT_FALSE(renew.prominent);
  EXPECT_EQ(claude->action(figma).kind, DirectLoginsState::Action::Kind::adjust);
  EXPECT_EQ(claude->action(figma).title, "Ajustar acesso…");

  QSignalSpy working(state.get(), &AuthenticationState::workingChanged);
  claude->login(notion);
  EXPECT_TRUE(state->working());
  EXPECT_EQ(claude->action(notion).kind, DirectLoginsState::Action::Kind::progress);
  ASSERT_TRUE(waitFor([&] { return !state->working(); }, 15000));
  EXPECT_EQ(claude->message(), QString("Login concluído no Claude Code."));
  EXPECT_EQ(claude->statusLine(notion), "Conectado");
  EXPECT_EQ(working.size(), 2);

  codex->setExpanded(true);
  ASSERT_TRUE(waitFor([&] { return codex->states().size() == 3; }, 15000));
  EXPECT_EQ(codex->statusLine(linear), "OAuth não informado");
  EXPECT_EQ(codex->action(linear).title, "Entrar");
  codex->login(notion);
  ASSERT_TRUE(waitFor([&] { return !state->working(); }, 15000));
  EXPECT_EQ(codex->problem(), QString("Autorização cancelada ou recusada no Codex."));
  EXPECT_EQ(codex->statusLine(notion), "Login necessário");

  // Closing keeps the states; "Verificar logins" replaces every group with a collapsed, empty one.
  codex->setExpanded(false);
  EXPECT_EQ(codex->statusLine(notion), "Login necessário");
  state->verify();
  EXPECT_TRUE(state->groups().empty());
  ASSERT_TRUE(settle(*state));
  ASSERT_EQ(state->groups().size(), 2u);
  EXPECT_FALSE(state->groups()[0]->expanded());
  EXPECT_TRUE(state->groups()[0]->states().empty());
  EXPECT_FALSE(state->groups()[1]->problem());
}

TEST_F(AuthenticationStateTest, CodexsOwnStatesAndAFailedQuery) {
  Item notion = world.server("notion", notionUrl);
  Item linear = world.server("linear", linearUrl);
  world.access(false, false);
  world.directManifest(Agent::codex);
  world.writeCodex({{"notion", {notionUrl, Direct::authenticated}}});
  auto state = page({notion, linear});
  state->start();
  ASSERT_TRUE(settle(*state));
  DirectLoginsState* codex = state->groups().front();
  codex->setExpanded(true);
  ASSERT_TRUE(waitFor([&] { return codex->states().size() == 2; }, 15000));
  EXPECT_EQ(codex->statusLine(notion), "OAuth configurado");
  EXPECT_TRUE(codex->statusAuthenticated(notion));
  EXPECT_EQ(codex->action(notion).title, "Renovar login");
  EXPECT_EQ(codex->statusLine(linear), "Aplique em Agentes");

  // Each opening asks again; a query that fails leaves every server unverifiable, with no button.
  world.breakCodex();
  codex->setExpanded(false);
  codex->setExpanded(true);
  EXPECT_EQ(codex->statusLine(notion), "Verificando…");
  ASSERT_TRUE(waitFor([&] { return codex->states().size() == 2; }, 15000));
  EXPECT_EQ(codex->statusLine(notion), "Não foi possível verificar");
  EXPECT_EQ(codex->action(notion).kind, DirectLoginsState::Action::Kind::nothing);
}

TEST_F(AuthenticationStateTest, WithoutTheAgentsToolEveryServerIsUnavailable) {
  Item notion = world.server("notion", notionUrl);
  world.access(false, false);
  world.directManifest(Agent::codex);
  auto state = page({notion});
  state->start();
  ASSERT_TRUE(settle(*state));
  ASSERT_EQ(state->groups().size(), 1u);
  DirectLoginsState* codex = state->groups().front();
  // No codex on this machine's search path is assumed, as on the build machines.
  if (AgentAuthentication(Agent::codex, world.library).executable) GTEST_SKIP() << "a real codex is installed";
  codex->setExpanded(true);
  ASSERT_TRUE(waitFor([&] { return !codex->states().empty(); }, 15000));
  EXPECT_EQ(codex->statusLine(notion), "CLI não encontrada");
  EXPECT_EQ(codex->action(notion).kind, DirectLoginsState::Action::Kind::nothing);
}

TEST_F(AuthenticationStateTest, APageGoneDuringItsLoginHandsTheWorkingFlagBack) {
  Item notion = sharedNotion("disconnected");
  ManualTaskRunner tasks;
  auto state = page({notion}, tasks);
  state->start();
  tasks.runAll();
  ASSERT_EQ(state->statusLine(notion), "Sem login compartilhado");

  std::vector<bool> flags;
  QObject::connect(state.get(), &AuthenticationState::workingChanged, [&](bool working) { flags.push_back(working); });
  state->login(notion);
  state.reset();
  EXPECT_EQ(flags, (std::vector<bool>{true, false}));
  recording.answer = false;
  tasks.runAll();  // the login ends with nobody to tell
}

TEST_F(AuthenticationStateTest, ConfigureComesFromTheGroups) {
  Item notion = world.server("notion", notionUrl);
  world.access(false, false);
  world.directManifest(Agent::codex);
  auto state = page({notion});
  state->start();
  ASSERT_TRUE(settle(*state));
  std::vector<Agent> asked;
  QObject::connect(state.get(), &AuthenticationState::configure, [&](Agent agent) { asked.push_back(agent); });
  emit state->groups().front()->configure(Agent::codex);
  EXPECT_EQ(asked, std::vector<Agent>{Agent::codex});
}

}  // namespace

}  // namespace quillbay::app
