/*
 * Drives a window state with a fake clock and hand-run tasks to pin down when its background
 * synchronisation check starts, what its outcome changes and when the next one comes. window()
 * writes the setting, builds and shows the state and ends the first reload. After that a test
 * moves things along by advancing the clock, which fires passes, or by running tasks, which end
 * checks and reloads. A pass comes every two seconds and starts a check only if one is due and
 * nothing holds it back.
 */
#include "app/window/tests/WindowFixture.h"
#include "core/tests/LiveLock.h"

#include "app/window/SyncPoll.h"

namespace quillbay::app {

using quillbay::Item;
using quillbay::Kind;
using namespace std::chrono_literals;

namespace {

// Compared word for word with the issue reported while the library's lock is held.
const QString busy = "Biblioteca ocupada. Aguarde a outra operação e tente de novo.";

class SyncPollTest : public WindowFixture {
protected:
  int checks = 0;

  // Shows the window with automatic synchronisation as given, counting the checks that start.
  LibraryViewState& window(bool automatic) {
    settings->setValue("automaticSync", automatic);
    LibraryViewState& window = make();
    // The signal may fire more than once during a check, so the lambda remembers the previous
    // value and counts only the step from idle to syncing. It is connected before shown(), so a
    // check started by showing the window would count too.
    QObject::connect(&window.syncStatus(), &SyncStatusState::changed, [this, wasSyncing = false]() mutable {
      if (state->syncStatus().syncing() && !wasSyncing) ++checks;
      wasSyncing = state->syncStatus().syncing();
    });
    window.shown();
    tasks.runAll();
    return window;
  }

