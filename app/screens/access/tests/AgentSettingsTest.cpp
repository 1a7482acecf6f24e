/*
 * Drives the settings widget through its own controls and checks what reaches the draft held by
 * the page state. The fixture builds a page over a temporary library, fake services and a task
 * runner that waits for the test, then opens the widget on it. A listener on the page's changed
 * signal records new settings, tool paths and face switches. The tests click, type or use
 * accessibility actions, then compare those records with the texts and controls on screen.
 */
#include "app/screens/access/AgentSettings.h"
#include "app/kit/Kit.h"
#include "app/screens/access/ToolRules.h"
#include "app/screens/activity/ActivityView.h"
#include "app/screens/agents/AgentPageState.h"
#include "app/support/Settings.h"
#include "app/testsupport/AccessibleControls.h"
#include "app/testsupport/ScreenTesting.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <list>

namespace quillbay::app {

namespace {

Item item(Kind kind, std::string name, std::string summary = "") {
  Item result{};
  result.kind = kind;
  result.name = std::move(name);
  result.summary = std::move(summary);
  return result;
}

// Finds a push button by its exact text. Pending events run first, so the search sees updates that
// were still queued. isVisibleTo skips buttons hidden inside root without asking that root itself
// be on screen. The result is null when nothing matches, which some tests expect.
QPushButton* button(QWidget* root, const QString& text) {
  QCoreApplication::processEvents();
  for (QPushButton* candidate : root->findChildren<QPushButton*>())
    if (candidate->text() == text && candidate->isVisibleTo(root)) return candidate;
  return nullptr;
}

// Compares the whole text of each label, so a sentence that is only part of a longer label is not
// found.
bool shows(QWidget* root, const QString& text) {
  QCoreApplication::processEvents();
  for (QLabel* label : root->findChildren<QLabel*>())
    if (label->text() == text && label->isVisibleTo(root)) return true;
  return false;
}

// The default tool of editor(). Tests also pass its path as the chosen one to get the state where
// the app's own tool is in use.
const ManagedGateway shipped{"/opt/quillbay/share/quillbay/Gateway/quillbay", "1.4.0", "v22.11.0"};

// The settings over an agents page that is editing Claude Code; what the page takes from them is
// recorded as it changes.
class AgentSettingsTest : public ::testing::Test {
protected:
  // Opens an editor on a page of its own and returns its widget, which the test owns and which
  // goes before the fixture's pages do. The items are read at this call, so a test that wants
  // others sets them first. The records are shared by all editors of one test and are not cleared
  // between calls.
  std::unique_ptr<AgentSettings> editor(AgentAccess settings, QString cli = "",
                                        std::optional<ManagedGateway> tool = shipped) {
    // A list never moves its elements, so earlier views keep a valid page when another editor is
    // opened; a vector would have to move the pages to grow, and a QObject cannot be moved.
    page = &pages.emplace_back(library, AgentServices{preferences, tasks, gateway, picker}, AgentSetup{});
    page->openEditor({AccessDraft(Agent::claude, settings, settings), items, tool, cli.toStdString()}, false);
    // Connected after openEditor, so opening is not recorded as an edit. The lambda keeps the last
    // settings, path and face between signals, hence mutable, and records a value only when it
    // differs. It holds its own page pointer because the page member moves on to the next editor.
    QObject::connect(page, &AgentPageState::changed,
                     [this, state = page, last = settings, path = cli, face = false]() mutable {
                       // Counts every signal, also those that change none of the three recorded
                       // values.
                       ++changes;
                       // edited stays empty until the settings first differ from those the editor
                       // opened with, so a check that it is set proves an edit took place.
                       if (state->editing()->settings != last) edited = last = state->editing()->settings;
                       if (state->gatewayCLI() != path) paths.push_back(path = state->gatewayCLI());
                       if (state->activity() != face) faces.push_back(face = state->activity());
                     });
    auto view = std::make_unique<AgentSettings>(*page);
    view->resize(700, 900);
    view->show();
    return view;
  }

