#include "app/window/tests/WindowFixture.h"

#include "app/window/ItemListState.h"
#include "app/window/NavigationState.h"

namespace quillbay::app {

using quillbay::Item;
using quillbay::Kind;

namespace {

using Ids = std::vector<std::string>;

// An item list on its own, beside the navigation whose kind it shows.
class ItemListStateTest : public WindowFixture {
protected:
  NavigationState navigation{Kind::memories};
  std::unique_ptr<ItemListState> itemList;

  ItemListState& made() {
    itemList = std::make_unique<ItemListState>(library, navigation, tasks);
    return *itemList;
  }

  // The list after its first reload.
  ItemListState& loaded() {
    made().reload();
    tasks.runAll();
    return *itemList;
  }
};

TEST_F(ItemListStateTest, TheSearchIsCaseInsensitiveKeepsDiacriticsAndMovesAHiddenSelection) {
  memory("deploy", "Deploy do site", 40);
  memory("acento", "Deplóy com acento", 30);
  memory("reuniao", "Reunião", 20);
  memory("espaco", "Espaço duplo", 10);
  ItemListState& list = loaded();
  list.setSelection("memories/reuniao");

  list.setFilter("deploy");
  EXPECT_EQ(visibleIds(list), Ids{"memories/deploy"});
  EXPECT_EQ(list.selection(), "memories/deploy");  // the hidden selection moved to the first match

  list.setFilter("REUNIÃO");
  EXPECT_EQ(visibleIds(list), Ids{"memories/reuniao"});
  list.setFilter("reuniao");  // the name matches; the title's diacritic does not matter then
  EXPECT_EQ(visibleIds(list), Ids{"memories/reuniao"});
  list.setFilter("Texto de Reunião");  // the body is searched
  EXPECT_EQ(visibleIds(list), Ids{"memories/reuniao"});

  list.setFilter("ço ");  // never trimmed
  EXPECT_EQ(visibleIds(list), Ids{"memories/espaco"});
  EXPECT_EQ(list.filter(), "ço ");

  list.setFilter("nada disso");
  EXPECT_TRUE(visibleIds(list).empty());
  EXPECT_FALSE(list.selection().has_value());

  list.setFilter("acento");
  EXPECT_EQ(list.selection(), "memories/acento");
  list.setFilter("");  // clearing the search keeps the new selection
  EXPECT_EQ(list.selection(), "memories/acento");
  EXPECT_EQ(visibleIds(list).size(), 4u);
}

TEST_F(ItemListStateTest, ChangingKindClearsTheSearchAndSelectsTheKindsFirstItem) {
  memory("nota", "Nota", 10);
  skill("pdf", 30);
  skill("planilha", 20);
  ItemListState& list = loaded();
  list.setFilter("nota");

  navigation.navigate(Page::library(Kind::skills));
  EXPECT_EQ(navigation.kind(), Kind::skills);
  EXPECT_EQ(navigation.page(), Page::library(Kind::skills));
  EXPECT_EQ(list.filter(), "");
  EXPECT_EQ(list.selection(), "skills/planilha");

  navigation.navigate(Page::usage());  // a page without a kind keeps the kind
  EXPECT_EQ(navigation.kind(), Kind::skills);
  navigation.navigate(Page::library(Kind::mcps));
  EXPECT_FALSE(list.selection().has_value());  // no servers
  navigation.navigate(Page::library(Kind::memories));
  EXPECT_EQ(list.selection(), "memories/nota");
}

// The work ahead runs in the reload's work before the listing; what it gives back lands on the main
// thread before the list changes, even when the listing fails. A reload asked for meanwhile is dropped.
TEST_F(ItemListStateTest, WorkAheadOfAReloadRunsInItsWorkerAndLandsFirstEvenWhenTheListingFails) {
  memory("nota", "Nota", 10);
  ItemListState& list = made();
  std::vector<std::string> heard;
  QObject::connect(&list, &ItemListState::itemsChanged, [&] { heard.push_back("items"); });
  QObject::connect(&list, &ItemListState::reloadFailed,
                   [&](const QString& error) { heard.push_back("failed " + error.toStdString()); });
  auto ahead = [&]() -> std::function<void()> {
    heard.push_back("ahead");
    return [&] { heard.push_back(std::string("landed, ") + (list.items().empty() ? "empty" : "listed")); };
  };

  list.reload(std::nullopt, ahead);
  list.reload(std::nullopt, [&]() -> std::function<void()> {
    heard.push_back("second");
    return {};
  });
  EXPECT_EQ(tasks.started, 1);
  EXPECT_TRUE(list.loading());
  ASSERT_TRUE(tasks.runNext([&] { heard.push_back("meanwhile"); }));
  EXPECT_EQ(heard, (Ids{"ahead", "meanwhile", "landed, empty", "items"}));
  EXPECT_EQ(list.selection(), "memories/nota");
  EXPECT_TRUE(list.initialized());
  EXPECT_FALSE(list.loading());

  heard.clear();
  write(home / "library" / "memories" / "notas.txt", "solta");
  list.reload(std::nullopt, ahead);
  tasks.runAll();
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[1], "landed, listed");
  EXPECT_TRUE(heard[2].starts_with("failed Arquivo inesperado: ")) << heard[2];
  EXPECT_EQ(itemIds(list), Ids{"memories/nota"});
  EXPECT_EQ(list.selection(), "memories/nota");
}

TEST_F(ItemListStateTest, AReloadSelectingAnItemClearsTheSearchAndAPutItemGoesToTheHeadOnce) {
  Item old = memory("nota", "Nota", 30);
  memory("outra", "Outra", 10);
  ItemListState& list = loaded();
  list.setFilter("outra");
  ASSERT_EQ(list.selection(), "memories/outra");

  Item saved = library.save(Kind::memories, "nota", "Nota nova", "Texto novo.", old.version);
  list.put(saved);
  EXPECT_EQ(itemIds(list), (Ids{"memories/nota", "memories/outra"}));
  EXPECT_EQ(list.items().front().title, "Nota nova");
  EXPECT_EQ(list.filter(), "outra");  // the search is the caller's to clear
  EXPECT_EQ(visibleIds(list), Ids{"memories/outra"});

  list.reload("memories/nota");
  tasks.runAll();
  EXPECT_EQ(list.filter(), "");
  EXPECT_EQ(list.selection(), "memories/nota");
}

}  // namespace

}  // namespace quillbay::app
