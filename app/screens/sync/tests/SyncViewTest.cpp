#include "app/screens/sync/SyncView.h"
#include "app/kit/Switch.h"

#include "app/kit/Notice.h"
#include "app/kit/ProgressLine.h"
#include "app/kit/Text.h"
#include "app/kit/ToneLabel.h"
#include "app/screens/sync/tests/SyncWorld.h"
#include "app/support/Settings.h"
#include "app/support/ThreadTaskRunner.h"
#include "app/testsupport/AccessibleControls.h"
#include "app/testsupport/WaitFor.h"

#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace quillbay::app {

namespace {

class SyncViewTest : public ::testing::Test {
protected:
  void SetUp() override { settings.remove(SyncPageState::automaticKey); }

  std::unique_ptr<SyncView> shown(std::optional<QDateTime> lastChecked = {}, std::optional<QString> issue = {}) {
    auto view = std::make_unique<SyncView>(world.library, lastChecked, issue, false,
                                           SyncPageState::Services{settings, threads});
    view->resize(760, 760);
    view->show();
    EXPECT_TRUE(waitFor([&] { return !view->state().reading(); }));
    return view;
  }

  // Gives null unless a descendant has both this type and this name. Callers use the result at
  // once, so the object names in the page are part of what these tests depend on.
  template <typename T>
  static T* child(QWidget& parent, const QString& name) {
    return parent.findChild<T*>(name);
  }

