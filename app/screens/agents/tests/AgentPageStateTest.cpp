/*
 * Drives the page state without widgets, from opening an agent through review to the applied
 * files, and checks the temporary path rules beside it. Work is queued on a manual runner, so a
 * test can look at the state while it is busy, then run the tasks and look again. The helpers
 * chain the same steps a user takes: configure, preview, apply. Results are checked on the state
 * and, where it matters, in the library, the settings or the files of the test's user home.
 */
#include "app/screens/agents/AgentReview.h"
#include "app/screens/agents/Placement.h"
#include "app/screens/agents/tests/AgentFixture.h"
#include "core/tests/LiveLock.h"

#include <QSignalSpy>

namespace quillbay::app {

namespace {

using Screen = AgentPageState::Screen;

class AgentPageStateTest : public AgentFixture {
protected:
  // Opens the editor and waits for it. The busy check sits before settle() because the load must
  // only be queued by the call. A fatal assertion in these helpers ends the helper, not the test
  // that called it.
  void configure(AgentPageState& state, Agent agent, bool activity = false) {
    state.configure(agent, activity);
    EXPECT_TRUE(state.busy());
    ASSERT_TRUE(settle(state));
    ASSERT_EQ(state.screen(), Screen::editor) << state.problem().value_or("").toStdString();
  }
  void preview(AgentPageState& state, Agent agent, bool disconnect = false) {
    state.preview(agent, disconnect);
    ASSERT_TRUE(settle(state));
  }
  void applyReview(AgentPageState& state) {
    // Applying makes sense only from a review, so a plan that failed is reported here with the
    // state's own problem text.
    ASSERT_EQ(state.screen(), Screen::review) << state.problem().value_or("").toStdString();
    state.applyReview();
    ASSERT_TRUE(settle(state));
  }
  // Connects the agent through the page, in the mode the draft asks for.
  void connect(AgentPageState& state, Agent agent, bool gateway) {
    // Goes through all the steps, starting with an editor and ending back on the list. The
    // settings are copied, changed and set back as a whole, since the draft is changed through the
    // state.
    configure(state, agent);
    AgentAccess settings = state.editing()->settings;
    settings.gateway = gateway;
    state.setSettings(settings);
    // The outside tool is chosen, so no preparation comes before the plan.
    if (gateway) state.setGatewayCLI(QString::fromStdString(tool.string()));
    preview(state, agent);
    applyReview(state);
    ASSERT_EQ(state.screen(), Screen::list) << state.problem().value_or("").toStdString();
  }
  // An invalid value means that nothing is stored; SetUp() removes both agents' keys before each
  // test.
  QVariant remembered(Agent agent) { return settings.value(QString::fromStdString(gatewaySettingKey(agent))); }
};

TEST_F(AgentPageStateTest, ANeverConfiguredAgentOpensWithTheGatewaySuggestedAndNoChange) {
  skill("zeta");
  server("zeta", R"({"type":"http","url":"https://mcp.linear.app/mcp"})");
  skill("alpha");
  AgentPageState state(library, services(), setup());
  // Watches from before the editor opens, so a change signalled by the load itself would be
  // counted.
  QSignalSpy changes(&state, &AgentPageState::hasChangesChanged);
  configure(state, Agent::claude, true);

  // The draft suggests the gateway although the stored access has none, yet this difference alone
  // does not count as a modification.
  EXPECT_TRUE(state.editing()->settings.gateway);
  EXPECT_FALSE(state.editing()->original().gateway);
  EXPECT_FALSE(state.modified());
  EXPECT_EQ(changes.count(), 0);
  EXPECT_TRUE(state.activity());
  EXPECT_EQ(state.gatewayCLI(), QString::fromStdString(shippedTool.string()));  // nothing remembered yet
  // Three, not two: the skill and the server named "zeta" are separate items.
  ASSERT_EQ(state.items().size(), 3u);
  EXPECT_EQ(state.items()[0].name, "alpha");
  // One name for a skill and a server: the store's order, the newest (the server) first.
  EXPECT_EQ(state.items()[1].kind, Kind::mcps);
  EXPECT_EQ(state.items()[2].kind, Kind::skills);

  state.setGatewayCLI("/usr/local/bin/quillbay");
  EXPECT_TRUE(state.hasChanges());
  state.setGatewayCLI(QString::fromStdString(shippedTool.string()));
  EXPECT_FALSE(state.hasChanges());
  // One signal when the path departs from the offered tool and one when it returns; opening the
  // editor added none.
  EXPECT_EQ(changes.count(), 2);
}

TEST_F(AgentPageStateTest, TheGatewayToolIsLookedForOffTheMainThread) {
  // A runner of its own lets the test step between a task's work and the delivery of its result,
  // which the callback given to runNext() does.
  ManualTaskRunner manual;
  AgentSetup withFolders = setup();
  withFolders.gatewayFolders = {tool.parent_path()};
  // With no shipped tool, the one in the extra folder is what can be found.
  gateway.shipped.reset();
  AgentPageState state(library, AgentServices{settings, manual, gateway, picker}, withFolders);
  state.configure(Agent::claude, false);
  EXPECT_EQ(manual.queued(), 1);
  // Gone by the time the result lands: what the worker found is what the editor gets.
  ASSERT_TRUE(manual.runNext([&] { fs::remove(tool); }));
  EXPECT_EQ(state.gatewayCLI(), QString::fromStdString(tool.string()));
  EXPECT_FALSE(state.shipped());
  // Back to the list, so the second load starts afresh.
  state.discardAndLeave();

  gateway.shipped = quillbay::ManagedGateway{shippedTool.string(), "1.4.0", "v22.11.0"};
  state.configure(Agent::claude, false);
  // The shipped tool disappears after the work has read it. The editor must still get what was
  // read, not ask again on delivery.
  ASSERT_TRUE(manual.runNext([&] { gateway.shipped.reset(); }));
  ASSERT_TRUE(state.shipped());
  EXPECT_EQ(state.shipped()->path, shippedTool.string());
  EXPECT_EQ(state.gatewayCLI(), QString::fromStdString(shippedTool.string()));
}

TEST_F(AgentPageStateTest, LeavingTheEditorAsksOnlyWhenSomethingChanged) {
  AgentPageState state(library, services(), setup());
  configure(state, Agent::codex);
  // Nothing was edited, so the editor closes without a question.
  state.leaveEditor();
  EXPECT_EQ(state.screen(), Screen::list);

  configure(state, Agent::codex);
  AgentAccess edited = state.editing()->settings;
  // One changed field is enough to make leaving ask first.
  edited.cacheSeconds = 60;
  state.setSettings(edited);
  state.leaveEditor();
  EXPECT_TRUE(state.discard());
  EXPECT_EQ(state.screen(), Screen::editor);
  state.keepEditing();
  EXPECT_FALSE(state.discard());
  // Keeping on editing withdraws the question and leaves the 60 seconds in the draft.
  EXPECT_EQ(state.editing()->settings.cacheSeconds, 60);
  state.leaveEditor();
  state.discardAndLeave();
  EXPECT_EQ(state.screen(), Screen::list);
  EXPECT_FALSE(state.hasChanges());
}

TEST_F(AgentPageStateTest, ARequestedAgentIsConsumedAtOnceWhenShown) {
  AgentPageState state(library, services(), setup());
  // Setting the request starts nothing by itself here; shown() takes it, clears it and begins the
  // load.
  state.setRequestedAgent(Agent::codex);
  state.shown();
  EXPECT_FALSE(state.requestedAgent());
  EXPECT_TRUE(state.busy());
  ASSERT_TRUE(settle(state));
  EXPECT_EQ(state.editing()->agent(), Agent::codex);
  EXPECT_FALSE(state.activity());
}

TEST_F(AgentPageStateTest, AnAppliedPlanShowsItsOutcomeInTheListBeforeTheReadThatConfirmsIt) {
  using Connections = AgentPageState::Connections;
  ManualTaskRunner manual;
  AgentPageState state(library, AgentServices{settings, manual, gateway, picker}, setup());
  EXPECT_FALSE(state.connections());
  state.shown();
  EXPECT_FALSE(state.connections());  // read by the worker only
  manual.runAll();
  // The pair follows the order of the agents: Claude first, Codex second. Both start out
  // unconnected.
  ASSERT_EQ(state.connections(), (Connections{false, false}));
  // The order of the rounds matters: the second disconnects what the first connected.
  for (bool disconnect : {false, true}) {
    SCOPED_TRACE(disconnect ? "disconnect" : "connect");
    if (!disconnect) {
      state.configure(Agent::codex, false);
      manual.runAll();
      AgentAccess direct = state.editing()->settings;
      // A direct connection needs no gateway tool, so this round does not depend on one.
      direct.gateway = false;
      state.setSettings(direct);
    }
    state.preview(Agent::codex, disconnect);
    manual.runAll();
    ASSERT_EQ(state.screen(), Screen::review) << state.problem().value_or("").toStdString();
    state.applyReview();
    ASSERT_TRUE(manual.runNext());  // the apply alone
    EXPECT_EQ(state.screen(), Screen::list);
    // Only the apply has run, yet the list already shows Codex as true after the connect and false
    // after the disconnect.
    EXPECT_EQ(state.connections(), (Connections{false, !disconnect}));
    EXPECT_EQ(manual.queued(), 1);  // the read that confirms it
    manual.runAll();
    // The library is asked directly, to prove that the early answer was also the true one.
    EXPECT_EQ(library.connected(Agent::codex), !disconnect);
    EXPECT_EQ(state.connections(), (Connections{false, !disconnect}));
  }
}

TEST_F(AgentPageStateTest, ALoadFailureKeepsTheListAndShowsTheCoreSentence) {
  // Held to the end of the test, so the load finds the library busy.
  quillbay::testing::LiveLock held(home(), "1\n");
  AgentPageState state(library, services(), setup());
  state.configure(Agent::claude, false);
  ASSERT_TRUE(settle(state));
  EXPECT_EQ(state.screen(), Screen::list);
  EXPECT_EQ(state.problem(), QString("Biblioteca ocupada. Aguarde a outra operação e tente de novo."));
}

TEST_F(AgentPageStateTest, TheShippedToolIsPreparedBeforePlanningAndAFailureStopsThere) {
  AgentPageState state(library, services(), setup());
  configure(state, Agent::claude);  // gateway suggested, shipped tool chosen
  // Written after the editor opened, since the exit status is read only when the tool is prepared:
  // 74 here gives the sentence about Node.js, 70 below the one about the changed CLI.
  preparation(74);
  state.preview(Agent::claude, false);
  EXPECT_TRUE(state.preparing());
  EXPECT_EQ(state.progressLabel(), "Preparando a CLI e o Node.js…");
  ASSERT_TRUE(settle(state));
  EXPECT_FALSE(state.preparing());
  EXPECT_EQ(state.problem(),
            QString("O Node.js não corresponde à versão verificada pelo app. A instalação foi interrompida."));
  // A failed preparation leaves the user in the editor, with no plan made.
  EXPECT_EQ(state.screen(), Screen::editor);
  EXPECT_FALSE(state.review());

  preparation(70);
  preview(state, Agent::claude);
  EXPECT_EQ(state.problem(), QString("A CLI do app foi alterada. Reinstale o Quillbay."));

  // An outside tool is never prepared.
  int prepared = gateway.prepared;
  state.setGatewayCLI(QString::fromStdString(tool.string()));
  state.preview(Agent::claude, false);
  EXPECT_FALSE(state.preparing());
  EXPECT_EQ(state.progressLabel(), "Atualizando integração…");
  ASSERT_TRUE(settle(state));
  EXPECT_EQ(state.screen(), Screen::review) << state.problem().value_or("").toStdString();
  // The count taken before the switch is unchanged, though the plan succeeded.
  EXPECT_EQ(gateway.prepared, prepared);
}

TEST_F(AgentPageStateTest, AGatewayApplyRemembersTheToolAndADirectOneDoesNot) {
  AgentPageState state(library, services(), setup());
  connect(state, Agent::codex, false);
  // A direct connection has no tool to remember.
  EXPECT_FALSE(remembered(Agent::codex).isValid());
  EXPECT_EQ(state.message(), QString("Integração atualizada. Reinicie Codex."));

  connect(state, Agent::claude, true);
  EXPECT_EQ(remembered(Agent::claude).toString(), QString::fromStdString(tool.string()));
  EXPECT_EQ(state.message(), QString("Integração atualizada. Reinicie Claude Code."));
  // The setting is kept per agent: connecting Claude through the gateway leaves Codex without one.
  EXPECT_FALSE(remembered(Agent::codex).isValid());

  // Reopened, the remembered tool is the one offered; a disconnect leaves the setting alone.
  configure(state, Agent::claude);
  EXPECT_EQ(state.gatewayCLI(), QString::fromStdString(tool.string()));
  // Nothing was edited, so this returns to the list without a question, and the disconnect starts
  // from there as it does for a user.
  state.leaveEditor();
  preview(state, Agent::claude, true);
  applyReview(state);
  EXPECT_FALSE(library.connected(Agent::claude));
  EXPECT_EQ(remembered(Agent::claude).toString(), QString::fromStdString(tool.string()));
  EXPECT_EQ(state.message(), QString("Integração atualizada. Reinicie Claude Code."));
}

TEST_F(AgentPageStateTest, AnUnchangedConnectionPlansNoChange) {
  AgentPageState state(library, services(), setup());
  connect(state, Agent::claude, false);
  configure(state, Agent::claude);
  EXPECT_FALSE(state.editing()->settings.gateway);  // stored now: no suggestion
  // Planned straight from the stored settings, so the files already hold what the plan would
  // write.
  preview(state, Agent::claude);
  ASSERT_EQ(state.screen(), Screen::review);
  AgentReview review = AgentReview::of(*state.review());
  EXPECT_EQ(review.paths, "Nenhuma alteração.");
  EXPECT_FALSE(review.canConfirm);
}

TEST_F(AgentPageStateTest, ATemporaryMountRefusesToConnectButNotToDisconnect) {
  {
    // Connects from a permanent path first. The inner state is gone after the block, but the
    // library keeps the connection for the next one.
    AgentPageState state(library, services(), setup());
    connect(state, Agent::codex, false);
  }
  // Starts with "/tmp/", so it is refused by its path although the AppImage flag is false.
  AgentPageState state(library, services(), setup("/tmp/.mount_Quillbay/usr/bin/Quillbay"));
  configure(state, Agent::codex);
  preparation(74);  // would fail if it ran: the refusal comes first
  preview(state, Agent::codex);
  EXPECT_EQ(state.problem(), temporaryMountRefusal);
  EXPECT_EQ(state.screen(), Screen::editor);
  state.leaveEditor();
  // Same temporary path, but a disconnect leaves no agent pointing at it, so it may go on to the
  // review.
  preview(state, Agent::codex, true);
  EXPECT_EQ(state.screen(), Screen::review) << state.problem().value_or("").toStdString();
  EXPECT_TRUE(state.review()->disconnect);
}

// The AppImage flag refuses even a permanent path. The last two rows guard the match itself: a
// name that merely begins like "/tmp", and a "tmp" folder deeper in the path, are both accepted.
TEST(Placement, TemporaryMounts) {
  struct Case {
    const char* path;
    bool appImage;
    bool refused;
  } cases[] = {
      {"/usr/bin/Quillbay", false, false},      {"/usr/bin/Quillbay", true, true},
      {"/tmp/.mount_x/Quillbay", false, true},  {"/var/tmp/Quillbay", false, true},
      {"/dev/shm/q/Quillbay", false, true},     {"/tmpfiles/Quillbay", false, false},
      {"/home/ana/tmp/Quillbay", false, false},
  };
  for (const Case& c : cases) EXPECT_EQ(runsFromTemporaryMount(c.path, c.appImage), c.refused) << c.path;
}

TEST(Placement, TheAppImageCheckReadsTheLibrarysHost) {
  // An empty value still counts as set: what matters is that the variable exists.
  const std::pair<Environment, bool> cases[] = {
      {{}, false}, {{{"APPIMAGE", "/home/ana/Quillbay.AppImage"}}, true}, {{{"APPIMAGE", ""}}, true}};
  for (const auto& [environment, appImage] : cases) {
    // The environment is handed to the library's host, so the outcome does not depend on how the
    // tests themselves were started.
    const Library library("/nonexistent/home", "/nonexistent", Host::with(environment));
    EXPECT_EQ(AgentSetup::standard(library).appImage, appImage);
  }
}

TEST_F(AgentPageStateTest, AFailedApplyKeepsTheReviewAndTheFiles) {
  AgentPageState state(library, services(), setup());
  configure(state, Agent::claude);
  AgentAccess direct = state.editing()->settings;
  direct.gateway = false;
  state.setSettings(direct);
  preview(state, Agent::claude);
  ASSERT_EQ(state.screen(), Screen::review);
  // Changes a file the plan covers after the plan was made, so the apply must refuse it as out of
  // date.
  write(user() / ".claude.json", "{\"changed\": true}\n");
  // Taken after that edit, so the comparison below shows what the apply did and nothing else.
  auto before = userFiles();
  state.applyReview();
  ASSERT_TRUE(settle(state));
  EXPECT_EQ(state.problem(), QString("Os arquivos mudaram. Revise a conexão novamente."));
  EXPECT_EQ(state.screen(), Screen::review);
  EXPECT_EQ(userFiles(), before);
  // Closing the review clears the problem and returns to the same draft, so the user can plan
  // again without redoing the choices.
  state.closeReview();
  EXPECT_EQ(state.screen(), Screen::editor);
  EXPECT_FALSE(state.problem());
  EXPECT_EQ(state.editing()->settings, direct);
}

}  // namespace

}  // namespace quillbay::app
