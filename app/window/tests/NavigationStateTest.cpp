/*
 * Drives a NavigationState directly, with no window, and checks the page, kind, pending page and
 * panel that each call leaves behind. Steps within a test build on one another: the state left by
 * one call is where the next begins, so moving a step changes what the later ones prove. The last
 * test also listens to the change signals, where the order of delivery matters as much as the
 * final values.
 */
#include "app/window/NavigationState.h"
#include "core/store/Draft.h"
#include "core/store/Item.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillbay::app {

using quillbay::Draft;
using quillbay::Kind;

namespace {

TEST(NavigationStateTest, PagesChangeUnlessAPageWorksAndAskBeforeDroppingUnappliedChanges) {
  NavigationState navigation(Kind::memories);
  EXPECT_EQ(navigation.page(), Page::library(Kind::memories));
  navigation.navigate(Page::agents());
  ASSERT_EQ(navigation.page(), Page::agents());

  // While working, a request to move is dropped rather than parked: pending() stays empty, and the
  // page is still agents after the work ends.
  navigation.setWorking(true);
  navigation.navigate(Page::sync());
  EXPECT_EQ(navigation.page(), Page::agents());
  EXPECT_FALSE(navigation.pending().has_value());
  navigation.setWorking(false);

  // With unapplied changes the request waits in pending() instead. Dismissing clears it but keeps
  // the changes, so the move has to be requested again below.
  navigation.setHasChanges(true);
  navigation.navigate(Page::library(Kind::skills));
  EXPECT_EQ(navigation.page(), Page::agents());
  EXPECT_EQ(navigation.pending(), Page::library(Kind::skills));
  navigation.dismissDiscard();
  EXPECT_FALSE(navigation.pending().has_value());
  EXPECT_TRUE(navigation.hasChanges());

  navigation.navigate(Page::library(Kind::skills));
  navigation.discardAndLeave();
  EXPECT_FALSE(navigation.hasChanges());
  EXPECT_FALSE(navigation.pending().has_value());
  EXPECT_EQ(navigation.page(), Page::library(Kind::skills));
  EXPECT_EQ(navigation.kind(), Kind::skills);

  navigation.configure(quillbay::Agent::codex);
  EXPECT_EQ(navigation.page(), Page::agents());
  EXPECT_EQ(navigation.requestedAgent(), quillbay::Agent::codex);
  navigation.authenticate();
  EXPECT_EQ(navigation.page(), Page::authentication());

  EXPECT_EQ(Page::library(Kind::mcps).title(), "Servidores MCP");
  EXPECT_EQ(Page::sync().title(), "Sincronização");
  EXPECT_EQ(Page::authentication().title(), "Logins MCP");
  EXPECT_NE(Page::library(Kind::mcps), Page::library(Kind::skills));
}

TEST(NavigationStateTest, AddingOpensTheEditorForAMemoryAndTheImportSheetOtherwise) {
  NavigationState navigation(Kind::memories);
  navigation.add();
  // Asserted because the next line dereferences the optional, which is undefined when it is empty.
  ASSERT_TRUE(navigation.panel().has_value());
  EXPECT_EQ(navigation.panel()->draft(), Draft::init(Kind::memories, "", std::nullopt));

  navigation.navigate(Page::library(Kind::mcps));
  navigation.add();
  EXPECT_EQ(navigation.panel(), Panel::marketplace());
  EXPECT_EQ(navigation.panel()->identity(), "marketplace");

  quillbay::Item item;
  item.kind = Kind::mcps;
  item.name = "docs";
  navigation.edit(item);
  EXPECT_EQ(navigation.panel()->draft(), Draft::editing(item));
  navigation.setPanel(std::nullopt);
  // The kind comes from the argument, not from the page: the mcps library is showing, yet a skills
  // draft opens.
  navigation.create(Kind::skills);
  EXPECT_EQ(navigation.panel()->draft(), Draft::init(Kind::skills, "", std::nullopt));
}

// The item list follows the kind after the page has moved, so the view sees the new page before the
// list it shows changes; a saved item's page is shown whatever holds the window on its page.
TEST(NavigationStateTest, TheKindFollowsThePageInASecondSignalAndASavedItemsPageIgnoresTheGuards) {
  NavigationState navigation(Kind::memories);
  std::vector<std::string> heard;
  // Each entry pairs the page with the kind as they stand during the signal, which the final
  // values could not show.
  QObject::connect(&navigation, &NavigationState::pageChanged, [&] {
    heard.push_back(navigation.page().title().toStdString() + " " + std::string(quillbay::id(navigation.kind())));
  });
  QObject::connect(&navigation, &NavigationState::kindChanged, [&] { heard.push_back("kind"); });

  navigation.navigate(Page::usage());
  navigation.navigate(Page::library(Kind::memories));
  navigation.navigate(Page::library(Kind::skills));
  // The first two moves keep the kind, so each gives one entry. Moving to skills gives two page
  // signals, first with the old kind ("Skills memories"), then with the new one, and kindChanged
  // comes last.
  EXPECT_EQ(heard, (std::vector<std::string>{"Uso memories", "Memórias memories", "Skills memories", "Skills skills",
                                             "kind"}));

  navigation.setWorking(true);
  navigation.setHasChanges(true);
  heard.clear();
  navigation.showLibrary(Kind::mcps);
  EXPECT_EQ(navigation.page(), Page::library(Kind::mcps));
  EXPECT_EQ(navigation.kind(), Kind::mcps);
  EXPECT_FALSE(navigation.pending().has_value());
  EXPECT_EQ(heard, (std::vector<std::string>{"Servidores MCP skills", "Servidores MCP mcps", "kind"}));
}

}  // namespace

}  // namespace quillbay::app
