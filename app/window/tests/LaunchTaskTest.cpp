/*
 * Exercises the task that follows the first showing of the window and prepares the managed gateway
 * when an agent qualifies. Its checks travel in the first reload's worker, and the preparation
 * they choose is queued as a task of its own, so tests step through `tasks` to see what has
 * happened at each point. An agent qualifies when its manifest exists, its remembered tool equals
 * the shipped path and its policy has the gateway on.
 */
#include "app/window/tests/WindowFixture.h"
#include "core/tests/LiveLock.h"

#include "core/agents/AgentAccess.h"

namespace quillbay::app {

using quillbay::Agent;
using quillbay::AgentAccess;

namespace {

const std::string shippedPath = "/opt/quillbay/share/quillbay/Gateway/quillbay";

class LaunchTaskTest : public WindowFixture {
protected:
  void SetUp() override {
    WindowFixture::SetUp();
    gateway.shipped = quillbay::ManagedGateway{shippedPath, "1.2.0", "v22.1.0"};
  }

  // An agent connected (its manifest present), remembering `tool`, with the gateway as given in access.json.
  void agent(Agent agent, const std::string& tool, bool gatewayOn) {
    // The three conditions live in three places (a file, the settings, access.json), so a test can
    // undo one and leave the other two standing.
    write(library.manifestPath(agent), "{}");
    settings->setValue(QString::fromStdString(quillbay::gatewaySettingKey(agent)), QString::fromStdString(tool));
    policies[std::string(quillbay::id(agent))].gateway = gatewayOn;
    write(library.accessPath(), quillbay::Library::profilesData(policies));
  }

  // Kept between calls because access.json is written whole: arranging codex after claude must not
  // lose claude's entry.
  std::map<std::string, AgentAccess> policies;
};

TEST_F(LaunchTaskTest, WithoutAShippedToolNothingIsPrepared) {
  gateway.shipped.reset();
  agent(Agent::claude, shippedPath, true);
  shown();
  EXPECT_EQ(gateway.prepared, 0);
}

TEST_F(LaunchTaskTest, WhenBothAgentsQualifyTheRuntimeIsPreparedOnceOffTheMainThread) {
  agent(Agent::claude, shippedPath, true);
  agent(Agent::codex, shippedPath, true);
  LibraryViewState& window = make();
  window.shown();
  EXPECT_EQ(gateway.prepared, 0);  // only in the task
  tasks.runAll();
  EXPECT_EQ(gateway.prepared, 1);
  EXPECT_FALSE(window.problem().has_value());
  window.shown();  // shown again: the launch task does not run twice
  tasks.runAll();
  EXPECT_EQ(gateway.prepared, 1);
}

TEST_F(LaunchTaskTest, ItsChecksRunInTheFirstReloadsWorkerWithNothingBesideThemTakingTheLock) {
  agent(Agent::claude, shippedPath, false);
  LibraryViewState& window = make();
  window.shown();
  EXPECT_EQ(tasks.queued(), 1);  // the first reload, carrying the checks
  // Asked for meanwhile and dropped: a listing beside the checks would hold the lock they read under.
  window.refresh();
  window.activated();
  EXPECT_EQ(tasks.queued(), 1);
  // The policy is read by the worker, not when the window was shown.
  agent(Agent::claude, shippedPath, true);
  ASSERT_TRUE(tasks.runNext());
  // One step did two things: it ended the listing and queued the preparation, which explains the
  // single task counted below.
  EXPECT_TRUE(window.itemList().initialized());
  EXPECT_EQ(gateway.prepared, 0);  // only in its own task
  EXPECT_EQ(tasks.queued(), 1);
  tasks.runAll();
  EXPECT_EQ(gateway.prepared, 1);
  EXPECT_FALSE(window.problem().has_value());
}

TEST_F(LaunchTaskTest, AFirstListingThatFailsStillGetsThePreparationItsChecksChose) {
  agent(Agent::claude, shippedPath, true);
  // A lone brace is not valid JSON, so the listing fails on this file, after the checks that ran
  // ahead of it have already chosen claude.
  write(library.root() / "mcps" / "ruim.json", "{");
  LibraryViewState& window = shown();
  EXPECT_EQ(gateway.prepared, 1);
  ASSERT_TRUE(window.problem().has_value());
  EXPECT_TRUE(window.problem()->contains("ruim.json")) << window.problem()->toStdString();
  EXPECT_TRUE(window.itemList().initialized());
}

TEST_F(LaunchTaskTest, AFailedPreparationShowsItsMessageAndTheNextAgentIsNotTried) {
  agent(Agent::claude, shippedPath, true);
  agent(Agent::codex, shippedPath, true);
  gateway.failure = "Não foi possível preparar o gateway.";
  LibraryViewState& window = shown();
  EXPECT_EQ(gateway.prepared, 1);
  EXPECT_EQ(window.problem(), "Não foi possível preparar o gateway.");
}

TEST_F(LaunchTaskTest, AnAgentWithAnExternalToolIsPassedOverForTheOneWithTheShippedTool) {
  agent(Agent::claude, "/home/ana/.local/bin/quillbay", true);
  agent(Agent::codex, shippedPath, true);
  shown();
  EXPECT_EQ(gateway.prepared, 1);
}

TEST_F(LaunchTaskTest, AgentsThatDoNotQualifyAreSkippedSilently) {
  // Lives outside the loop so that a lock taken inside an arrange lambda is still held when the
  // reload runs.
  std::optional<quillbay::testing::LiveLock> held;
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"policy no longer in gateway mode", [&] { agent(Agent::codex, shippedPath, false); }},
      {"not connected",
       [&] {
         agent(Agent::codex, shippedPath, true);
         std::filesystem::remove(library.manifestPath(Agent::codex));
       }},
      {"nothing remembered",
       [&] {
         agent(Agent::codex, shippedPath, true);
         settings->remove(QString::fromStdString(quillbay::gatewaySettingKey(Agent::codex)));
       }},
      {"a path that differs by one character", [&] { agent(Agent::codex, shippedPath + "/", true); }},
      {"an unreadable policy",
       [&] {
         agent(Agent::codex, shippedPath, true);
         write(library.accessPath(), "{not json");
       }},
      {"a busy library",
       [&] {
         agent(Agent::codex, shippedPath, true);
         held.emplace(home, "99999");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The window state and the lock go before the folder they work on is deleted. The settings are
    // not cleared, but every case calls agent(), which writes the remembered tool again.
    state.reset();
    held.reset();
    std::filesystem::remove_all(home);
    policies.clear();
    gateway.prepared = 0;
    c.arrange();
    make().shown();
    tasks.runAll();
    EXPECT_EQ(gateway.prepared, 0);
    // The reload may fail on the busy lock; the launch task itself says nothing.
    if (std::string(c.name) != "a busy library") {
      EXPECT_FALSE(state->problem().has_value());
    }
  }
}

}  // namespace

}  // namespace quillbay::app