  // A page is a local of the test body, so it is destroyed before these members, which it was
  // built from.
  SyncWorld world;
  Settings settings;
  ThreadTaskRunner threads;
};

TEST_F(SyncViewTest, TheButtonWaitsForAnAddressAndAnEditRemovesTheIssue) {
  auto view = shown(std::nullopt, QString("Git indisponível. Instale o pacote git."));
  auto* field = child<QLineEdit>(*view, "remoteField");
  auto* review = child<QPushButton>(*view, "reviewButton");
  auto* notice = child<kit::Notice>(*view, "notice");
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(field->accessibleName(), "Repositório remoto");
  EXPECT_FALSE(field->placeholderText().isEmpty());
  EXPECT_FALSE(review->isEnabled());
  EXPECT_TRUE(notice->isVisible());
  EXPECT_FALSE(notice->success());
  EXPECT_EQ(notice->text(), "Git indisponível. Instale o pacote git.");
  EXPECT_FALSE(child<QWidget>(*view, "lastChecked")->isVisible());
  EXPECT_FALSE(child<QWidget>(*view, "progress")->isVisible());

  QTest::keyClicks(field, "   ");
  EXPECT_FALSE(review->isEnabled());
  EXPECT_FALSE(notice->isVisible());
  QTest::keyClicks(field, "/srv/x.git");
  EXPECT_TRUE(review->isEnabled());
  EXPECT_EQ(view->state().remote(), "   /srv/x.git");
}

TEST_F(SyncViewTest, TheConfirmationQuotesTheAddressAndSynchronisesOnlyWhenConfirmed) {
  const std::string remote = world.bareRemote();
  world.memory("nota", "Uma nota.");
  auto view = shown(QDateTime(QDate(2026, 12, 19), QTime(8, 0, 1), Qt::UTC));
  EXPECT_EQ(child<kit::ToneLabel>(*view, "lastChecked")->text(), "Última verificação às 08:00:01");
  auto* field = child<QLineEdit>(*view, "remoteField");
  QTest::keyClicks(field, QString::fromStdString(remote));
  int synced = 0;
  std::vector<bool> busy;
  QObject::connect(view.get(), &SyncView::didSync, [&] { ++synced; });
  QObject::connect(view.get(), &SyncView::busyChanged, [&](bool on) { busy.push_back(on); });

  child<QPushButton>(*view, "reviewButton")->click();
  ASSERT_TRUE(view->confirmation());
  EXPECT_EQ(view->confirmation()->message(), QString::fromStdString(remote));
  // Return takes the safe choice: the question speaks of deletions.
  EXPECT_TRUE(view->confirmation()->cancelButton()->isDefault());
  // The safe choice ends the row of buttons, as in the window's other alerts.
  view->confirmation()->layout()->activate();
  EXPECT_LT(view->confirmation()->syncButton()->x(), view->confirmation()->cancelButton()->x());
  QTest::keyClick(view->confirmation(), Qt::Key_Return);
  serveEvents(20);
  EXPECT_FALSE(view->confirmation());
  EXPECT_FALSE(view->busy());
  child<QPushButton>(*view, "reviewButton")->click();
  ASSERT_TRUE(view->confirmation());
  view->confirmation()->cancelButton()->click();
  serveEvents(20);
  EXPECT_FALSE(view->confirmation());
  EXPECT_FALSE(view->busy());
  EXPECT_EQ(world.library.remote(), "");

  child<QPushButton>(*view, "reviewButton")->click();
  ASSERT_TRUE(view->confirmation());
  view->confirmation()->syncButton()->click();
  EXPECT_TRUE(view->busy());
  EXPECT_TRUE(child<QWidget>(*view, "progress")->isVisible());
  EXPECT_FALSE(child<QWidget>(*view, "syncContent")->isEnabled());
  ASSERT_TRUE(waitFor([&] { return !view->busy(); }, 60000));
  auto* notice = child<kit::Notice>(*view, "notice");
  EXPECT_TRUE(notice->isVisible());
  EXPECT_TRUE(notice->success());
  EXPECT_EQ(notice->text(), "Biblioteca sincronizada.");
  EXPECT_EQ(synced, 1);
  EXPECT_EQ(busy, (std::vector<bool>{true, false}));
  EXPECT_TRUE(child<QWidget>(*view, "syncContent")->isEnabled());
  EXPECT_FALSE(child<QWidget>(*view, "progress")->isVisible());
  EXPECT_NE(child<kit::ToneLabel>(*view, "lastChecked")->text(), "Última verificação às 08:00:01");
  EXPECT_EQ(world.library.remote(), remote);

  // The window's flag from another operation shows the progress and disables the page.
  view->setBusy(true);
  EXPECT_TRUE(child<QWidget>(*view, "progress")->isVisible());
  EXPECT_FALSE(child<QPushButton>(*view, "reviewButton")->isEnabled() &&
               child<QWidget>(*view, "syncContent")->isEnabled());
  view->setBusy(false);
}

TEST_F(SyncViewTest, TheSwitchStoresTheSettingAndChangesTheExplanation) {
  auto view = shown();
  auto* toggle = child<kit::Switch>(*view, "automaticSwitch");
  auto* explanation = child<kit::ToneLabel>(*view, "automaticExplanation");
  EXPECT_FALSE(toggle->isChecked());
  EXPECT_EQ(explanation->plainText(),
            "Revise e confirme cada sincronização para enviar e receber mudanças, inclusive exclusões.");
  toggle->click();
  EXPECT_TRUE(settings.flag("automaticSync"));
  EXPECT_TRUE(toggle->isChecked());
  EXPECT_EQ(explanation->plainText(), "Após a primeira sincronização, o app aberto envia mudanças e verifica o remoto "
                                      "a cada minuto. Inclui exclusões.");
  // A change made elsewhere shows at once.
  settings.setValue("automaticSync", false);
  EXPECT_FALSE(toggle->isChecked());
}

// Assistive technology finds every control named, and its toggle and text take the paths of a click
// and of typing: the setting is written, the explanation follows, the address reaches the state.
TEST_F(SyncViewTest, AssistiveTechnologyTogglesTheSwitchAndSetsTheAddress) {
  auto view = shown(std::nullopt, QString("Git indisponível. Instale o pacote git."));
  EXPECT_TRUE(accessible::unusableControls(view.get()).isEmpty())
      << accessible::unusableControls(view.get()).join('\n').toStdString();
  auto* toggle = child<kit::Switch>(*view, "automaticSwitch");
  auto* explanation = child<kit::ToneLabel>(*view, "automaticExplanation");
  QAccessibleInterface* element = accessible::of(toggle);
  EXPECT_EQ(element->role(), QAccessible::CheckBox);
  EXPECT_EQ(element->text(QAccessible::Name), "Sincronizar automaticamente");
  EXPECT_FALSE(element->state().checked);

  ASSERT_TRUE(accessible::act(element, QAccessibleActionInterface::toggleAction()));
  EXPECT_TRUE(settings.flag("automaticSync"));
  EXPECT_TRUE(element->state().checked);
  EXPECT_EQ(explanation->plainText(), "Após a primeira sincronização, o app aberto envia mudanças e verifica o remoto "
                                      "a cada minuto. Inclui exclusões.");
  ASSERT_TRUE(accessible::act(element, QAccessibleActionInterface::toggleAction()));
  EXPECT_FALSE(settings.flag("automaticSync", true));
  EXPECT_EQ(explanation->plainText(),
            "Revise e confirme cada sincronização para enviar e receber mudanças, inclusive exclusões.");

  auto* field = child<QLineEdit>(*view, "remoteField");
  accessible::setValue(field, "git@example.com:eu/biblioteca.git");
  EXPECT_EQ(view->state().remote(), "git@example.com:eu/biblioteca.git");
  EXPECT_FALSE(child<kit::Notice>(*view, "notice")->isVisible()) << "an edit removes the notice";
  EXPECT_TRUE(child<QPushButton>(*view, "reviewButton")->isEnabled());
  QAccessibleEditableTextInterface* text = accessible::of(field)->editableTextInterface();
  ASSERT_TRUE(text);
  text->insertText(0, "  ");
  EXPECT_EQ(view->state().remote(), "  git@example.com:eu/biblioteca.git");
}

}  // namespace

}  // namespace quillbay::app
