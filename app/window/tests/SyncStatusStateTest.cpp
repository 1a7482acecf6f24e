#include "app/window/tests/WindowFixture.h"
#include "core/tests/LiveLock.h"

#include "app/window/SyncStatusState.h"

namespace quillbay::app {

using quillbay::Kind;

namespace {

const QString busy = "Biblioteca ocupada. Aguarde a outra operação e tente de novo.";

// The synchronisation status on its own, counting what it reports.
class SyncStatusStateTest : public WindowFixture {
protected:
  std::unique_ptr<SyncStatusState> sync;
  int synchronised = 0;
  int ended = 0;

  SyncStatusState& made() {
    sync = std::make_unique<SyncStatusState>(library, *settings, clock, tasks);
    QObject::connect(sync.get(), &SyncStatusState::synchronised, [this] { ++synchronised; });
    return *sync;
  }

  void check() {
    sync->checkForChanges([this] { ++ended; });
  }
};

TEST_F(SyncStatusStateTest, TheSwitchWritesTheSettingAndEveryChangeOfItMakesACheckDueAtOnce) {
  SyncStatusState& status = made();
  EXPECT_FALSE(status.automaticSync());
  EXPECT_EQ(status.nextSync(), clock.current);

  clock.current = clock.current.addSecs(30);
  status.setAutomaticSync(false);  // absent and off is no change
  EXPECT_FALSE(settings->value("automaticSync").isValid());
  EXPECT_EQ(status.nextSync(), clock.current.addSecs(-30));

  status.setAutomaticSync(true);
  EXPECT_TRUE(settings->flag("automaticSync", false));
  EXPECT_TRUE(status.automaticSync());
  EXPECT_EQ(status.nextSync(), clock.current);

  clock.current = clock.current.addSecs(30);
  settings->setValue("automaticSync", false);  // written elsewhere, as the synchronisation page does
  EXPECT_FALSE(status.automaticSync());
  EXPECT_EQ(status.nextSync(), clock.current);

  // A change in the library puts the next check a moment off; a manual synchronisation, a minute.
  status.changeMade();
  EXPECT_EQ(status.nextSync(), clock.current.addSecs(3));
  status.didSync();
  EXPECT_EQ(status.lastChecked(), clock.current);
  EXPECT_EQ(status.nextSync(), clock.current.addSecs(60));
}

TEST_F(SyncStatusStateTest, AChecksOutcomeSetsTheIssueTheLastCheckAndWhetherTheLibraryChanged) {
  SyncStatusState& status = made();
  check();  // no remote: nothing to do, nothing to record
  EXPECT_TRUE(status.syncing());
  EXPECT_EQ(status.nextSync(), clock.current.addSecs(60));
  tasks.runAll();
  EXPECT_FALSE(status.syncing());
  EXPECT_FALSE(status.lastChecked().has_value());
  EXPECT_EQ(synchronised, 0);
  EXPECT_EQ(ended, 1);

  recordRemote();
  {
    quillbay::testing::LiveLock held(home, "99999");
    check();
    tasks.runAll();
  }
  EXPECT_EQ(status.syncIssue(), busy);
  EXPECT_EQ(status.nextSync(), clock.current.addSecs(120));
  EXPECT_FALSE(status.syncing());
  EXPECT_EQ(synchronised, 0);
  EXPECT_EQ(ended, 2);

  memory("nova", "Nova", 0);  // a local change to commit and push
  clock.current = clock.current.addSecs(10);
  check();
  tasks.runAll();
  EXPECT_FALSE(status.syncIssue().has_value());
  EXPECT_EQ(status.lastChecked(), clock.current);
  EXPECT_EQ(synchronised, 1);
  EXPECT_EQ(ended, 3);

  check();  // nothing new
  tasks.runAll();
  EXPECT_EQ(synchronised, 1);
}

TEST_F(SyncStatusStateTest, ACheckThatLandsAfterTheStatusWentIsDropped) {
  made();
  check();
  sync.reset();
  tasks.runAll();
  EXPECT_EQ(ended, 0);
}

}  // namespace

}  // namespace quillbay::app
