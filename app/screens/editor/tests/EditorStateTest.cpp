/*
 * Exercises the editor's state without a window, against a real library in a temporary folder.
 * Saves wait in a manual runner until runAll(), so a test can look at the state, edit it or
 * destroy it between the press and the result. Outcomes are read from the signals, from the state
 * and, where the disk matters, from the library itself.
 */
#include "app/screens/editor/EditorState.h"
#include "app/testsupport/Fakes.h"
#include "core/tests/LiveLock.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace quillbay::app {

namespace {

using quillbay::Draft;
using quillbay::Item;
using quillbay::Kind;

// No version marks the item as new, and no body lets the kind supply its starting text: the header
// for a skill, a template for a server.
Draft fresh(Kind kind) { return Draft::init(kind, "", std::nullopt); }

// A library in a temporary folder and the runner its saves wait in.
struct EditorStateTest : ::testing::Test {
  // The order of these members matters: home is built from the folder's path and the library from
  // home. Destruction runs the other way, so the folder outlives the library that works in it.
  QTemporaryDir folder;
  std::filesystem::path home = std::filesystem::path(folder.path().toStdString()) / "home";
  quillbay::Library library{home, folder.path().toStdString()};
  ManualTaskRunner runner;

  // Asks the library and not the state, so it shows what was really written; nullopt when no
  // memory has that name.
  std::optional<Item> stored(const std::string& name) const {
    const Kind memories[] = {Kind::memories};
    for (Item& item : library.items(memories))
      if (item.name == name) return item;
    return std::nullopt;
  }
};

TEST(EditorTemplates, AreTheExactTexts) {
  EXPECT_EQ(quillbay::skillTemplate, "---\nname: \ndescription: \n---\n\n");
  // Four lines and a blank one: 4 + 7 + 14 + 4 + 1 = 30, newlines included.
  EXPECT_EQ(quillbay::skillTemplate.size(), 30u);
  EXPECT_EQ(quillbay::stdioServerTemplate,
            "{\n  \"type\": \"stdio\",\n  \"command\": \"\",\n  \"args\": [],\n  \"env\": []\n}");
  EXPECT_EQ(quillbay::stdioServerTemplate.size(), 65u);
  std::string_view http = quillbay::httpServerTemplate;
  // Both ends are fixed and the host between them is left open.
  EXPECT_TRUE(http.starts_with("{\n  \"type\": \"http\",\n  \"url\": \"https://")) << http;
  EXPECT_TRUE(http.ends_with("/mcp\",\n  \"tokenEnv\": \"MEU_TOKEN\"\n}")) << http;
  // chooseTemplate() takes a position in this array, so the order is part of what callers rely on.
  EXPECT_EQ(quillbay::serverTemplates[0], quillbay::httpServerTemplate);
  EXPECT_EQ(quillbay::serverTemplates[1], quillbay::stdioServerTemplate);
}

TEST_F(EditorStateTest, TheIdentifierFollowsTheTitleUntilSetByHand) {
  EditorState state(library, fresh(Kind::memories), runner);
  EXPECT_EQ(state.heading(), "Nova memória");
  EXPECT_EQ(state.initialFocus(), EditorState::Field::title);
  std::string typed;
  // Goes byte by byte, and "ã" is two bytes in UTF-8, so one call passes a title that ends in half
  // a character. The name has to keep up through that step too, or the following comparison with
  // the old slug would stop the tracking.
  for (char c : std::string("Notas de Reunião")) {
    typed += c;
    state.setTitle(typed);
  }
  EXPECT_EQ(state.draft().name, "notas-de-reuniao");

  // Not the slug of "Notas de Reunião", so the next title leaves it alone.
  state.setName("reuniao");
  state.setTitle("Notas de Reunião 2");
  EXPECT_EQ(state.draft().name, "reuniao");

  // An empty name counts as not chosen yet, and the next title fills it again.
  state.setName("");
  state.setTitle("Pauta");
  EXPECT_EQ(state.draft().name, "pauta");

  // Set by hand to what the slug of the current title is: tracking resumes.
  state.setName("x");
  state.setTitle("Outra");
  EXPECT_EQ(state.draft().name, "x");
  state.setName("outra");
  state.setTitle("Outra Pauta");
  EXPECT_EQ(state.draft().name, "outra-pauta");
}

TEST_F(EditorStateTest, AnExistingItemKeepsItsIdentifier) {
  // The second value is the version; its presence alone makes this an existing item, and no store
  // is needed to build one.
  EditorState state(library, Draft{Kind::memories, "abc", "nota", "Nota", "Texto"}, runner);
  EXPECT_EQ(state.heading(), "Editar nota");
  EXPECT_EQ(state.initialFocus(), EditorState::Field::body);
  state.setTitle("Outro título");
  EXPECT_EQ(state.draft().name, "nota");
  EXPECT_FALSE(state.showsTemplateMenu());
}

TEST_F(EditorStateTest, ANewSkillsHeaderNameFollowsTheIdentifierUntilItsLineIsEdited) {
  EditorState state(library, fresh(Kind::skills), runner);
  EXPECT_EQ(state.heading(), "Nova skill");
  EXPECT_EQ(state.initialFocus(), EditorState::Field::name);
  std::string typed;
  for (char c : std::string("pdf-tools")) {
    typed += c;
    // Each call must find the header left by the one before: after "pd" the line reads "name: pd",
    // which "pdf" then replaces. One missed step would leave the rest behind.
    state.setName(typed);
  }
  EXPECT_EQ(state.draft().body, "---\nname: pdf-tools\ndescription: \n---\n\n");

  state.setBody("---\nname: pdf\ndescription: Lê PDFs\n---\n\n");
  // The name was "pdf-tools" but the header now says "pdf", so the expected line is not found and
  // the body stays as typed.
  state.setName("pdf-tool");
  EXPECT_EQ(state.draft().body, "---\nname: pdf\ndescription: Lê PDFs\n---\n\n");

  EditorState memory(library, fresh(Kind::memories), runner);
  // This text would match a skill with an empty name, so the kind alone keeps it from being
  // rewritten.
  memory.setBody("---\nname: \n");
  memory.setName("x");
  EXPECT_EQ(memory.draft().body, "---\nname: \n");
}

TEST_F(EditorStateTest, TheTemplateMenuNeverOverwritesTypedText) {
  EditorState server(library, fresh(Kind::mcps), runner);
  EXPECT_EQ(server.heading(), "Novo servidor MCP");
  ASSERT_TRUE(server.showsTemplateMenu());
  EXPECT_TRUE(server.templateMenuEnabled());
  server.chooseTemplate(1);
  EXPECT_EQ(server.draft().body, quillbay::stdioServerTemplate);
  EXPECT_TRUE(server.templateMenuEnabled());
  server.chooseTemplate(0);
  EXPECT_EQ(server.draft().body, quillbay::httpServerTemplate);
  // One trailing space is enough: the comparison is exact, with no trimming.
  server.setBody(server.draft().body + " ");
  EXPECT_FALSE(server.templateMenuEnabled());

  // The check looks at the body and not at how it got there: "{}" passed in at the start disables
  // the menu, while a template passed in the same way leaves it enabled.
  EXPECT_FALSE(EditorState(library, Draft::init(Kind::mcps, "x", std::string("{}")), runner).templateMenuEnabled());
  EXPECT_TRUE(EditorState(library, Draft::init(Kind::mcps, "x", std::string(quillbay::stdioServerTemplate)), runner)
                  .templateMenuEnabled());
  EXPECT_FALSE(EditorState(library, fresh(Kind::skills), runner).showsTemplateMenu());
}

TEST_F(EditorStateTest, TheCounterCountsUtf16UnitsWithTheLocalesGrouping) {
  EditorState state(library, fresh(Kind::memories), runner);
  const std::pair<std::string, std::string> cases[] = {
      {"", "0 / 200.000 caracteres"},
      {"a\xF0\x9F\x98\x80", "3 / 200.000 caracteres"},  // an emoji outside the BMP counts 2
      {"e\xCC\x81", "2 / 200.000 caracteres"},          // one character, two code units
      {std::string(1234, 'x'), "1.234 / 200.000 caracteres"},
      {std::string(200001, 'x'), "200.001 / 200.000 caracteres"},
  };
  for (const auto& [body, counter] : cases) {
    state.setBody(body);
    // The locale is passed in, so the result does not hang on the machine's own setting.
    EXPECT_EQ(state.guidance("pt_BR"), counter);
  }
  // The state still holds the 200001 letters of the last case. The count changes its grouping,
  // while the limit is fixed text and keeps its dot.
  EXPECT_EQ(state.guidance("en_US"), "200,001 / 200.000 caracteres");
  EXPECT_EQ(EditorState(library, fresh(Kind::mcps), runner).guidance(),
            "Use nomes de variáveis em env ou tokenEnv. Nunca cole tokens, senhas ou chaves.");
}

TEST_F(EditorStateTest, CancelAsksOnlyWhenTheDraftDiffers) {
  EditorState state(library, Draft{Kind::memories, "v1", "nota", "Nota", "Texto"}, runner);
  EXPECT_TRUE(state.cancel());
  state.setBody("Texto!");
  EXPECT_FALSE(state.cancel());
  EXPECT_TRUE(state.confirmDiscard());
  state.keepEditing();
  EXPECT_FALSE(state.confirmDiscard());
  // Back to the original text, the drafts are equal again and cancel() has nothing to ask,
  // although there were edits in between.
  state.setBody("Texto");
  EXPECT_TRUE(state.cancel());
}

TEST_F(EditorStateTest, AFailedSaveKeepsTheDraftAndShowsTheSentenceUntilTheNextSave) {
  // Takes the name "nota" first. The draft below reaches the same name through its title and has
  // no version, so the store refuses it.
  library.save(Kind::memories, "nota", "Nota", "Primeira", std::nullopt);
  EditorState state(library, fresh(Kind::memories), runner);
  std::vector<Item> saved;
  int changes = 0;
  QObject::connect(&state, &EditorState::saved, [&](const Item& item) { saved.push_back(item); });
  QObject::connect(&state, &EditorState::changed, [&] { ++changes; });
  state.setTitle("Nota");
  state.setBody("Segunda");
  const Draft typed = state.draft();

  state.save();
  EXPECT_TRUE(state.saving());
  // One signal for the start of the save; the refusal brings the second.
  EXPECT_EQ(changes, 1);
  state.save();  // a second press while the first runs
  EXPECT_EQ(runner.queued(), 1);
  runner.runAll();
  EXPECT_FALSE(state.saving());
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(saved.empty());
  EXPECT_EQ(state.errorText(), "O item já existe ou mudou em outra sessão. Reabra-o antes de editar.");
  // The whole draft is compared, so a refusal that altered any part of it would show here.
  EXPECT_EQ(state.draft(), typed);
  ASSERT_TRUE(stored("nota"));
  EXPECT_EQ(stored("nota")->body, "Primeira");

  // The sentence stays while the user edits, and goes when the next save starts.
  state.setName("nota-2");
  EXPECT_TRUE(state.errorText());
  state.save();
  EXPECT_FALSE(state.errorText());
  runner.runAll();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved.front().id(), "memories/nota-2");
  EXPECT_EQ(saved.front().body, "Segunda");
  EXPECT_FALSE(state.saving());
}

