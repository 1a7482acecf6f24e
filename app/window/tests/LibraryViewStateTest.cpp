#include "app/testsupport/WaitFor.h"
#include "app/window/tests/WindowFixture.h"

#include "app/support/ThreadTaskRunner.h"
#include "app/window/IconArtwork.h"

namespace quillbay::app {

using quillbay::Draft;
using quillbay::Item;
using quillbay::Kind;

namespace {

using Ids = std::vector<std::string>;

class LibraryViewStateTest : public WindowFixture {};

TEST_F(LibraryViewStateTest, TheFirstReloadListsEveryKindNewestFirstAndSelectsTheFirstMemory) {
  // The number is an age, so larger means older: 10, 50, 100 and 300 give the order expected
  // below, with the kinds mixed. The visible ids are then the memories among them, in the same
  // order.
  memory("antiga", "Antiga", 300);
  memory("recente", "Recente", 10);
  skill("pdf", 100);
  server("docs", 50);

  LibraryViewState& window = make();
  EXPECT_EQ(window.navigation().page(), Page::library(Kind::memories));
  EXPECT_FALSE(window.itemList().initialized());
  EXPECT_EQ(window.syncStatus().nextSync(), clock.current);  // a check is due from the start
  window.shown();
  EXPECT_TRUE(window.itemList().loading());
  tasks.runAll();

  EXPECT_FALSE(window.itemList().loading());
  EXPECT_TRUE(window.itemList().initialized());
  EXPECT_EQ(itemIds(), (Ids{"memories/recente", "mcps/docs", "skills/pdf", "memories/antiga"}));
  EXPECT_EQ(visibleIds(), (Ids{"memories/recente", "memories/antiga"}));
  EXPECT_EQ(window.itemList().selection(), "memories/recente");
  ASSERT_NE(window.itemList().selected(), nullptr);
  EXPECT_EQ(window.itemList().selected()->title, "Recente");
  EXPECT_EQ(window.itemList().installedNames(Kind::skills), Ids{"pdf"});
  ASSERT_EQ(window.itemList().oauthServers().size(), 1u);
  EXPECT_EQ(window.itemList().oauthServers().front().name, "docs");
}

TEST_F(LibraryViewStateTest, AReloadAskedForWhileAnotherRunsIsDroppedNotQueued) {
  memory("nota", "Nota", 10);
  LibraryViewState& window = make();
  window.refresh();
  window.refresh();
  // The item to select is dropped together with the request; a caller that needs it selected has
  // to ask again once the running reload has ended.
  window.refresh("memories/nota");
  EXPECT_EQ(tasks.started, 1);
  tasks.runAll();
  EXPECT_EQ(tasks.started, 1);
  window.refresh();
  EXPECT_EQ(tasks.started, 2);
}

TEST_F(LibraryViewStateTest, AFailedReloadKeepsTheListAndSelectionShowsTheProblemAndStillInitializes) {
  memory("um", "Um", 20);
  memory("dois", "Dois", 10);
  LibraryViewState& window = shown();
  window.itemList().setSelection("memories/um");

  // A stray file in a kind folder makes every reload fail.
  write(home / "library" / "memories" / "notas.txt", "solta");
  window.refresh();
  tasks.runAll();
  ASSERT_TRUE(window.problem().has_value());
  EXPECT_TRUE(window.problem()->startsWith("Arquivo inesperado: ")) << window.problem()->toStdString();
  EXPECT_EQ(itemIds(), (Ids{"memories/dois", "memories/um"}));
  EXPECT_EQ(window.itemList().selection(), "memories/um");
  EXPECT_FALSE(window.itemList().loading());

  window.setProblem(std::nullopt);
  EXPECT_FALSE(window.problem().has_value());

  // Failing the very first reload counts as initialized too.
  state.reset();
  // The stray file is still in the folder, so this new window meets the failure on its very first
  // reload. It must count as initialized all the same, or the detail column would stay blank for
  // good.
  LibraryViewState& again = shown();
  EXPECT_TRUE(again.itemList().initialized());
  EXPECT_TRUE(again.itemList().items().empty());
  EXPECT_TRUE(again.problem().has_value());
}

TEST_F(LibraryViewStateTest, DeletingARowThatIsNotSelectedKeepsTheSelectionAndMovesTheFileToTheTrash) {
  Item kept = memory("fica", "Fica", 20);
  Item doomed = memory("sai", "Sai", 10);
  LibraryViewState& window = shown();
  window.itemList().setSelection(kept.id());

  window.requestDeletion(doomed);
  EXPECT_EQ(LibraryViewState::deletionMessage(*window.deletion()),
            "A exclusão de “Sai” será enviada na próxima sincronização Git.");
  EXPECT_EQ(LibraryViewState::deletionTitle, "Mover para a lixeira local?");
  EXPECT_EQ(LibraryViewState::deletionButton, "Mover para a lixeira");
  // Moves the clock away from the start, where a sync was already due, so the time checked after
  // the removal can come from the removal alone.
  clock.current = clock.current.addSecs(500);
  window.confirmDeletion();
  EXPECT_FALSE(window.deletion().has_value());
  // Off the main thread: a skill's folder is hashed whole before it moves.
  EXPECT_TRUE(std::filesystem::exists(library.file(doomed)));
  EXPECT_TRUE(window.removing());
  EXPECT_EQ(tasks.queued(), 1);
  window.refresh();  // dropped while the removal runs; its own reload follows
  window.activated();
  window.requestDeletion(doomed);  // still listed, but its removal is under way
  EXPECT_FALSE(window.deletion().has_value());
  EXPECT_EQ(tasks.queued(), 1);
  EXPECT_FALSE(window.itemList().loading());
  // Runs the removal and its landing, but not the reload the landing asks for. That leaves
  // `loading` true below and lets the file, the trash and the next sync be checked before the list
  // is read again.
  ASSERT_TRUE(tasks.runNext());
  EXPECT_FALSE(window.removing());
  EXPECT_FALSE(std::filesystem::exists(library.file(doomed)));
  EXPECT_FALSE(std::filesystem::is_empty(home / "trash"));
  EXPECT_EQ(window.syncStatus().nextSync(), clock.current.addSecs(3));
  EXPECT_TRUE(window.itemList().loading());
  tasks.runAll();
  EXPECT_EQ(itemIds(), Ids{"memories/fica"});
  EXPECT_EQ(window.itemList().selection(), "memories/fica");

  // The selected one: the kind's first visible item follows, or nothing.
  window.requestDeletion(kept);
  window.confirmDeletion();
  tasks.runAll();
  EXPECT_FALSE(window.itemList().selection().has_value());
}

TEST_F(LibraryViewStateTest, AFailedDeletionShowsTheProblemAndDoesNotReload) {
  Item item = memory("nota", "Nota", 10);
  LibraryViewState& window = shown();
  const QDateTime before = window.syncStatus().nextSync();
  // Saving gives the file a newer version than the one `item` carries. The removal compares the
  // two and refuses, so a change made elsewhere is not thrown away by a stale row.
  library.save(Kind::memories, "nota", "Nota mudada", "Outro texto.", item.version);  // changed since read

  window.requestDeletion(item);
  window.confirmDeletion();
  EXPECT_FALSE(window.problem().has_value());
  ASSERT_TRUE(tasks.runNext());
  EXPECT_EQ(window.problem(), "O item mudou em outra sessão. Atualize antes de excluir.");
  EXPECT_FALSE(window.deletion().has_value());
  EXPECT_FALSE(window.removing());
  // The refusal changed nothing on disk, so no reload is queued and, as checked next, the sync
  // time stays where it was.
  EXPECT_EQ(tasks.queued(), 0);
  EXPECT_EQ(window.syncStatus().nextSync(), before);

  window.requestDeletion(item);
  window.dismissDeletion();
  EXPECT_FALSE(window.deletion().has_value());
}

TEST_F(LibraryViewStateTest, ImportingAMemoryFileOpensTheEditorOnItsDraftAndWritesNothing) {
  LibraryViewState& window = shown();
  const std::string file = (user / "decisao.md").string();
  write(file, "# Decisão\nTexto");
  // Answers are queued before importFile is called, because the picker replies with the next one
  // as soon as it is asked.
  picker.answers.push_back(QString::fromStdString(file));

  window.importFile();
  ASSERT_EQ(picker.requests.size(), 1u);
  const FilePickerRequest& request = picker.requests.front();
  EXPECT_FALSE(request.folders);
  EXPECT_EQ(request.prompt, "Importar");
  EXPECT_EQ(request.message, "Confira o conteúdo antes de salvar.");
  EXPECT_TRUE(request.mimeTypes.contains("text/plain"));
  EXPECT_TRUE(request.mimeTypes.contains("text/markdown"));
  EXPECT_TRUE(window.importing());
  tasks.runAll();

  EXPECT_FALSE(window.importing());
  ASSERT_TRUE(window.navigation().panel().has_value());
  EXPECT_EQ(window.navigation().panel()->identity(), "editor");
  // The heading line becomes the title and is taken out of the text, and the file name without its
  // extension becomes the name. The missing second value marks a draft with no original behind it.
  EXPECT_EQ(window.navigation().panel()->draft(), (Draft{Kind::memories, std::nullopt, "decisao", "Decisão", "Texto"}));
  EXPECT_TRUE(std::filesystem::is_empty(home / "library" / "memories"));
}

TEST_F(LibraryViewStateTest, ImportingAServerFileKeepsItsTextAndAsksForJson) {
  LibraryViewState& window = shown();
  window.navigation().navigate(Page::library(Kind::mcps));
  const std::string text = "{\"type\": \"stdio\", \"command\": \"npx\"}\n";
  write(user / "Meu Servidor.v2.json", text);
  picker.answers.push_back(QString::fromStdString((user / "Meu Servidor.v2.json").string()));
  window.importFile();
  tasks.runAll();
  EXPECT_EQ(picker.requests.front().mimeTypes, QStringList{"application/json"});
  ASSERT_TRUE(window.navigation().panel().has_value());
  // Only the last extension is cut, so the title is “Meu Servidor.v2”. The name is that title in
  // lower case with the space and the dot turned into hyphens, and the JSON is kept byte for byte,
  // its final line break included.
  EXPECT_EQ(window.navigation().panel()->draft(),
            (Draft{Kind::mcps, std::nullopt, "meu-servidor-v2", "Meu Servidor.v2", text}));
}

TEST_F(LibraryViewStateTest, AFileThatIsNotUtf8OrCannotBeReadIsRefusedWithASentence) {
  LibraryViewState& window = shown();
  // In UTF-8 the byte 0xE3 opens a three-byte sequence, but the letter o follows it, so decoding
  // has to fail.
  write(user / "latin1.md", "# Decis\xe3o\nTexto");
  picker.answers.push_back(QString::fromStdString((user / "latin1.md").string()));
  window.importFile();
  tasks.runAll();
  EXPECT_FALSE(window.importing());
  EXPECT_FALSE(window.navigation().panel().has_value());
  EXPECT_EQ(window.problem(), "O arquivo “latin1.md” não está em UTF-8. Salve-o como UTF-8 e importe de novo.");

  window.setProblem(std::nullopt);
  picker.answers.push_back(QString::fromStdString((user / "sumiu.md").string()));
  // The file was not written, so reading it fails. The message is the path followed by the
  // system's own error text.
  window.importFile();
  tasks.runAll();
  EXPECT_EQ(window.problem(), QString::fromStdString((user / "sumiu.md").string()) + ": No such file or directory");
}

TEST_F(LibraryViewStateTest, CancellingTheOpenPanelChangesNothing) {
  LibraryViewState& window = shown();
  const int before = tasks.started;
  // An empty path is how the picker reports that the user cancelled.
  picker.answers.push_back(QString());
  window.importFile();
  EXPECT_FALSE(window.importing());
  EXPECT_EQ(tasks.started, before);
  EXPECT_FALSE(window.navigation().panel().has_value());
}

TEST_F(LibraryViewStateTest, ASkillFolderImportDropsReloadsMeanwhileThenReloadsSelectingTheSkill) {
  skill("antiga", 100);
  LibraryViewState& window = shown();
  window.navigation().navigate(Page::library(Kind::skills));
  window.itemList().setFilter("antiga");
  const std::filesystem::path folder = user / "nova-skill";
  // The front matter's name, `nova`, decides the id and the target folder, not the source folder's
  // name `nova-skill`.
  write(folder / "SKILL.md", "---\nname: nova\ndescription: Uma skill nova.\n---\n\nCorpo.\n");
  picker.answers.push_back(QString::fromStdString(folder.string()));

  window.importFile();
  EXPECT_TRUE(picker.requests.back().folders);
  EXPECT_EQ(picker.requests.back().message,
            "Selecione a pasta que contém SKILL.md. Verifique scripts e segredos antes de copiar.");
  ASSERT_TRUE(window.importing());
  const int started = tasks.started;
  window.refresh();     // dropped: an import runs
  window.importFile();  // and no second import starts
  EXPECT_EQ(tasks.started, started);
  EXPECT_EQ(picker.requests.size(), 1u);

  clock.current = clock.current.addSecs(100);
  // Steps through the import alone. Its landing clears `importing` before it asks for the reload,
  // which would otherwise be dropped like the one above.
  ASSERT_TRUE(tasks.runNext());  // the import
  EXPECT_FALSE(window.importing());
  EXPECT_EQ(window.syncStatus().nextSync(), clock.current.addSecs(3));
  EXPECT_TRUE(window.itemList().loading());  // its own reload was made
  tasks.runAll();
  // The search “antiga” would hide the new skill, so the reload that selects it also empties the
  // search.
  EXPECT_EQ(window.itemList().filter(), "");
  EXPECT_EQ(window.itemList().selection(), "skills/nova");
  EXPECT_TRUE(std::filesystem::exists(home / "library" / "skills" / "nova" / "SKILL.md"));
}

TEST_F(LibraryViewStateTest, AFailedSkillImportShowsTheProblem) {
  LibraryViewState& window = shown();
  window.navigation().navigate(Page::library(Kind::skills));
  // A folder without SKILL.md is not a skill, so the import fails and, with nothing copied, no
  // reload follows.
  write(user / "vazia" / "README.md", "nada");
  picker.answers.push_back(QString::fromStdString((user / "vazia").string()));
  window.importFile();
  tasks.runAll();
  EXPECT_FALSE(window.importing());
  EXPECT_TRUE(window.problem().has_value());
  EXPECT_FALSE(window.itemList().loading());
}

TEST_F(LibraryViewStateTest, ComingToTheFrontReloadsOnlyWithoutASheetAndClosingTheSheetReloads) {
  Item item = memory("nota", "Nota", 10);
  LibraryViewState& window = shown();
  window.navigation().edit(item);
  EXPECT_EQ(window.navigation().panel()->draft(), Draft::editing(item));
  const int before = tasks.started;

  window.activated();
  EXPECT_EQ(tasks.started, before);
  // Closing does two things in one call: it drops the panel and then reloads, picking up what
  // changed while activations were being ignored.
  window.sheetClosed();
  EXPECT_FALSE(window.navigation().panel().has_value());
  EXPECT_EQ(tasks.started, before + 1);
  tasks.runAll();
  window.activated();
  EXPECT_EQ(tasks.started, before + 2);
}

TEST_F(LibraryViewStateTest, ASavedItemGoesToTheHeadShowsItsPageAndSelectsIt) {
  Item old = memory("nota", "Nota", 30);
  memory("outra", "Outra", 10);
  skill("pdf", 20);
  LibraryViewState& window = shown(Kind::skills);
  window.itemList().setFilter("pdf");

  // The library is written directly, as the editor does, and the window learns of it through
  // didSave alone. No task is run in this test after that, so the order checked below comes from
  // putting the item in the list, not from a listing.
  Item saved = library.save(Kind::memories, "nota", "Nota nova", "Texto novo.", old.version);
  window.didSave(saved);
  EXPECT_EQ(itemIds(), (Ids{"memories/nota", "memories/outra", "skills/pdf"}));
  EXPECT_EQ(window.itemList().items().front().title, "Nota nova");
  EXPECT_EQ(window.navigation().page(), Page::library(Kind::memories));
  EXPECT_EQ(window.itemList().filter(), "");
  EXPECT_EQ(window.itemList().selection(), "memories/nota");
  EXPECT_EQ(window.syncStatus().nextSync(), clock.current.addSecs(3));

  window.itemList().setFilter("texto novo");  // the saved copy is the one searched
  EXPECT_EQ(visibleIds(), Ids{"memories/nota"});

  window.added("memories/outra");
  EXPECT_EQ(window.itemList().filter(), "");
  EXPECT_EQ(window.itemList().selection(), "memories/outra");
  window.followLink(saved);
  EXPECT_EQ(window.itemList().selection(), "memories/nota");
}

TEST_F(LibraryViewStateTest, RevealingShowsTheItemsFileAndReportsAnItemThatHasNone) {
  Item pdf = skill("pdf", 10);
  LibraryViewState& window = shown();
  window.reveal(pdf);
  EXPECT_EQ(files.revealed, std::vector<std::filesystem::path>{home / "library" / "skills" / "pdf" / "SKILL.md"});

  Item bad = pdf;
  // The name breaks the library's naming rule, so asking for its file fails. The failure becomes
  // the window's problem, and the count of revealed files stays at one.
  bad.name = "../fora";
  window.reveal(bad);
  EXPECT_EQ(window.problem(), "Use até 64 letras minúsculas, números e hífens. Verifique nomes reservados.");
  EXPECT_EQ(files.revealed.size(), 1u);

  window.openLibraryFolder();
  EXPECT_EQ(files.opened, std::vector<std::filesystem::path>{home / "library"});
}

TEST_F(LibraryViewStateTest, WithRealThreadsAReloadLandsAndResultsAfterTheWindowClosedAreDropped) {
  memory("nota", "Nota", 10);
  ThreadTaskRunner threads;
  // Built by hand instead of through make(), to swap the stepped `tasks` for a runner with real
  // threads.
  state = std::make_unique<LibraryViewState>(
      library, Kind::memories, LibraryViewState::Services{*settings, clock, threads, picker, files, gateway});
  state->shown();
  ASSERT_TRUE(waitFor([&] { return state->itemList().initialized(); }));
  EXPECT_EQ(state->itemList().selection(), "memories/nota");

  state->refresh();
  state.reset();  // closed while the reload runs
  // Serves events long enough for the late result to arrive. The test passes by getting through
  // this without touching the state that is gone; there is no value left to compare.
  serveEvents(100);
  SUCCEED();
}

}  // namespace

namespace {

// Dark artwork is used if it exists and light artwork replaces it otherwise. The light scheme has
// no such fallback: with dark artwork alone it gives nothing, and the caller keeps the icon.
TEST(IconArtwork, TheDarkSchemeFallsBackToTheLightArtworkAndNeitherLeavesTheIcon) {
  const std::filesystem::path dark = "/r/brand-dark.png", light = "/r/brand-light.png";
  EXPECT_EQ(iconArtwork(true, dark, light), dark);
  EXPECT_EQ(iconArtwork(false, dark, light), light);
  EXPECT_EQ(iconArtwork(true, std::nullopt, light), light);
  EXPECT_EQ(iconArtwork(false, dark, std::nullopt), std::nullopt);
  EXPECT_EQ(iconArtwork(true, std::nullopt, std::nullopt), std::nullopt);
}

}  // namespace

}  // namespace quillbay::app
