/*
 * Checks the usage page's state object with no window: choosing a period, agent or server, running
 * an analysis, cancelling it and reading the figures. The fixture gives each state a hand-stepped
 * task runner and a fake scan, so analyze() only queues a job and the test decides when runNext()
 * carries it out. Between those two calls a test can look at the analysing phase, cancel, or
 * destroy the state. The fake scan and the tests share the fixture's fields: the scan records its
 * arguments in calls and answers with next, or throws when throwing is set.
 */
#include "app/screens/usage/UsageState.h"
#include "app/screens/usage/tests/UsageTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace quillbay::app {

using namespace usage_testing;
using Phase = UsageState::Phase;

namespace {

// What each scan was asked for, and whether it had been cancelled when it ended.
struct ScanCall {
  int days;
  std::optional<Agent> agent;
  bool cancelled = false;
};

struct UsageStateTest : ::testing::Test {
  ManualTaskRunner tasks;
  std::vector<ScanCall> calls;
  UsageReport next = handMadeReport();
  bool throwing = false;
  // Declared after tasks, calls, next and throwing because make() hands out references to them.
  // Members are destroyed in reverse order, so the state goes while they still exist.
  std::unique_ptr<UsageState> state = make();
  int changes = 0;

  std::unique_ptr<UsageState> make() {
    auto made = std::make_unique<UsageState>(
        Library(std::filesystem::path("/nonexistent/home"), "/nonexistent"), libraryItems(), tasks,
        [this](const Library&, int days, std::optional<Agent> agent, std::stop_token stop) {
          // The token is read when the queued job runs, not when it is queued, so a cancellation
          // made in between shows up here. Recording comes before the throw so that a failing scan
          // is still counted.
          calls.push_back({days, agent, stop.stop_requested()});
          if (throwing) throw std::runtime_error("disk gone");
          return next;
        });
    QObject::connect(made.get(), &UsageState::changed, [this] { ++changes; });
    return made;
  }

  // A failed ASSERT_TRUE leaves only this helper; the calling test carries on.
  void receiveReport() {
    state->analyze();
    ASSERT_TRUE(tasks.runNext());
  }
};

TEST_F(UsageStateTest, StartsOnTheIntroductionWithSevenDaysAndBothAgents) {
  EXPECT_EQ(state->days(), 7);
  EXPECT_EQ(state->agent(), std::nullopt);
  EXPECT_EQ(state->server(), "");
  EXPECT_FALSE(state->report());
  EXPECT_EQ(state->phase(), Phase::introduction);
  EXPECT_EQ(state->actionText(), "Analisar uso");
  EXPECT_EQ(state->actionSymbol(), "play.fill");
  EXPECT_FALSE(state->figures());
}

TEST_F(UsageStateTest, AnalysisAsksForThePeriodAndAgentChosenAndRunsOnlyOnceAtATime) {
  state->setDays(30);
  state->setAgent(Agent::codex);
  state->analyze();
  EXPECT_EQ(state->phase(), Phase::analysing);
  EXPECT_TRUE(state->scanning());
  state->analyze();  // the button is disabled meanwhile; a second call starts nothing
  EXPECT_EQ(tasks.queued(), 1);

  ASSERT_TRUE(tasks.runNext());
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].days, 30);
  EXPECT_EQ(calls[0].agent, Agent::codex);
  EXPECT_EQ(state->phase(), Phase::report);
  EXPECT_FALSE(state->scanning());
  EXPECT_EQ(state->report()->files, 5);
  EXPECT_EQ(state->actionText(), "Atualizar");
  EXPECT_EQ(state->actionSymbol(), "arrow.clockwise");
  EXPECT_EQ(state->reportSerial(), 1u);
}

TEST_F(UsageStateTest, ANewReportAlwaysArrivesUnfilteredAndTheOldOneStaysUntilThen) {
  receiveReport();
  state->setServer("github");
  // Three of the six events belong to github: create_issue twice and list_prs once.
  EXPECT_EQ(state->figures()->shown.size(), 3u);

  next.files = 9;
  state->analyze();  // "Atualizar"
  EXPECT_EQ(state->phase(), Phase::analysing);
  EXPECT_EQ(state->report()->files, 5);  // hidden by the progress text, not dropped
  EXPECT_EQ(state->server(), "github");
  ASSERT_TRUE(tasks.runNext());
  EXPECT_EQ(state->report()->files, 9);
  EXPECT_EQ(state->server(), "");
  EXPECT_EQ(state->reportSerial(), 2u);
}

