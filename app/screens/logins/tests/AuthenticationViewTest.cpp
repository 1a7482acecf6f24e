/*
 * Drives a real AuthenticationView against the configuration that LoginWorld holds and reads the
 * outcome back from child widgets found by object name. A test sets up the world and its settings
 * before showing the view, waits for the check to end, then works the controls through clicks,
 * menu actions or accessibility actions. The fixture records opened URLs instead of passing them
 * to a browser. Texts that last only while work is running are read before the next wait, or while
 * the world holds Claude back.
 */
#include "app/screens/logins/AuthenticationView.h"
#include "app/kit/ProgressLine.h"
#include "app/kit/Text.h"
#include "app/kit/ToneLabel.h"
#include "app/screens/logins/DirectLogins.h"
#include "app/screens/logins/DirectLoginsState.h"
#include "app/screens/logins/LoginRow.h"
#include "app/screens/logins/LoginWidgets.h"

#include "app/kit/Notice.h"
#include "app/kit/PlainButton.h"
#include "app/support/DesktopUrlOpener.h"
#include "app/support/Settings.h"
#include "app/support/ThreadTaskRunner.h"
#include "app/testsupport/AccessibleControls.h"
#include "app/testsupport/LoginWorld.h"
#include "app/testsupport/WaitFor.h"
#include "core/agents/ManagedGateway.h"

#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace quillbay::app {

using Direct = LoginWorld::Direct;

namespace {

const std::string notionUrl = "https://mcp.notion.com/mcp";

class AuthenticationViewTest : public ::testing::Test {
protected:
  // Settings outlive a single test, so a gateway stored for an agent by one test would change the
  // statuses another one expects. Each test therefore starts with no gateway setting for any
  // agent.
  void SetUp() override {
    for (Agent agent : allAgents) settings.remove(QString::fromStdString(gatewaySettingKey(agent)));
  }

  // The view receives the fixture's threads, opener and settings as its services. The caller owns
  // the view as a local of the test body, so it is destroyed before those fixture members are.
  std::unique_ptr<AuthenticationView> shown(std::vector<Item> servers) {
    auto view = std::make_unique<AuthenticationView>(world.library, std::move(servers), false,
                                                     LoginServices{threads, opener, settings});
    view->resize(860, 900);
    view->show();
    return view;
  }

  // Waits up to 15 seconds for the view's check to end. Callers assert the result, so a check that
  // hangs stops the test there instead of letting later expectations read half-filled rows.
  static bool settle(AuthenticationView& view) {
    return waitFor([&] { return !view.state().checking(); }, 15000);
  }

  // Searches the whole subtree, so nested rows are found from the page itself. The result is null
  // when no descendant has both the type and the name, which some tests use to show that a widget
  // is absent.
  template <typename T>
  static T* child(QWidget& parent, const QString& name) {
    return parent.findChild<T*>(name);
  }

