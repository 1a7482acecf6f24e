/*
 * Exercises the editor's rules on plain EditorState objects, with no widgets or store involved.
 * Tests feed edits through the setters, then read back the draft, the derived texts and the flags.
 * Several edits often run on one object, so later expectations depend on the name or body left by
 * earlier steps.
 */
#include "screens/editor/EditorState.h"

#include <gtest/gtest.h>

namespace {

using quillbay::Draft;
using quillbay::Kind;

// With no body given, the draft starts from its kind's template, which the skill and server tests
// rely on.
Draft fresh(Kind kind) { return Draft::init(kind, "", std::nullopt); }

TEST(EditorTemplates, AreTheExactTexts) {
  EXPECT_EQ(quillbay::skillTemplate, "---\nname: \ndescription: \n---\n\n");
  // 4 + 7 + 14 + 4 + 1 bytes, the trailing space after each colon included.
  EXPECT_EQ(quillbay::skillTemplate.size(), 30u);
  EXPECT_EQ(quillbay::stdioServerTemplate, "{\n  \"type\": \"stdio\",\n  \"command\": \"\",\n  \"args\": [],\n  \"env\": []\n}");
  EXPECT_EQ(quillbay::stdioServerTemplate.size(), 65u);
  std::string_view http = quillbay::httpServerTemplate;
  // Pins the start and the end of the text and leaves the host between them open.
  EXPECT_TRUE(http.starts_with("{\n  \"type\": \"http\",\n  \"url\": \"https://")) << http;
  EXPECT_TRUE(http.ends_with("/mcp\",\n  \"tokenEnv\": \"MEU_TOKEN\"\n}")) << http;
  // chooseTemplate takes an index into this array, so swapping the entries would swap the menu's
  // choices.
  EXPECT_EQ(quillbay::serverTemplates[0], quillbay::httpServerTemplate);
  EXPECT_EQ(quillbay::serverTemplates[1], quillbay::stdioServerTemplate);
}

TEST(EditorState, TheIdentifierFollowsTheTitleUntilSetByHand) {
  EditorState state(fresh(Kind::memories));
  EXPECT_EQ(state.heading(), "Nova memória");
  EXPECT_EQ(state.initialFocus(), EditorState::Field::title);
  std::string typed;
  // Walks bytes, not characters, so "ã" takes two setTitle calls and the title is briefly
  // incomplete UTF-8. The name must keep matching the previous slug even then, or it would stop
  // following.
  for (char c : std::string("Notas de Reunião")) {
    typed += c;
    state.setTitle(typed);
  }
  EXPECT_EQ(state.draft().name, "notas-de-reuniao");

  state.setName("reuniao");
  state.setTitle("Notas de Reunião 2");
  EXPECT_EQ(state.draft().name, "reuniao");

  // An emptied name counts as not set by hand, so the next title fills it again.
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

TEST(EditorState, AnExistingItemKeepsItsIdentifier) {
  // The version "abc" is what makes this an existing item and moves the focus to the body.
  EditorState state(Draft{Kind::memories, "abc", "nota", "Nota", "Texto"});
  EXPECT_EQ(state.heading(), "Editar nota");
  EXPECT_EQ(state.initialFocus(), EditorState::Field::body);
  state.setTitle("Outro título");
  EXPECT_EQ(state.draft().name, "nota");
  EXPECT_FALSE(state.showsTemplateMenu());
}

TEST(EditorState, ANewSkillsHeaderNameFollowsTheIdentifierUntilItsLineIsEdited) {
  EditorState state(fresh(Kind::skills));
  EXPECT_EQ(state.heading(), "Nova skill");
  EXPECT_EQ(state.initialFocus(), EditorState::Field::name);
  std::string typed;
  // Each call has to find the name left by the one before: "name: p" becomes "name: pd", and so
  // on.
  for (char c : std::string("pdf-tools")) {
    typed += c;
    state.setName(typed);
  }
  EXPECT_EQ(state.draft().body, "---\nname: pdf-tools\ndescription: \n---\n\n");

  // The header now reads "pdf" while the identifier is "pdf-tools", so the rename finds no
  // matching line and leaves the body alone.
  state.setBody("---\nname: pdf\ndescription: Lê PDFs\n---\n\n");
  state.setName("pdf-tool");
  EXPECT_EQ(state.draft().body, "---\nname: pdf\ndescription: Lê PDFs\n---\n\n");

  EditorState memory(fresh(Kind::memories));
  // This body would match the prefix for an empty old name; the kind check alone keeps it
  // unchanged.
  memory.setBody("---\nname: \n");
  memory.setName("x");
  EXPECT_EQ(memory.draft().body, "---\nname: \n");
}

TEST(EditorState, TheTemplateMenuNeverOverwritesTypedText) {
  EditorState server(fresh(Kind::mcps));
  EXPECT_EQ(server.heading(), "Novo servidor MCP");
  ASSERT_TRUE(server.showsTemplateMenu());
  EXPECT_TRUE(server.templateMenuEnabled());
  server.chooseTemplate(1);
  EXPECT_EQ(server.draft().body, quillbay::stdioServerTemplate);
  EXPECT_TRUE(server.templateMenuEnabled());
  server.chooseTemplate(0);
  EXPECT_EQ(server.draft().body, quillbay::httpServerTemplate);
  // One trailing space is enough to end the exact match and lock the menu.
  server.setBody(server.draft().body + " ");
  EXPECT_FALSE(server.templateMenuEnabled());

  EXPECT_FALSE(EditorState(Draft::init(Kind::mcps, "x", std::string("{}"))).templateMenuEnabled());
  EXPECT_TRUE(EditorState(Draft::init(Kind::mcps, "x", std::string(quillbay::stdioServerTemplate))).templateMenuEnabled());
  EXPECT_FALSE(EditorState(fresh(Kind::skills)).showsTemplateMenu());
}

TEST(EditorState, TheCounterCountsUtf16UnitsWithTheLocalesGrouping) {
  EditorState state(fresh(Kind::memories));
  const std::pair<std::string, std::string> cases[] = {
      {"", "0 / 200.000 caracteres"},
      {"a\xF0\x9F\x98\x80", "3 / 200.000 caracteres"},      // an emoji outside the BMP counts 2
      {"e\xCC\x81", "2 / 200.000 caracteres"},              // one character, two code units
      {std::string(1234, 'x'), "1.234 / 200.000 caracteres"},
      {std::string(200001, 'x'), "200.001 / 200.000 caracteres"},
  };
  for (const auto& [body, counter] : cases) {
    state.setBody(body);
    EXPECT_EQ(state.guidance("pt_BR"), counter);
  }
  // Still the 200001-unit body from the last case: the count changes its grouping with the locale,
  // the limit is fixed text.
  EXPECT_EQ(state.guidance("en_US"), "200,001 / 200.000 caracteres");
  EXPECT_EQ(EditorState(fresh(Kind::mcps)).guidance(),
            "Use nomes de variáveis em env ou tokenEnv. Nunca cole tokens, senhas ou chaves.");
}

TEST(EditorState, CancelAsksOnlyWhenTheDraftDiffers) {
  EditorState state(Draft{Kind::memories, "v1", "nota", "Nota", "Texto"});
  EXPECT_TRUE(state.cancel());
  state.setBody("Texto!");
  EXPECT_FALSE(state.cancel());
  EXPECT_TRUE(state.confirmDiscard());
  state.keepEditing();
  EXPECT_FALSE(state.confirmDiscard());
  // The comparison is by value, so typing the old text back leaves nothing to discard.
  state.setBody("Texto");
  EXPECT_TRUE(state.cancel());
}

TEST(EditorState, AFailedSaveKeepsTheDraftAndShowsTheSentenceUntilTheNextSave) {
  EditorState state(fresh(Kind::memories));
  state.setTitle("Nota");
  state.setBody("Texto");
  Draft sent = state.startSave();
  EXPECT_EQ(sent, state.draft());
  EXPECT_TRUE(state.saving());
  state.saveFailed("O item já existe ou mudou em outra sessão. Reabra-o antes de editar.");
  EXPECT_FALSE(state.saving());
  EXPECT_EQ(state.errorText(), "O item já existe ou mudou em outra sessão. Reabra-o antes de editar.");
  EXPECT_EQ(state.draft(), sent);
  // Starting another save clears the sentence, before any result is known.
  state.startSave();
  EXPECT_FALSE(state.errorText());
}

}  // namespace
