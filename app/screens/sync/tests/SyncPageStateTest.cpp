#include "app/screens/sync/SyncPageState.h"

#include "app/screens/sync/tests/SyncWorld.h"
#include "app/support/Settings.h"
#include "app/support/ThreadTaskRunner.h"
#include "app/testsupport/Fakes.h"
#include "app/testsupport/WaitFor.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace quillbay::app {

namespace {

const QString refusedAddress = "Use um endereço SSH, HTTPS sem credenciais ou caminho absoluto.";

class SyncPageStateTest : public ::testing::Test {
protected:
  void SetUp() override { settings.remove(SyncPageState::automaticKey); }

  std::unique_ptr<SyncPageState> panel(std::optional<QDateTime> lastChecked = {}, std::optional<QString> issue = {},
                                       std::optional<Library> library = {}) {
    auto state = std::make_unique<SyncPageState>(library.value_or(world.library), lastChecked, issue,
                                                 SyncPageState::Services{settings, threads});
    state->appear();
    EXPECT_TRUE(waitFor([&] { return !state->reading(); }));
    return state;
  }

  SyncWorld world;
  Settings settings;
  ThreadTaskRunner threads;
};

TEST_F(SyncPageStateTest, AFreshPanelOffersNothingUntilAnAddressIsTyped) {
  auto state = panel();
  EXPECT_EQ(state->remote(), "");
  EXPECT_FALSE(state->message());
  EXPECT_FALSE(state->canReview());
  EXPECT_FALSE(state->lastCheckedLine());
  for (QString blanks : {" ", "  \t", "\n", "\u00a0\u2028"}) {
    state->setRemote(blanks);
    EXPECT_FALSE(state->canReview()) << blanks.toStdString();
  }
  state->setRemote(" /srv/library.git");
  EXPECT_TRUE(state->canReview());
  EXPECT_EQ(state->remote(), " /srv/library.git") << "kept as typed";
}

TEST_F(SyncPageStateTest, TheWindowsIssueIsTheFirstNoticeAndAnEditRemovesIt) {
  auto state = panel(std::nullopt, QString("Biblioteca ocupada. Aguarde a outra operação e tente de novo."));
  EXPECT_EQ(state->message(), QString("Biblioteca ocupada. Aguarde a outra operação e tente de novo."));
  EXPECT_FALSE(state->success());
  state->setRemote("g");
  EXPECT_FALSE(state->message());
}

TEST_F(SyncPageStateTest, TheRecordIsReadOffTheMainThreadAndAnAddressTypedMeanwhileStays) {
  const std::string remote = world.bareRemote();
  world.library.sync(remote);
  ManualTaskRunner tasks;
  SyncPageState state(world.library, std::nullopt, QString("Falhou antes."), SyncPageState::Services{settings, tasks});
  state.appear();
  EXPECT_EQ(tasks.queued(), 1);
  EXPECT_TRUE(state.reading());
  EXPECT_EQ(state.remote(), "");
  EXPECT_FALSE(state.message());
  tasks.runAll();
  EXPECT_FALSE(state.reading());
  EXPECT_EQ(state.remote(), QString::fromStdString(remote));
  EXPECT_EQ(state.message(), QString("Falhou antes."));

  state.appear();
  state.setRemote("/srv/outro.git");
  tasks.runAll();
  EXPECT_EQ(state.remote(), "/srv/outro.git");
  EXPECT_FALSE(state.message());
}

TEST_F(SyncPageStateTest, AnUnreadableRecordIsShownAndTheFieldStaysEmpty) {
  std::filesystem::create_directories(world.library.syncPath());
  auto state = panel(std::nullopt, QString("ignored"));
  ASSERT_TRUE(state->message());
  EXPECT_TRUE(state->message()->startsWith("Arquivo inválido ou link em ")) << state->message()->toStdString();
  EXPECT_EQ(state->remote(), "");
  EXPECT_FALSE(state->canReview());
}

TEST_F(SyncPageStateTest, ASynchronisationWithABareRepositorySucceeds) {
  const std::string remote = world.bareRemote();
  world.memory("primeira", "Texto da primeira memória.");
  Host host;  // the real machine with its clock stopped: the last check is the host's time
  const std::chrono::system_clock::time_point stopped{std::chrono::seconds(1'767'268'800)};
  host.now = [stopped] { return stopped; };
  auto state = panel({}, {}, Library(world.root() / "home", world.root() / "user", host));
  state->setRemote(QString::fromStdString(remote));
  std::vector<bool> busy;
  int synced = 0;
  QObject::connect(state.get(), &SyncPageState::busyChanged, [&](bool on) { busy.push_back(on); });
  QObject::connect(state.get(), &SyncPageState::didSync, [&] {
    ++synced;
    EXPECT_TRUE(state->success());
    EXPECT_TRUE(state->busy()) << "didSync comes before busy is cleared";
  });

  state->sync();
  EXPECT_TRUE(state->busy());
  EXPECT_FALSE(state->message());
  ASSERT_TRUE(waitFor([&] { return !state->busy(); }, 60000));
  EXPECT_EQ(state->message(), QString("Biblioteca sincronizada."));
  EXPECT_TRUE(state->success());
  EXPECT_EQ(synced, 1);
  EXPECT_EQ(busy, (std::vector<bool>{true, false}));
  ASSERT_TRUE(state->lastCheckedLine());
  EXPECT_TRUE(state->lastCheckedLine()->startsWith("Última verificação às "));
  EXPECT_EQ(state->lastChecked(), QDateTime::fromSecsSinceEpoch(1'767'268'800));
  EXPECT_EQ(world.library.remote(), remote);

  // The next showing reads the recorded remote.
  auto again = panel();
  EXPECT_EQ(again->remote(), QString::fromStdString(remote));
  EXPECT_TRUE(again->canReview());
}

TEST_F(SyncPageStateTest, AFailedSynchronisationShowsItsSentenceAndDoesNotReport) {
  struct Case {
    QString remote;
    QString expected;  // empty: Git's own message, which names the missing repository
  };
  const QString missing = QString::fromStdString((world.root() / "missing.git").string());
  const std::vector<Case> cases{
      {missing, ""},
      {" " + missing, refusedAddress},
      {"https://user:secret@example.com/library.git", refusedAddress},
  };
  for (const Case& c : cases) {
    auto state = panel();
    state->setRemote(c.remote);
    std::vector<bool> busy;
    int synced = 0;
    QObject::connect(state.get(), &SyncPageState::busyChanged, [&](bool on) { busy.push_back(on); });
    QObject::connect(state.get(), &SyncPageState::didSync, [&] { ++synced; });
    state->sync();
    ASSERT_TRUE(waitFor([&] { return !state->busy(); }, 60000));
    ASSERT_TRUE(state->message());
    if (c.expected.isEmpty()) EXPECT_TRUE(state->message()->contains(missing)) << state->message()->toStdString();
    else EXPECT_EQ(*state->message(), c.expected);
    EXPECT_FALSE(state->success());
    EXPECT_EQ(synced, 0);
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
    EXPECT_EQ(state->remote(), c.remote) << "the address stays as typed";
    EXPECT_FALSE(state->lastCheckedLine());
  }
  EXPECT_EQ(world.library.remote(), "");
}

TEST_F(SyncPageStateTest, TheSwitchWritesTheSettingAndTheExplanationFollows) {
  auto state = panel();
  EXPECT_FALSE(state->automaticSync());
  EXPECT_EQ(state->automaticExplanation(),
            "Revise e confirme cada sincronização para enviar e receber mudanças, inclusive exclusões.");
  QSignalSpy changed(state.get(), &SyncPageState::changed);
  state->setAutomaticSync(true);
  EXPECT_TRUE(settings.flag("automaticSync"));
  EXPECT_GE(changed.size(), 1);
  EXPECT_EQ(state->automaticExplanation(), "Após a primeira sincronização, o app aberto envia mudanças e verifica o "
                                           "remoto a cada minuto. Inclui exclusões.");
  state->setAutomaticSync(false);
  EXPECT_FALSE(settings.flag("automaticSync", true));
  EXPECT_TRUE(settings.value("automaticSync").isValid()) << "false is stored, not removed";
}

TEST_F(SyncPageStateTest, TheLastCheckReadsAsATwentyFourHourTime) {
  const QDateTime moment(QDate(2026, 12, 19), QTime(9, 5, 7), Qt::UTC);  // the tests run with TZ=UTC
  EXPECT_EQ(SyncPageState::timeText(moment), "09:05:07");
  auto state = panel(moment);
  EXPECT_EQ(state->lastCheckedLine(), QString("Última verificação às 09:05:07"));
  EXPECT_EQ(SyncPageState::timeText(QDateTime(QDate(2026, 12, 19), QTime(23, 59, 59), Qt::UTC)), "23:59:59");
}

TEST_F(SyncPageStateTest, APanelGoneDuringItsSynchronisationHandsBusyBack) {
  ManualTaskRunner tasks;
  auto state = std::make_unique<SyncPageState>(world.library, std::nullopt, std::nullopt,
                                               SyncPageState::Services{settings, tasks});
  state->setRemote(" x");
  std::vector<bool> busy;
  QObject::connect(state.get(), &SyncPageState::busyChanged, [&](bool on) { busy.push_back(on); });
  state->sync();
  state->sync();  // busy: a second one is refused
  EXPECT_EQ(tasks.queued(), 1);
  state.reset();
  EXPECT_EQ(busy, (std::vector<bool>{true, false}));
  tasks.runAll();
}

}  // namespace

}  // namespace quillbay::app