  // Declared first because the library's paths come from it, and so destroyed last, after
  // everything that uses the folder.
  QTemporaryDir folder;
  Library library{std::filesystem::path(folder.path().toStdString()) / "home", folder.path().toStdString()};
  std::vector<Item> items{item(Kind::mcps, "docs", "https://mcp.notion.com/mcp"), item(Kind::skills, "alpha"),
                          item(Kind::mcps, "linear", "https://mcp.linear.app/mcp"), item(Kind::skills, "beta"),
                          item(Kind::skills, "gamma")};
  Settings preferences;
  ManualTaskRunner tasks;  // the activity face's read runs when a test runs it
  FakeGatewayTool gateway;
  FakePicker picker;
  // Declared after the library and the services, so the pages are destroyed before what they were
  // built with.
  std::list<AgentPageState> pages;
  AgentPageState* page = nullptr;  // the latest editor's
  std::optional<AgentAccess> edited;
  std::vector<QString> paths;
  std::vector<bool> faces;
  int changes = 0;
};

TEST_F(AgentSettingsTest, CountsAndSwitchesKeepTheDisabledListsAsTheEditorRules) {
  AgentAccess settings;
  settings.disabledSkills = {"beta", "gone"};
  auto view = editor(settings);
  // Three skills with "beta" off leaves 2; "gone" names no item and does not count.
  EXPECT_EQ(view->count(Kind::skills)->text(), "2 de 3");
  EXPECT_EQ(view->count(Kind::mcps)->text(), "2 de 2");
  EXPECT_FALSE(view->itemSwitch(Kind::skills, "beta")->isChecked());

  view->itemSwitch(Kind::mcps, "docs")->click();
  ASSERT_TRUE(edited);
  EXPECT_EQ(edited->disabledServers, std::vector<std::string>{"docs"});
  EXPECT_EQ(view->count(Kind::mcps)->text(), "1 de 2");
  view->itemSwitch(Kind::skills, "beta")->click();
  // Switching "beta" on removes that name alone. The stale "gone" stays stored, as an edit must
  // not drop names it was not asked about.
  EXPECT_EQ(edited->disabledSkills, std::vector<std::string>{"gone"});
}

TEST_F(AgentSettingsTest, NoCardForAKindWithoutItems) {
  // Must come before editor(), which hands the items to the page.
  items = {item(Kind::skills, "alpha")};
  auto view = editor({});
  // The accessor gives null for a kind that has no card, rather than a label reading zero.
  EXPECT_EQ(view->count(Kind::mcps), nullptr);
  EXPECT_NE(view->count(Kind::skills), nullptr);
  EXPECT_TRUE(shows(view.get(), "Alterações valem só para este agente neste computador. Cópias e servidores "
                                "próprios do agente continuam disponíveis."));
}

TEST_F(AgentSettingsTest, ToolRulesOnlyInGatewayModeAndForEnabledServers) {
  AgentAccess settings;
  settings.denied = {{"docs", {"write"}}};
  settings.cacheSeconds = 60;
  auto view = editor(settings);
  // Rules are already stored for "docs", yet with the gateway off neither group is built.
  EXPECT_EQ(view->toolRules("quillbay"), nullptr);
  EXPECT_EQ(view->toolRules("docs"), nullptr);
  EXPECT_TRUE(shows(view.get(), "Conexão direta pelo app, sem Node.js. Cada agente faz seu próprio login. Ative o "
                                "gateway para compartilhar logins e controlar as ferramentas."));

  view->gatewaySwitch()->click();
  ASSERT_TRUE(edited && edited->gateway);
  EXPECT_EQ(edited->denied, settings.denied);  // kept while off, shown again now
  // No item is called "quillbay": the app's own server gets a group without being in the list.
  ASSERT_NE(view->toolRules("quillbay"), nullptr);
  ASSERT_NE(view->toolRules("docs"), nullptr);
  EXPECT_EQ(view->toolRules("docs")->disclosure()->text(), "Ferramentas bloqueadas em docs · 1");
  EXPECT_NE(view->toolRules("linear"), nullptr);
  EXPECT_TRUE(view->findChild<kit::ChoiceBar*>() != nullptr);
  const QList<kit::ChoiceBar::Segment>& faces = view->faces()->segments();
  ASSERT_EQ(faces.size(), 2);
  EXPECT_EQ(faces[0].text, "Acesso");
  EXPECT_EQ(faces[0].symbol, "slider.horizontal.3");
  EXPECT_EQ(faces[1].text, "Atividade do gateway");
  EXPECT_EQ(faces[1].symbol, "waveform.path.ecg");

  // Switching the server off takes its group away but leaves its blocked tools in the draft, so
  // they are not lost if it is switched on again.
  view->itemSwitch(Kind::mcps, "docs")->click();
  EXPECT_EQ(view->toolRules("docs"), nullptr);
  EXPECT_EQ(edited->denied, settings.denied);
}

TEST_F(AgentSettingsTest, BlockingAndAllowingThroughTheGroup) {
  AgentAccess settings;
  settings.gateway = true;
  auto view = editor(settings);
  // This pointer is used again after the edits below, so an edit has to update the group in place;
  // building a new one would leave it dangling.
  ToolRules* own = view->toolRules("quillbay");
  ASSERT_NE(own, nullptr);
  EXPECT_FALSE(own->expanded());
  own->disclosure()->click();
  EXPECT_TRUE(own->expanded());
  EXPECT_TRUE(shows(own, "search_memories, search_skills, read_memory, save_memory"));
  view->toolRules("docs")->disclosure()->click();
  EXPECT_TRUE(shows(view->toolRules("docs"), "Use o nome original exibido em Atividade."));
  // The field is empty here, and an empty name cannot be blocked.
  EXPECT_FALSE(own->blockButton()->isEnabled());
  // The space makes the name invalid. The button follows the text at each change, without a click
  // or Enter.
  own->nameField()->setText("read memory");
  EXPECT_FALSE(own->blockButton()->isEnabled());
  own->nameField()->setText("read_memory");
  ASSERT_TRUE(own->blockButton()->isEnabled());
  own->blockButton()->click();
  ASSERT_TRUE(edited);
  // Compares the whole map: "docs" was expanded but nothing was blocked there, so it must not have
  // gained an empty entry.
  EXPECT_EQ(edited->denied, (std::map<std::string, std::vector<std::string>>{{"quillbay", {"read_memory"}}}));
  EXPECT_EQ(own->nameField()->text(), "");
  own->nameField()->setText("read_memory");
  EXPECT_FALSE(own->blockButton()->isEnabled());  // already blocked
  EXPECT_TRUE(own->expanded());                   // the group survived the edit

  // Searches inside this group only, since other groups could show a button with the same text.
  QPushButton* allow = button(own, "Permitir");
  ASSERT_NE(allow, nullptr);
  allow->click();
  // Allowing the last blocked tool removes the server's key too, leaving an empty map and not
  // "quillbay" with an empty list.
  EXPECT_TRUE(edited->denied.empty());
}

TEST_F(AgentSettingsTest, TheGatewayToolSectionFollowsThePath) {
  AgentAccess settings;
  settings.gateway = true;
  auto view = editor(settings, QString::fromStdString(shipped.path), shipped);
  EXPECT_TRUE(shows(view.get(), "CLI do app 1.4.0 · Node.js v22.11.0"));
  ASSERT_NE(button(view.get(), "Escolher CLI externa…"), nullptr);
  // No answer has been given to the fake picker yet, so it reports no choice and the path must
  // stay as it was.
  button(view.get(), "Escolher CLI externa…")->click();  // cancelled
  EXPECT_TRUE(paths.empty());

  picker.answers = {"/home/ana/.local/bin/quillbay"};
  button(view.get(), "Escolher CLI externa…")->click();
  ASSERT_EQ(paths.size(), 1u);
  // The cancelled attempt counts as a request too, so the one with the answer is at index 1.
  ASSERT_EQ(picker.requests.size(), 2u);
  EXPECT_EQ(picker.requests[1],
            (FilePickerRequest{false, "Escolher", "Selecione o executável quillbay instalado neste computador.", {}}));
  EXPECT_EQ(page->gatewayCLI(), "/home/ana/.local/bin/quillbay");
  EXPECT_TRUE(shows(view.get(), "CLI externa · requer Node.js instalado"));
  auto* field = view->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
  // The tool groups have line edits of their own, so the path field is told apart by its
  // accessible name.
  for (auto* candidate : view->findChildren<QLineEdit*>())
    if (candidate->accessibleName() == "Caminho absoluto da CLI") field = candidate;
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text(), "/home/ana/.local/bin/quillbay");
  EXPECT_EQ(field->placeholderText(), "/home/linuxbrew/.linuxbrew/bin/quillbay");