  // Lets `seconds` pass one second at a time, running every task as soon as it is started.
  void live(int seconds) {
    // The small steps matter: the next pass is scheduled only once a check has ended, so one large
    // advance would start a single check and stall there with its task still queued.
    for (int i = 0; i < seconds; ++i) {
      clock.advance(1s);
      tasks.runAll();
    }
  }
};

TEST_F(SyncPollTest, WithAutomaticSynchronisationOffNoCheckEverRuns) {
  window(false);
  live(600);
  EXPECT_EQ(checks, 0);
  EXPECT_EQ(tasks.started, 1);    // the first reload only
  EXPECT_EQ(clock.waiting(), 1);  // the next pass
}

TEST_F(SyncPollTest, WithoutARemoteEveryCheckSucceedsLeavesLastCheckedUnsetAndRepeatsEveryMinute) {
  LibraryViewState& state = window(false);
  const QDateTime switched = clock.current.addSecs(30);
  live(30);
  state.syncStatus().setAutomaticSync(true);
  EXPECT_EQ(state.syncStatus().nextSync(), switched);  // due at once
  clock.advance(2s);
  EXPECT_EQ(checks, 1);  // at the next pass
  EXPECT_TRUE(state.syncStatus().syncing());
  EXPECT_EQ(state.syncStatus().nextSync(), clock.current.addSecs(60));
  tasks.runAll();
  EXPECT_FALSE(state.syncStatus().syncing());
  EXPECT_FALSE(state.syncStatus().syncIssue().has_value());
  EXPECT_FALSE(state.syncStatus().lastChecked().has_value());
  EXPECT_EQ(tasks.started, 2);  // nothing synchronised, so no reload

  live(58);
  EXPECT_EQ(checks, 1);
  // Counted from the showing of the window, checks start at 32, 92, 152, 212 and 272 seconds,
  // which makes five by the 330 reached here; the next is due at 332.
  live(240);
  EXPECT_EQ(checks, 5);
}

TEST_F(SyncPollTest, APassWaitsForItsCheckAndTheNextComesTwoSecondsAfterItEnded) {
  window(true);
  clock.advance(2s);
  ASSERT_EQ(checks, 1);
  EXPECT_EQ(clock.waiting(), 0);  // no pass is pending while the check runs
  clock.advance(30s);
  EXPECT_EQ(checks, 1);
  tasks.runAll();
  EXPECT_EQ(clock.waiting(), 1);
}

TEST_F(SyncPollTest, EachGuardHoldsTheCheckBackUntilItIsLifted) {
  // One reason for a pass to start no check: apply brings it about, lift ends it. Lambdas that
  // must run tasks or move the clock capture the fixture.
  struct Guard {
    const char* name;
    std::function<void(LibraryViewState&)> apply;
    std::function<void(LibraryViewState&)> lift;
  };
  const Guard guards[] = {
      {"agents page", [](LibraryViewState& s) { s.navigation().navigate(Page::agents()); },
       [](LibraryViewState& s) { s.navigation().navigate(Page::library(Kind::memories)); }},
      {"sync page", [](LibraryViewState& s) { s.navigation().navigate(Page::sync()); },
       [](LibraryViewState& s) { s.navigation().navigate(Page::usage()); }},
      {"working", [](LibraryViewState& s) { s.navigation().setWorking(true); },
       [](LibraryViewState& s) { s.navigation().setWorking(false); }},
      {"loading", [](LibraryViewState& s) { s.refresh(); }, [this](LibraryViewState&) { tasks.runAll(); }},
      {"importing",
       [this](LibraryViewState& s) {
         write(user / "a.md", "# A\nB");
         picker.answers.push_back(QString::fromStdString((user / "a.md").string()));
         s.importFile();
       },
       [this](LibraryViewState& s) {
         // First the import's task ends, then its sheet closes, then whatever the closing started
         // runs out, since a reload in progress would hold the check back as well.
         tasks.runAll();
         s.sheetClosed();
         tasks.runAll();
       }},
      {"sheet", [](LibraryViewState& s) { s.navigation().add(); },
       [this](LibraryViewState& s) {
         s.sheetClosed();
         tasks.runAll();
       }},
      {"deletion", [](LibraryViewState& s) { s.requestDeletion(s.itemList().items().front()); },
       [](LibraryViewState& s) { s.dismissDeletion(); }},
      {"removing",
       [](LibraryViewState& s) {
         s.requestDeletion(s.itemList().items().front());
         s.confirmDeletion();
       },
       [this](LibraryViewState&) {
         // Once the deletion lands the check is due in 3 seconds. The pass at 2 finds it early and
         // the one at 4 starts it, within the 3 seconds here plus the loop's final 2.
         tasks.runAll();
         clock.advance(3s);  // the deletion brought the check to three seconds ahead
       }},
      {"not yet due", [](LibraryViewState& s) { s.didSave(s.itemList().items().front()); },  // three seconds ahead
       [this](LibraryViewState&) { clock.advance(2s); }},
  };
  for (const Guard& guard : guards) {
    SCOPED_TRACE(guard.name);
    checks = 0;
    // The old state goes before its home is deleted. The item saved next gives the deletion and
    // save guards a front() to take.
    state.reset();
    std::filesystem::remove_all(home);
    memory("nota", "Nota", 10);
    // Starts switched off so the guard is in place before any check can run, and so that switching
    // on below is a real change, which makes a check due at once.
    LibraryViewState& s = window(false);
    guard.apply(s);
    s.syncStatus().setAutomaticSync(true);
    // Switching on has just made the check due at once, so the save is repeated to push it three
    // seconds ahead again.
    if (std::string(guard.name) == "not yet due") guard.apply(s);
    clock.advance(2s);
    EXPECT_EQ(checks, 0);
    // A guard based on time would run out during the long wait, so it gets only the two seconds
    // above.
    if (std::string(guard.name) != "not yet due") {
      clock.advance(20s);
      EXPECT_EQ(checks, 0);
    }
    guard.lift(s);
    clock.advance(2s);
    EXPECT_EQ(checks, 1);
    tasks.runAll();
    settings->setValue("automaticSync", false);
  }
}

TEST_F(SyncPollTest, AHeldLockGivesTheBusySentenceAndTwoMinutesUnlessAChangeBringsItToThreeSeconds) {
  recordRemote();
  LibraryViewState& state = window(true);
  quillbay::testing::LiveLock held(home, "99999");
  clock.advance(2s);
  ASSERT_EQ(checks, 1);
  tasks.runAll();
  EXPECT_EQ(state.syncStatus().syncIssue(), busy);
  EXPECT_FALSE(state.problem().has_value());  // never the alert
  EXPECT_EQ(state.syncStatus().nextSync(), clock.current.addSecs(120));
  EXPECT_FALSE(state.syncStatus().syncing());

  // The check at 2 seconds put the next at 122, so none starts by 102. The save then moves it to
  // 105, and the pass at 106 starts it.
  live(100);
  EXPECT_EQ(checks, 1);
  held.release();
  Item item = memory("nota", "Nota", 0);
  state.didSave(item);
  EXPECT_EQ(state.syncStatus().nextSync(), clock.current.addSecs(3));
  live(4);
  EXPECT_EQ(checks, 2);
  EXPECT_FALSE(state.syncStatus().syncIssue().has_value());
  EXPECT_EQ(state.syncStatus().lastChecked(),
            state.syncStatus().nextSync().addSecs(-60));  // set when a remote is recorded
}

TEST_F(SyncPollTest, ACheckThatSynchronisedReloadsAndOneThatDidNotDoesNot) {
  recordRemote();
  LibraryViewState& state = window(true);
  memory("nova", "Nova", 0);  // a local change to commit and push
  clock.advance(2s);
  ASSERT_EQ(checks, 1);
  // Taken with the check already started, so it counts only the tasks that follow.
  const int before = tasks.started;
  ASSERT_TRUE(tasks.runNext());          // the check
  EXPECT_EQ(tasks.started, before + 1);  // its reload
  EXPECT_EQ(state.syncStatus().lastChecked(), clock.current);
  tasks.runAll();
  EXPECT_EQ(state.itemList().items().size(), 1u);

  // The first check ran at 2 seconds, so the second is due at 62; the clock stops at 64, well
  // before a third.
  live(62);
  EXPECT_EQ(checks, 2);
  EXPECT_EQ(tasks.started, before + 2);  // the second check, which found nothing to do
  EXPECT_EQ(state.syncStatus().lastChecked(), state.syncStatus().nextSync().addSecs(-60));
}

TEST_F(SyncPollTest, TheCheckReadsTheRecordedRemoteOffTheMainThread) {
  recordRemote();
  LibraryViewState& state = window(true);
  clock.advance(2s);
  ASSERT_EQ(checks, 1);
  // The record gone by the time the result lands: the remote was read with the check, not after it.
  ASSERT_TRUE(tasks.runNext([&] { std::filesystem::remove(library.syncPath()); }));
  // Without a remote this time stays unset, so having it proves the remote was known before the
  // record vanished.
  EXPECT_EQ(state.syncStatus().lastChecked(), clock.current);
  EXPECT_FALSE(state.syncStatus().syncing());
}

TEST_F(SyncPollTest, ACheckThatSynchronisedWhileAReloadRunsStartsNoSecondReload) {
  recordRemote();
  LibraryViewState& state = window(true);
  memory("nova", "Nova", 0);
  clock.advance(2s);
  ASSERT_EQ(checks, 1);
  state.activated();  // a reload starts beside the check
  ASSERT_TRUE(state.itemList().loading());
  const int before = tasks.started;
  // Tasks run in the order they started, so this is the check and the reload is still pending.
  ASSERT_TRUE(tasks.runNext());  // the check synchronises
  EXPECT_EQ(tasks.started, before);
  tasks.runAll();
  EXPECT_FALSE(state.itemList().loading());
}

TEST_F(SyncPollTest, ChangingTheSettingClearsTheIssueAndAManualSynchronisationWaitsAMinute) {
  recordRemote();
  LibraryViewState& state = window(true);
  quillbay::testing::LiveLock held(home, "99999");
  clock.advance(2s);
  tasks.runAll();
  ASSERT_EQ(state.syncStatus().syncIssue(), busy);

  state.syncStatus().setAutomaticSync(false);
  EXPECT_FALSE(state.syncStatus().syncIssue().has_value());
  // Switching off also makes a check due at once; the setting itself is what keeps it from
  // starting.
  EXPECT_EQ(state.syncStatus().nextSync(), clock.current);

  const int before = tasks.started;
  // Moves time on so that the values set by didSync() differ from the earlier ones. With the
  // setting off no check adds a task meanwhile.
  clock.advance(10s);
  state.didSync();
  EXPECT_EQ(state.syncStatus().lastChecked(), clock.current);
  EXPECT_EQ(state.syncStatus().nextSync(), clock.current.addSecs(60));
  EXPECT_EQ(tasks.started, before + 1);  // the reload
}

TEST_F(SyncPollTest, ClosingTheWindowDuringACheckDropsItsResultAndStopsThePoll) {
  window(true);
  clock.advance(2s);
  ASSERT_EQ(checks, 1);
  state.reset();
  tasks.runAll();
  clock.advance(60s);
  // The end of a check schedules the next pass, so a pass waiting here would mean the result had
  // still been handled.
  EXPECT_EQ(clock.waiting(), 0);
}

}  // namespace

}  // namespace quillbay::app
