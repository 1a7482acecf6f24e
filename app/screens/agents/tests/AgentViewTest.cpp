/*
 * Drives AgentView as a user would: finds its buttons by their text, clicks them and checks the
 * page, its state, the settings and the files on disk. Work started by a click waits in the task
 * runner, so a test clicks, may look at the busy page, then calls settle before checking the
 * result. Changes to an agent go from list to editor to review, and applyAndCheck compares the
 * user's files before and after confirming with the plan that was shown.
 */
#include "app/screens/agents/AgentView.h"
#include "app/kit/Kit.h"
#include "app/screens/access/AgentSettings.h"
#include "app/screens/agents/tests/AgentFixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

namespace quillbay::app {

namespace {

class AgentViewTest : public AgentFixture {
protected:
  // The skill and the server give the plans something to install; the back button test also
  // switches the skill off by its name, notes.
  void SetUp() override {
    AgentFixture::SetUp();
    skill("notes");
    server("linear", R"({"type":"http","url":"https://mcp.linear.app/mcp"})");
  }

  // Returns the page with its first read done. The page must be shown before runAll, because
  // showing it is what queues the read of the connections.
  std::unique_ptr<AgentView> page() {
    auto view = std::make_unique<AgentView>(library, services(), setup());
    view->resize(900, 700);
    view->show();
    // The list's connection states land from the runner.
    tasks.runAll();
    EXPECT_TRUE(view->state().connections().has_value());
    QCoreApplication::processEvents();
    return view;
  }

  // Finds a button by its exact text, or returns null, which tests also use to prove a button is
  // absent. Visibility is judged relative to root, so buttons on a hidden face of the page do not
  // count.
  static QPushButton* button(QWidget* root, const QString& text) {
    QCoreApplication::processEvents();
    for (QPushButton* candidate : root->findChildren<QPushButton*>())
      if (candidate->text() == text && candidate->isVisibleTo(root)) return candidate;
    return nullptr;
  }
  // Pass within when several places carry the same text, as the agent cards do with "Configurar
  // acesso…". A failed assertion here ends this helper, not the test that called it.
  static void click(QWidget* root, const QString& text, QWidget* within = nullptr) {
    QPushButton* found = button(within ? within : root, text);
    ASSERT_NE(found, nullptr) << text.toStdString();
    ASSERT_TRUE(found->isEnabled()) << text.toStdString();
    found->click();
  }
  // Runs the queued work, requires the page to be idle again, then lets pending events through so
  // that the widgets match the new state.
  void settle(AgentView& view) {
    tasks.runAll();
    ASSERT_FALSE(view.busy());
    QCoreApplication::processEvents();
  }
  // A card's object name is its agent's id, which lets a test address one agent's buttons among
  // equal ones.
  static QWidget* card(AgentView& view, Agent agent) { return view.findChild<QWidget*>(QString::fromUtf8(id(agent))); }
  // Reads the plain text from a property, as the label's own text may differ from it. Without such
  // a label the result is empty, which no expected value here equals.
  static QString shownPaths(AgentView& view) {
    auto* paths = view.findChild<QLabel*>("paths");
    return paths ? paths->property("plainText").toString() : QString();
  }
  // Compares whole label texts, so a label that merely contains the text does not count.
  static bool shows(AgentView& view, const QString& text) {
    QCoreApplication::processEvents();
    for (QLabel* label : view.findChildren<QLabel*>())
      if (label->text() == text && label->isVisibleTo(&view)) return true;
    return false;
  }
  static QString headline(AgentView& view) { return view.findChild<QLabel*>("headline")->text(); }

  // Applies the review shown and checks the user's files: each path of the plan holds what the
  // plan said it would, and every other file is as it was, byte for byte.
  void applyAndCheck(AgentView& view, const QString& confirm) {
    ASSERT_EQ(view.state().screen(), AgentPageState::Screen::review)
        << view.state().problem().value_or("").toStdString();
    // Copied, because confirming leaves the review while the plan is still needed to check the
    // files.
    AgentPlan plan = *view.state().review();
    std::vector<std::string> paths = plan.paths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(shownPaths(view).toStdString(), [&] {
      std::string joined;
      for (const std::string& path : paths) joined += (joined.empty() ? "" : "\n") + path;
      return joined;
    }());
    // Taken before the click, so that it holds the files as they were when the plan was on screen.
    auto before = userFiles();
    click(&view, confirm);
    settle(view);
    ASSERT_EQ(view.state().screen(), AgentPageState::Screen::list) << view.state().problem().value_or("").toStdString();

    auto after = userFiles();
    for (const Change& change : plan.changes) {
      std::string path = change.path.string();
      // A change without an after is a removal. One with a source is a folder copy, checked
      // through its SKILL.md. The rest must carry the exact bytes to find on disk.
      if (!change.after) {
        EXPECT_FALSE(fs::exists(change.path)) << path;
      } else if (change.source) {  // a skill folder, copied whole
        EXPECT_EQ(read(change.path / "SKILL.md"), read(*change.source / "SKILL.md")) << path;
      } else {
        ASSERT_TRUE(change.bytes) << path;
        EXPECT_EQ(read(change.path), *change.bytes) << path;
      }
      // Drops the planned paths from both snapshots, so what is left must be equal. The added
      // slash keeps siblings in the comparison: for a path ending in /notes, /notes/SKILL.md is
      // dropped but /notes2 stays.
      for (auto* files : {&before, &after})
        std::erase_if(*files,
                      [&](const auto& file) { return file.first == path || file.first.starts_with(path + "/"); });
    }
    EXPECT_EQ(after, before);  // nothing outside the plan moved
  }
};

TEST_F(AgentViewTest, ConnectsAndDisconnectsThroughReviewedPlansOnly) {
  auto view = page();
  EXPECT_NE(button(card(*view, Agent::claude), "Configurar acesso…"), nullptr);
  click(view.get(), "Configurar acesso…", card(*view, Agent::claude));
  // Looked at before settle on purpose: the task is still queued, so the page is in its busy
  // state.
  EXPECT_FALSE(card(*view, Agent::claude)->isEnabledTo(view.get()));  // the page is off while it works
  EXPECT_TRUE(shows(*view, "Atualizando integração…"));
  settle(*view);
  ASSERT_EQ(view->state().screen(), AgentPageState::Screen::editor);
  EXPECT_FALSE(shows(*view, "Atualizando integração…"));
  ASSERT_TRUE(view->settingsEditor()->gatewaySwitch()->isChecked());  // suggested, not a change
  EXPECT_FALSE(view->hasChanges());
  // Turning the suggested gateway off makes this a direct connection, and the difference from the
  // suggestion is what hasChanges reports.
  view->settingsEditor()->gatewaySwitch()->click();  // direct instead
  EXPECT_TRUE(view->hasChanges());

  click(view.get(), "Revisar alterações…");
  settle(*view);
  EXPECT_EQ(headline(*view), "Confira o executável, as skills e os servidores antes de autorizar o acesso.");
  applyAndCheck(*view, "Aplicar alterações");
  EXPECT_FALSE(view->hasChanges());
  EXPECT_TRUE(library.connected(Agent::claude));
  // A direct connection must not store a tool path for the agent.
  EXPECT_FALSE(settings.value("gatewayCLI.claude").isValid());
  ASSERT_NE(view->findChild<kit::Notice*>(), nullptr);
  EXPECT_EQ(view->findChild<kit::Notice*>()->text(), "Integração atualizada. Reinicie Claude Code.");
  EXPECT_NE(button(card(*view, Agent::claude), "Acesso"), nullptr);
  EXPECT_NE(button(card(*view, Agent::codex), "Configurar acesso…"), nullptr);

  auto* more = card(*view, Agent::claude)->findChild<QToolButton*>("more");
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(more->toolTip(), "Mais ações de Claude Code, incluindo desconectar");
  // Disconnecting is the menu's first entry. Triggering the action directly avoids opening a
  // popup, and the result is a review rather than an immediate removal.
  more->menu()->actions().first()->trigger();
  settle(*view);
  EXPECT_EQ(headline(*view), "Desconectar este agente? Ao confirmar, o Quillbay remove apenas as integrações que "
                             "gerencia. Sua biblioteca local será preservada.");
  EXPECT_EQ(button(view.get(), "Aplicar alterações"), nullptr);
  applyAndCheck(*view, "Confirmar desconexão");
  EXPECT_FALSE(library.connected(Agent::claude));
}

TEST_F(AgentViewTest, AGatewayConnectionFromThePageRemembersTheTool) {
  // The picker's answer has to be ready before the click that asks for it.
  picker.answers = {QString::fromStdString(tool.string())};
  auto view = page();
  click(view.get(), "Configurar acesso…", card(*view, Agent::codex));
  settle(*view);
  click(view.get(), "Escolher CLI externa…");
  EXPECT_EQ(view->state().gatewayCLI(), QString::fromStdString(tool.string()));
  EXPECT_TRUE(view->hasChanges());
  click(view.get(), "Revisar alterações…");
  settle(*view);
  applyAndCheck(*view, "Aplicar alterações");
  // The tool is remembered under a key for each agent, so connecting codex leaves claude's key
  // unset.
  EXPECT_EQ(settings.value("gatewayCLI.codex").toString(), QString::fromStdString(tool.string()));
  EXPECT_FALSE(settings.value("gatewayCLI.claude").isValid());

  // Nothing left to change: the review says so and cannot be applied.
  click(view.get(), "Acesso", card(*view, Agent::codex));
  settle(*view);
  click(view.get(), "Revisar alterações…");
  settle(*view);
  EXPECT_EQ(shownPaths(*view), "Nenhuma alteração.");
  ASSERT_NE(button(view.get(), "Aplicar alterações"), nullptr);
  EXPECT_FALSE(button(view.get(), "Aplicar alterações")->isEnabled());
  click(view.get(), "Voltar");
  EXPECT_EQ(view->state().screen(), AgentPageState::Screen::editor);
}

TEST_F(AgentViewTest, TheListDrawsTheConnectionsReadOffTheMainThreadAndNoGuessBeforeThem) {
  // A runner of its own, stepped by runNext, instead of page(), which would run the read before
  // the first drawing could be checked.
  ManualTaskRunner manual;
  AgentView view(library, AgentServices{settings, manual, gateway, picker}, setup());
  view.resize(900, 700);
  view.show();
  QCoreApplication::processEvents();
  ASSERT_EQ(manual.queued(), 1);
  // Before the read lands each card shows its agent's name, and neither a state nor an action.
  for (Agent agent : allAgents) {
    SCOPED_TRACE(id(agent));
    ASSERT_NE(card(view, agent), nullptr);
    EXPECT_TRUE(shows(view, QString::fromUtf8(title(agent))));
    EXPECT_TRUE(card(view, agent)->findChildren<QAbstractButton*>().isEmpty());
  }
  EXPECT_FALSE(shows(view, "Conectado"));
  EXPECT_FALSE(shows(view, "Não conectado"));
  // Measured while the state is still unknown, to be compared once the card has gained its state
  // and button.
  const int height = card(view, Agent::claude)->height();

  // Written after the read was queued but before it runs. That codex then appears as connected
  // proves that the file is looked at inside the task.
  write(library.manifestPath(Agent::codex), "{}");  // seen by the worker, not by the drawing
  ASSERT_TRUE(manual.runNext());
  QCoreApplication::processEvents();
  EXPECT_NE(button(card(view, Agent::claude), "Configurar acesso…"), nullptr);
  EXPECT_NE(button(card(view, Agent::codex), "Acesso"), nullptr);
  EXPECT_TRUE(shows(view, "Conectado"));
  EXPECT_TRUE(shows(view, "Não conectado"));
  EXPECT_EQ(card(view, Agent::claude)->height(), height);  // nothing moved when the state landed

  // Shown again: the last states stay drawn while they are read again, and what changed meanwhile lands.
  fs::remove(library.manifestPath(Agent::codex));
  // Hiding and showing queues a second read. Until it runs, codex must still offer "Acesso"
  // although its manifest is already gone.
  view.hide();
  view.show();
  QCoreApplication::processEvents();
  EXPECT_NE(button(card(view, Agent::codex), "Acesso"), nullptr);
  ASSERT_TRUE(manual.runNext());
  QCoreApplication::processEvents();
  EXPECT_NE(button(card(view, Agent::codex), "Configurar acesso…"), nullptr);
  EXPECT_EQ(manual.queued(), 0);
}

TEST_F(AgentViewTest, TheBackButtonAsksBeforeDroppingAnEdit) {
  auto view = page();
  // The request is used up when the page is next shown, hence the hide and show. An unset
  // requestedAgent afterwards means that showing the page again will not reopen the editor.
  view->setRequestedAgent(Agent::claude);
  view->hide();
  view->show();  // shown with a requested agent: its editor opens
  EXPECT_FALSE(view->requestedAgent());
  settle(*view);
  ASSERT_EQ(view->state().screen(), AgentPageState::Screen::editor);
  // One switch is enough to make an unsaved edit, which the back button must then ask about.
  view->settingsEditor()->itemSwitch(Kind::skills, "notes")->click();
  click(view.get(), "Agentes");
  QCoreApplication::processEvents();
  auto* dialog = view->findChild<QMessageBox*>("discard");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->text(), "Descartar alterações de acesso?");
  click(dialog, "Continuar editando");
  QCoreApplication::processEvents();
  EXPECT_EQ(view->state().screen(), AgentPageState::Screen::editor);
  // Choosing to continue must keep the edit itself, not just the editor screen.
  EXPECT_EQ(view->state().editing()->settings.disabledSkills, std::vector<std::string>{"notes"});

  // The activity face hides the review button.
  tap(view->settingsEditor()->faces(), 1);
  EXPECT_EQ(button(view.get(), "Revisar alterações…"), nullptr);
  tap(view->settingsEditor()->faces(), 0);
  EXPECT_NE(button(view.get(), "Revisar alterações…"), nullptr);

  // The edit is still there, so leaving asks again; this time the answer drops it and the page
  // returns to the list.
  click(view.get(), "Agentes");
  QCoreApplication::processEvents();
  click(view->findChild<QMessageBox*>("discard"), "Descartar e voltar");
  QCoreApplication::processEvents();
  EXPECT_EQ(view->state().screen(), AgentPageState::Screen::list);
  EXPECT_FALSE(view->hasChanges());
}

}  // namespace

}  // namespace quillbay::app