// The draft is read when the save starts: typing while it runs changes neither what is saved nor
// the state's copy.
TEST_F(EditorStateTest, SavesTheDraftAsItWasWhenSaveWasPressed) {
  Item stored = library.save(Kind::memories, "nota", "Nota", "Texto", std::nullopt);
  // Editing starts from the stored item, so the save goes out as a change to it and not as a
  // second "nota".
  EditorState state(library, Draft::editing(stored), runner);
  std::vector<Item> saved;
  QObject::connect(&state, &EditorState::saved, [&](const Item& item) { saved.push_back(item); });
  state.setBody("Texto novo");
  state.save();
  // Falls between the press and the run, when the task already has its own copy of the draft.
  state.setBody("Depois");
  runner.runAll();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved.front().body, "Texto novo");
  EXPECT_EQ(state.draft().body, "Depois");
}

TEST_F(EditorStateTest, ABusyLibraryRefusesWithItsSentenceAndTheDraftStays) {
  EditorState state(library, fresh(Kind::memories), runner);
  state.setTitle("Nota");
  state.setBody("Texto");
  std::vector<Item> saved;
  QObject::connect(&state, &EditorState::saved, [&](const Item& item) { saved.push_back(item); });
  {
    // The lock has to be held while runAll() works, since the store is entered there and not in
    // save(). It is released at the closing brace.
    quillbay::testing::LiveLock held(home, "99999");
    state.save();
    runner.runAll();
  }
  EXPECT_TRUE(saved.empty());
  EXPECT_FALSE(state.saving());
  EXPECT_EQ(state.errorText(), "Biblioteca ocupada. Aguarde a outra operação e tente de novo.");
  EXPECT_EQ(state.draft().title, "Nota");
  // The same draft goes through with nothing typed again, so the refusal left the state ready for
  // another try.
  state.save();
  runner.runAll();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved.front().id(), "memories/nota");
}

// A sheet closed while its save runs takes no result: nothing is emitted for a state that is gone.
TEST_F(EditorStateTest, ASaveThatEndsAfterTheStateIsGoneReportsNothing) {
  std::vector<Item> saved;
  {
    EditorState state(library, fresh(Kind::memories), runner);
    state.setTitle("Nota");
    state.setBody("Texto");
    QObject::connect(&state, &EditorState::saved, [&](const Item& item) { saved.push_back(item); });
    state.save();
  }
  // The state was destroyed at the brace above with its save still queued. The task can run
  // because it holds copies of the library and the draft.
  runner.runAll();
  EXPECT_TRUE(saved.empty());
  ASSERT_TRUE(stored("nota")) << "the work itself still ran";
  EXPECT_EQ(stored("nota")->title, "Nota");
}

}  // namespace

}  // namespace quillbay::app