  LoginWorld world;
  Settings settings;
  ThreadTaskRunner threads;
  std::vector<QString> opened;
  // Returns true to report the URL as opened, which lets a login carry on without a browser. The
  // list it appends to is declared before it and so outlives it.
  DesktopUrlOpener opener{[this](const QUrl& url) {
    opened.push_back(url.toString());
    return true;
  }};
};

TEST_F(AuthenticationViewTest, WithoutServersOnlyTheHeaderTheTextAndTheEmptyStateShow) {
  auto view = shown({});
  ASSERT_TRUE(settle(*view));
  auto* verify = child<QPushButton>(*view, "verifyButton");
  ASSERT_TRUE(verify);
  EXPECT_TRUE(verify->isVisible());
  // With no servers the button stays in place but can't be used, unlike during a running check,
  // when the next test expects it to be hidden.
  EXPECT_FALSE(verify->isEnabled());
  EXPECT_TRUE(child<QWidget>(*view, "emptyState")->isVisible());
  EXPECT_FALSE(child<QScrollArea>(*view, "loginList")->isVisible());
  EXPECT_FALSE(child<kit::Notice>(*view, "problemNotice")->isVisible());
  EXPECT_EQ(child<kit::ToneLabel>(*view, "explanation")->plainText(),
            "Entre uma vez por serviço neste computador. Os agentes indicados compartilham a conta e mantêm suas "
            "permissões individuais.");
}

TEST_F(AuthenticationViewTest, ASharedRowLogsInFromItsButton) {
  Item notion = world.server("notion", notionUrl);
  // The gateway already reports notion as connected, so the row later offers a renewal rather than
  // a first login. The URL given here is the one the opener must receive after the click.
  world.writeGateway({{"notion", "connected"}}, "https://auth.example.com/authorize");
  world.access(true, false);
  world.sharedManifest(Agent::claude, {notion});
  settings.setValue(QString::fromStdString(gatewaySettingKey(Agent::claude)),
                    QString::fromStdString(world.gateway().string()));

  auto view = shown({notion});
  auto* row = child<LoginRow>(*view, "mcps/notion");
  ASSERT_TRUE(row);
  // Nothing has waited since the view was shown, so this still sees the running check. Moving it
  // below the settle call would find the final status instead.
  EXPECT_EQ(row->statusText(), "Verificando…");
  EXPECT_EQ(child<kit::ProgressLine>(*view, "headerProgress")->text(), "Verificando…");
  EXPECT_FALSE(child<QWidget>(*view, "verifyButton")->isVisible());
  ASSERT_TRUE(settle(*view));
  EXPECT_EQ(row->statusText(), "Login salvo");
  EXPECT_TRUE(row->statusConnected());
  ASSERT_TRUE(row->button()->isVisible());
  EXPECT_EQ(row->button()->text(), "Renovar login");

  // Connected only after the first check has settled, so the list holds the changes caused by the
  // login alone: true when it starts, false when it ends.
  std::vector<bool> working;
  QObject::connect(view.get(), &AuthenticationView::workingChanged, [&](bool on) { working.push_back(on); });
  row->button()->click();
  // Read straight after the click, with no wait: the row must show progress and be disabled by the
  // time click() returns, which also keeps a second click from starting another login.
  EXPECT_TRUE(row->progressShown());
  EXPECT_EQ(child<kit::ProgressLine>(*view, "headerProgress")->text(), "Conclua o login no navegador…");
  EXPECT_FALSE(row->isEnabled());
  ASSERT_TRUE(waitFor([&] { return !view->working(); }, 15000));
  EXPECT_EQ(opened, std::vector<QString>{"https://auth.example.com/authorize"});
  EXPECT_EQ(working, (std::vector<bool>{true, false}));
  auto* message = child<kit::Notice>(*view, "messageNotice");
  EXPECT_TRUE(message->isVisible());
  EXPECT_EQ(message->text(), "Login compartilhado em notion. Reinicie os agentes já abertos.");
  EXPECT_FALSE(row->progressShown());
  EXPECT_TRUE(row->button()->isEnabled());
}

TEST_F(AuthenticationViewTest, TheAccessMenuListsEveryAgentAndTheWindowsFlagDisablesTheList) {
  Item notion = world.server("notion", notionUrl);
  auto view = shown({notion});
  ASSERT_TRUE(settle(*view));
  auto* menu = child<QToolButton>(*view, "accessMenu");
  ASSERT_TRUE(menu && menu->menu());
  EXPECT_EQ(menu->toolTip(), "Ajustar acesso por agente");
  EXPECT_EQ(menu->accessibleName(), "Ajustar acesso");
  // The actions are triggered in the opposite order to their listing. Receiving codex before
  // claude shows that each action carries its own agent and not a fixed one or its position in the
  // sequence.
  std::vector<Agent> asked;
  QObject::connect(view.get(), &AuthenticationView::configure, [&](Agent agent) { asked.push_back(agent); });
  QList<QAction*> actions = menu->menu()->actions();
  ASSERT_EQ(actions.size(), 2);
  EXPECT_EQ(actions[0]->text(), "Claude Code");
  EXPECT_EQ(actions[1]->text(), "Codex");
  actions[1]->trigger();
  actions[0]->trigger();
  EXPECT_EQ(asked, (std::vector<Agent>{Agent::codex, Agent::claude}));
  // No gateway setting is stored for this test, so the settled row asks for the gateway to be
  // activated instead of offering a login.
  EXPECT_EQ(child<LoginRow>(*view, "mcps/notion")->statusText(), "Ative e aplique o gateway em Agentes");

  // Another screen's operation: the window's working flag disables the page too.
  view->setWorking(true);
  EXPECT_FALSE(menu->isEnabled());
  EXPECT_EQ(child<kit::ProgressLine>(*view, "headerProgress")->text(), "Conclua o login no navegador…");
  view->setWorking(false);
  EXPECT_TRUE(menu->isEnabled());
}

// Claude has a direct manifest and its configuration holds notion, signed out, but not figma. The
// two rows of the same group must therefore end in different states, one asking for a login and
// the other for an access change.
TEST_F(AuthenticationViewTest, DirectGroupsOpenLoadAndCloseOnVerify) {
  Item notion = world.server("notion", notionUrl);
  Item figma = world.server("figma", "https://mcp.figma.com/mcp");
  world.access(false, false);
  world.directManifest(Agent::claude);
  world.writeClaude({{"notion", {notionUrl, Direct::signedOut}}});

  auto view = shown({notion, figma});
  ASSERT_TRUE(settle(*view));
  auto* group = child<DirectLogins>(*view, "direct-claude");
  ASSERT_TRUE(group);
  // Only Claude was given a direct manifest, so no group may appear for Codex.
  EXPECT_FALSE(child<DirectLogins>(*view, "direct-codex"));
  auto* disclosure = group->findChild<QPushButton*>("disclosure");
  ASSERT_TRUE(disclosure);
  EXPECT_EQ(disclosure->text(), "Conexões diretas · Claude Code");
  EXPECT_FALSE(group->findChild<QWidget*>("groupContent")->isVisible());

  // Claude is held before the group opens, so the row stays at its checking text long enough to be
  // read. Releasing it below lets the states arrive.
  world.holdClaude(true);
  disclosure->click();
  EXPECT_TRUE(waitFor([&] { return group->findChild<QWidget*>("groupContent")->isVisible(); }, 5000));
  auto* notionRow = group->findChild<LoginRow*>("mcps/notion");
  auto* figmaRow = group->findChild<LoginRow*>("mcps/figma");
  EXPECT_EQ(notionRow->statusText(), "Verificando…");
  world.holdClaude(false);
  // One state per server is expected, notion and figma, so a size of 2 means that the whole group
  // has loaded.
  ASSERT_TRUE(waitFor([&] { return group->state().states().size() == 2; }, 15000));
  EXPECT_EQ(notionRow->statusText(), "Login necessário");
  EXPECT_EQ(notionRow->button()->text(), "Entrar");
  EXPECT_EQ(notionRow->button()->toolTip(), "Abrir o navegador para autorizar Claude Code");
  EXPECT_EQ(figmaRow->statusText(), "Aplique em Agentes");
  EXPECT_EQ(figmaRow->button()->text(), "Ajustar acesso…");

  std::vector<Agent> asked;
  QObject::connect(view.get(), &AuthenticationView::configure, [&](Agent agent) { asked.push_back(agent); });
  // The row's button and the group's own gateway button must both lead to the configuration of the
  // group's agent, hence claude twice.
  figmaRow->button()->click();
  group->findChild<kit::PlainButton*>("configureGateway")->click();
  EXPECT_EQ(asked, (std::vector<Agent>{Agent::claude, Agent::claude}));

  child<QPushButton>(*view, "verifyButton")->click();
  ASSERT_TRUE(settle(*view));
  serveEvents(20);
  // The group is looked up again after the events have been served, not reached through the
  // earlier pointer, and must be closed although it was open before verifying.
  auto* fresh = child<DirectLogins>(*view, "direct-claude");
  ASSERT_TRUE(fresh);
  EXPECT_FALSE(fresh->state().expanded());
  EXPECT_FALSE(fresh->findChild<QWidget*>("groupContent")->isVisible());
}

// Through assistive technology: a direct group opens through its heading's toggle, and every control
// of the page, the open group's rows included, is named and usable.
TEST_F(AuthenticationViewTest, AssistiveTechnologyOpensADirectGroupAndReachesEveryControl) {
  Item notion = world.server("notion", notionUrl);
  world.access(false, false);
  world.directManifest(Agent::claude);
  world.writeClaude({{"notion", {notionUrl, Direct::signedOut}}});
  auto view = shown({notion});
  ASSERT_TRUE(settle(*view));
  auto* group = child<DirectLogins>(*view, "direct-claude");
  ASSERT_TRUE(group);
  // The disclosure button is reached through its accessible interface, and its checked state
  // stands for the group being open. The toggle action replaces the mouse click of the previous
  // test.
  QAccessibleInterface* heading = accessible::of(group->findChild<QPushButton*>("disclosure"));
  EXPECT_FALSE(heading->state().checked);
  ASSERT_TRUE(accessible::act(heading, QAccessibleActionInterface::toggleAction()));
  EXPECT_TRUE(group->state().expanded());
  ASSERT_TRUE(waitFor([&] { return group->state().states().size() == 1; }, 15000));
  // Serves pending events before the accessible state and the controls of the freshly loaded rows
  // are examined.
  serveEvents(20);
  EXPECT_TRUE(heading->state().checked);
  // Covers the page with the group open. On failure the unusable controls are printed one per
  // line.
  EXPECT_TRUE(accessible::unusableControls(view.get()).isEmpty())
      << accessible::unusableControls(view.get()).join('\n').toStdString();
}

}  // namespace

}  // namespace quillbay::app