TEST_F(UsageStateTest, ChangingThePeriodOrTheAgentDiscardsTheReportAndTheFilter) {
  struct Case {
    const char* change;
    std::function<void(UsageState&)> apply;
    bool discards;
  };
  // Each case starts from seven days and both agents, so setting either of those again is no
  // change and must keep the report.
  const std::vector<Case> cases{
      {"thirty days", [](UsageState& s) { s.setDays(30); }, true},
      {"the same seven days", [](UsageState& s) { s.setDays(7); }, false},
      {"Claude Code", [](UsageState& s) { s.setAgent(Agent::claude); }, true},
      {"both agents again", [](UsageState& s) { s.setAgent(std::nullopt); }, false},
      {"another server", [](UsageState& s) { s.setServer("linear"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    state = make();
    receiveReport();
    state->setServer("github");
    c.apply(*state);
    EXPECT_EQ(!state->report(), c.discards);
    if (c.discards) {
      EXPECT_EQ(state->server(), "");
      EXPECT_EQ(state->phase(), Phase::introduction);
      EXPECT_EQ(state->actionText(), "Analisar uso");
    }
  }
}

TEST_F(UsageStateTest, LeavingThePageCancelsTheScanAndDropsItsLateReport) {
  receiveReport();
  const quint64 before = state->reportSerial();
  next.files = 42;
  state->analyze();
  state->disappear();
  EXPECT_FALSE(state->scanning());
  EXPECT_EQ(state->phase(), Phase::report);  // the report held before the cancelled analysis

  // Cancelling leaves the job in the queue. It still runs, with its stop already requested, and
  // its 42 files must not replace the 5.
  ASSERT_TRUE(tasks.runNext());  // the cancelled scan winds down and delivers late
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_TRUE(calls[1].cancelled);
  EXPECT_EQ(state->report()->files, 5);
  EXPECT_EQ(state->reportSerial(), before);

  // A fresh analysis after that is not confused with the dropped one.
  state->analyze();
  ASSERT_TRUE(tasks.runNext());
  EXPECT_FALSE(calls[2].cancelled);
  EXPECT_EQ(state->report()->files, 42);
}

TEST_F(UsageStateTest, ALateReportForAPageAlreadyGoneIsDroppedAndAScanThatThrowsEndsTheAnalysis) {
  state->analyze();
  state.reset();
  // The state is gone, but the scan writes to the fixture's calls, which is still alive.
  ASSERT_TRUE(tasks.runNext());
  EXPECT_TRUE(calls.back().cancelled);

  state = make();
  throwing = true;
  state->analyze();
  ASSERT_TRUE(tasks.runNext());
  EXPECT_EQ(state->phase(), Phase::introduction);
  EXPECT_FALSE(state->scanning());
}

TEST_F(UsageStateTest, FiguresFollowTheServerFilter) {
  receiveReport();
  // A copy, so the unfiltered figures can still be compared once the filter has changed.
  const UsageFigures all = *state->figures();
  EXPECT_EQ(all.shown.size(), 6u);
  EXPECT_EQ(all.servers, (std::vector<std::string>{"github", "linear"}));
  EXPECT_EQ(all.unused.size(), 2u);
  state->setServer("linear");
  const UsageFigures* linear = state->figures();
  EXPECT_EQ(linear->shown.size(), 1u);
  // The filter narrows the events shown but not the servers on offer.
  EXPECT_EQ(linear->servers, all.servers);
  EXPECT_EQ(linear->metrics[0].title, "Ferramentas");
  state->setServer("");
  EXPECT_EQ(state->figures()->shown.size(), 6u);
  state->setDays(30);
  EXPECT_EQ(state->figures(), nullptr);
}

}  // namespace

}  // namespace quillbay::app
