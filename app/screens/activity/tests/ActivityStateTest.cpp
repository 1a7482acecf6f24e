#include "app/screens/activity/ActivityState.h"
#include "app/screens/activity/CallFormat.h"
#include "app/testsupport/ScreenTesting.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <limits>

namespace quillbay::app {

namespace fs = std::filesystem;

namespace {

struct Call {
  std::string tool;
  double durationMs;
  bool ok = true;
  bool cached = false;
};

class ActivityStateTest : public ::testing::Test {
protected:
  fs::path home() const { return fs::path(folder.path().toStdString()) / "home"; }
  // The host's clock stands still, long before today: a state that read the machine's clock instead would find
  // the calls too old to show.
  Library library() const {
    return Library(home(), fs::path(folder.path().toStdString()) / "user", Host::with(currentEnvironment(), now));
  }

  // Claude's calls, a minute ago and a second apart, in the day file the gateway would write.
  void log(const std::vector<Call>& calls) {
    fs::create_directories(home() / "activity");
    for (std::size_t i = 0; i < calls.size(); ++i) {
      auto at = now - std::chrono::seconds(60 + i);
      std::ofstream out(home() / "activity" / callLogFileName(at), std::ios::app);
      out << R"({"at":)" << at.time_since_epoch().count() << R"(,"agent":"claude","server":"docs","tool":")"
          << calls[i].tool << R"(","durationMs":)" << calls[i].durationMs << R"(,"ok":)"
          << (calls[i].ok ? "true" : "false") << R"(,"cached":)" << (calls[i].cached ? "true" : "false") << "}\n";
    }
  }

  void load(ActivityState& state, bool refresh = false) {
    refresh ? state.refresh() : state.start();
    ASSERT_TRUE(state.busy());
    ASSERT_EQ(tasks.queued(), 1);
    tasks.runAll();
    ASSERT_FALSE(state.busy());
  }

  const std::chrono::sys_time<std::chrono::milliseconds> now{std::chrono::seconds(1'767'268'800)};
  QTemporaryDir folder;
  ManualTaskRunner tasks;
};

TEST_F(ActivityStateTest, WithoutALogTheEmptyStateNamesTheAgent) {
  for (auto [agent, name] : {std::pair{Agent::claude, "Claude Code"}, {Agent::codex, "Codex"}}) {
    ActivityState state(library(), agent, tasks);
    EXPECT_EQ(state.body(), ActivityState::Body::loading);  // busy from the start, nothing held yet
    load(state);
    EXPECT_EQ(state.body(), ActivityState::Body::empty);
    EXPECT_EQ(state.average(), 0);
    EXPECT_EQ(state.emptyDescription(),
              QString("Apenas chamadas pelo gateway aparecem aqui. Em Acesso, confira se o gateway está ativo e "
                      "reinicie %1 após aplicar alterações.")
                  .arg(name));
  }
}

TEST_F(ActivityStateTest, FiguresCountCachedAndFailedCallsAndAverageTheDurations) {
  log({{"search", 10, true, true}, {"read", 20, false, true}, {"write", 31, false}});
  ActivityState state(library(), Agent::claude, tasks);
  load(state);
  ASSERT_EQ(state.body(), ActivityState::Body::calls);
  EXPECT_EQ(state.count(), 3);
  EXPECT_EQ(state.cached(), 2);
  EXPECT_EQ(state.failed(), 2);
  EXPECT_NEAR(state.average(), 61.0 / 3, 1e-9);
  EXPECT_EQ(durationText(state.average(), icu::Locale("pt", "BR")), "20 ms");
  EXPECT_EQ(state.calls().front().tool, "search");  // newest first
  ASSERT_EQ(state.times().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(state.times()[i], callTimeText(state.calls()[i].at)) << i;
}

TEST_F(ActivityStateTest, AFailedReloadHidesTheOldListUntilTheNextSuccess) {
  log({{"search", 5}});
  ActivityState state(library(), Agent::claude, tasks);
  load(state);
  ASSERT_EQ(state.body(), ActivityState::Body::calls);

  fs::rename(home() / "activity", home() / "kept");
  std::ofstream(home() / "activity") << "not a folder";
  load(state, true);
  EXPECT_EQ(state.revision(), 1);
  EXPECT_EQ(state.body(), ActivityState::Body::problem);
  EXPECT_EQ(state.problem(), QString("Pasta de atividade inválida."));
  EXPECT_EQ(state.count(), 1);  // still held, not shown
  EXPECT_EQ(state.times().size(), 1u);

  fs::remove(home() / "activity");
  fs::rename(home() / "kept", home() / "activity");
  log({{"read", 7}});
  load(state, true);
  EXPECT_EQ(state.body(), ActivityState::Body::calls);
  EXPECT_FALSE(state.problem());
  EXPECT_EQ(state.count(), 2);
  EXPECT_EQ(state.times().size(), 2u);
}

TEST_F(ActivityStateTest, DroppedWhenTheViewIsGone) {
  log({{"search", 5}});
  ManualTaskRunner manual;
  auto* gone = new ActivityState(library(), Agent::claude, manual);
  ActivityState kept(library(), Agent::claude, manual);
  gone->start();
  kept.start();
  ASSERT_EQ(manual.queued(), 2);
  delete gone;
  // The deleted state's read still runs and its result is dropped (delivered, it would land in freed
  // memory, which the sanitizer build reports); the same read reaches the state still there.
  manual.runAll();
  EXPECT_EQ(manual.started, 2);
  EXPECT_EQ(manual.queued(), 0);
  EXPECT_FALSE(kept.busy());
  EXPECT_EQ(kept.count(), 1);
}

TEST(CallFormat, DurationsRoundHalfToEvenWithTheLocaleGrouping) {
  icu::Locale brazil("pt", "BR");
  // Both ties go to the even neighbour: 2.5 down to 2, 3.5 up to 4. Rounding half up would give 3
  // for the first.
  EXPECT_EQ(durationText(2.5, brazil), "2 ms");
  EXPECT_EQ(durationText(3.5, brazil), "4 ms");
  EXPECT_EQ(durationText(20.3333, brazil), "20 ms");
  EXPECT_EQ(durationText(1234, brazil), "1.234 ms");
  EXPECT_EQ(durationText(1234, icu::Locale("en", "US")), "1,234 ms");
}

TEST(CallFormat, CallTimesInTheWindowLocaleAndTheGivenZone) {
  // 2026-12-19 17:05 UTC is 14:05 in São Paulo.
  EXPECT_EQ(callTimeText(1797699900000.0, "pt_BR", "America/Sao_Paulo"), "19 de dez., 14:05");
  EXPECT_EQ(callTimeText(1797699900000.0, "en_US", "UTC"), "Dec 19, 5:05\u202fPM");
  // Mexico City keeps -06:00 all year now (ICU's own data still had -05:00 in summer).
  EXPECT_EQ(callTimeText(1782925500000.0, "pt_BR", "America/Mexico_City"), "1 de jul., 11:05");
  // Times the clock cannot hold show nothing rather than wrapping round.
  for (double at : {1e17, -1e17, 9.3e15, 1e15, -1e15, 9.3e12, -9.3e12, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(callTimeText(at), QString()) << at;
  // The clock's last whole minute, 2262-04-11 23:47 UTC, still shows.
  EXPECT_EQ(callTimeText(9223372020000000.0 / 1000, "en_US", "UTC"), "Apr 11, 11:47\u202fPM");
}

}  // namespace

}  // namespace quillbay::app