  button(view.get(), "Usar CLI do app")->click();
  EXPECT_EQ(page->gatewayCLI(), QString::fromStdString(shipped.path));
  EXPECT_TRUE(shows(view.get(), "CLI do app 1.4.0 · Node.js v22.11.0"));

  // A second page and view; the page member now points to the new one. With no shipped tool there
  // is nothing to go back to, and the chooser has a shorter label, which button() tells apart
  // because it matches the whole text.
  auto bare = editor(settings, "", std::nullopt);
  EXPECT_EQ(button(bare.get(), "Usar CLI do app"), nullptr);
  EXPECT_NE(button(bare.get(), "Escolher…"), nullptr);
}

TEST_F(AgentSettingsTest, TheCacheChoiceAndTheFacesKeepTheDraft) {
  AgentAccess settings;
  settings.gateway = true;
  settings.cacheSeconds = 60;
  auto view = editor(settings);
  kit::ChoiceBar* cache = nullptr;
  // Takes whichever bar is not the face switch, which identifies the cache bar only while the view
  // has no third one.
  for (auto* bar : view->findChildren<kit::ChoiceBar*>())
    if (bar != view->faces()) cache = bar;
  ASSERT_NE(cache, nullptr);
  // The selection is the number of seconds written as text, "60" here.
  EXPECT_EQ(cache->selection().toLongLong(), 60);
  // Segments count from zero: index 2 is the third, which stands for 300 seconds.
  tap(cache, 2);
  EXPECT_EQ(edited->cacheSeconds, 300);

  tap(view->faces(), 1);
  // One entry for one switch, however many signals the page sent meanwhile.
  ASSERT_EQ(faces, std::vector<bool>{true});
  EXPECT_NE(view->activityView(), nullptr);
  // The access controls do not exist while the activity face shows, so their accessors give null
  // and must be asked again after going back.
  EXPECT_EQ(view->gatewaySwitch(), nullptr);
  tap(view->faces(), 0);
  EXPECT_EQ(view->activityView(), nullptr);
  // The draft belongs to the page, not to the widgets, so the 300 chosen before outlives both
  // switches.
  EXPECT_EQ(page->editing()->settings.cacheSeconds, 300);
}

// Through assistive technology: every control is named and usable, on both faces; the faces and the
// cache are chosen by pressing their segments, the switches toggle, and a path set as the field's
// value reaches the page as a typed one does.
TEST_F(AgentSettingsTest, AssistiveTechnologyReachesEveryControlAndEditsTheDraft) {
  AgentAccess settings;
  settings.gateway = true;
  settings.cacheSeconds = 60;
  auto view = editor(settings, "/usr/local/bin/quillbay");
  QCoreApplication::processEvents();
  EXPECT_TRUE(accessible::unusableControls(view.get()).isEmpty())
      << accessible::unusableControls(view.get()).join('\n').toStdString();

  QLineEdit* field = nullptr;
  for (auto* candidate : view->findChildren<QLineEdit*>())
    if (candidate->accessibleName() == "Caminho absoluto da CLI") field = candidate;
  ASSERT_NE(field, nullptr);
  accessible::setValue(field, "/home/ana/bin/quillbay");
  // Exactly one entry: setting the value once must not reach the page as several paths.
  ASSERT_EQ(paths, std::vector<QString>{"/home/ana/bin/quillbay"});
  EXPECT_EQ(page->gatewayCLI(), "/home/ana/bin/quillbay");
  // A path set on the page changes the field, whose own change is no second edit.
  const int before = changes;
  page->setGatewayCLI("/opt/quillbay");
  EXPECT_EQ(field->text(), "/opt/quillbay");
  // If the field reported the text it was just given back to the page as an edit, this would be
  // before + 2.
  EXPECT_EQ(changes, before + 1);
  EXPECT_EQ(page->gatewayCLI(), "/opt/quillbay");

  kit::ChoiceBar* cache = nullptr;
  for (auto* bar : view->findChildren<kit::ChoiceBar*>())
    if (bar != view->faces()) cache = bar;
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(accessible::of(cache)->text(QAccessible::Name), "Cache de leituras elegíveis");
  // Each segment is an accessible child of the bar, which is what lets a press address it by its
  // text.
  ASSERT_EQ(accessible::of(cache)->childCount(), cache->segments().size());
  ASSERT_TRUE(accessible::press(cache, cache->segments()[2].text));
  ASSERT_TRUE(edited);
  EXPECT_EQ(edited->cacheSeconds, 300);

  ASSERT_TRUE(accessible::act(accessible::of(view->itemSwitch(Kind::skills, "alpha")),
                              QAccessibleActionInterface::toggleAction()));
  EXPECT_EQ(edited->disabledSkills, std::vector<std::string>{"alpha"});
  EXPECT_EQ(view->count(Kind::skills)->text(), "2 de 3");
  ASSERT_TRUE(accessible::act(accessible::of(view->gatewaySwitch()), QAccessibleActionInterface::toggleAction()));
  EXPECT_FALSE(edited->gateway);

  // The gateway was switched off in the draft just above, and the activity face can still be
  // opened.
  ASSERT_TRUE(accessible::press(view->faces(), "Atividade do gateway"));
  ASSERT_EQ(faces, std::vector<bool>{true});
  ASSERT_NE(view->activityView(), nullptr);
  QCoreApplication::processEvents();  // the face shows and starts reading its calls
  // The view queues one load when first shown, and the runner holds it until the test lets it run.
  ASSERT_EQ(tasks.queued(), 1);
  tasks.runAll();  // the face as it stands once they are read
  QCoreApplication::processEvents();
  // Checked only after the load, because the refresh button is disabled while the calls are being
  // read.
  EXPECT_TRUE(accessible::unusableControls(view.get()).isEmpty())
      << accessible::unusableControls(view.get()).join('\n').toStdString();
  ASSERT_TRUE(accessible::press(view->faces(), "Acesso"));
  EXPECT_EQ(view->activityView(), nullptr);
}

}  // namespace

}  // namespace quillbay::app
