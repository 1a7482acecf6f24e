/*
 * Checks the access rules as plain functions over values: items, lists of disabled names and a map
 * from server to blocked tools, with no widget involved. Several tests apply edits in turn to one
 * list or map, so their later expectations rest on the calls before them. Texts shown to the user
 * are compared whole, so rewording one means changing it here too.
 */
#include "app/screens/access/AccessRules.h"
#include "core/agents/AgentAccess.h"

#include <gtest/gtest.h>

namespace quillbay::app {

using namespace accessRules;

namespace {

Item item(Kind kind, std::string name) {
  Item result{};
  result.kind = kind;
  result.name = std::move(name);
  return result;
}

TEST(AccessRules, CountsIgnoreStaleNamesAndOtherKinds) {
  std::vector<Item> items{item(Kind::skills, "a"), item(Kind::mcps, "a"), item(Kind::skills, "b"),
                          item(Kind::skills, "c")};
  // Three skills less the one named "b" leaves 2; the MCP item also named "a" is not counted.
  EXPECT_EQ(countText(items, Kind::skills, {"b"}), "2 de 3");
  // "gone" matches no item. Subtracting the length of the list would give 1 here.
  EXPECT_EQ(countText(items, Kind::skills, {"b", "gone"}), "2 de 3");
  EXPECT_EQ(countText(items, Kind::mcps, {"b"}), "1 de 1");
  // The repeated name still switches off one item; subtracting the list's length would give -1.
  EXPECT_EQ(countText(items, Kind::mcps, {"a", "a"}), "0 de 1");
  EXPECT_EQ(itemsOf(items, Kind::memories).size(), 0u);
}

TEST(AccessRules, SwitchingOffAppendsOnceAndOnRemovesEveryOccurrence) {
  std::vector<std::string> disabled{"x", "docs", "y", "docs"};
  // Both stored "docs" go and a single one is appended, which is why "y" moves ahead of it.
  setEnabled(disabled, "docs", false);
  EXPECT_EQ(disabled, (std::vector<std::string>{"x", "y", "docs"}));
  setEnabled(disabled, "x", false);
  EXPECT_EQ(disabled, (std::vector<std::string>{"y", "docs", "x"}));
  disabled.push_back("docs");
  // The list is y, docs, x, docs at this point, and the names left keep their order.
  setEnabled(disabled, "docs", true);
  EXPECT_EQ(disabled, (std::vector<std::string>{"y", "x"}));
  EXPECT_TRUE(isEnabled(disabled, "docs"));
  EXPECT_FALSE(isEnabled(disabled, "x"));
}

// Names are refused rather than trimmed, compared with case, and limited to 128 characters.
TEST(AccessRules, BlockTakesOnlyNewValidNamesAsTyped) {
  Denied denied{{"docs", {"read_memory"}}};
  struct Case {
    std::string name;
    bool allowed;
  } cases[] = {
      {"", false},
      {"two words", false},
      {" read", false},
      {"read ", false},
      {std::string(129, 'a'), false},
      {std::string(128, 'a'), true},
      {"read_memory", false},  // already blocked here
      {"Read_memory", true},
      {"a.b-c_1", true},
      {"ação", false},
  };
  // EXPECT lets the remaining rows run after a failure, and the streamed name tells which row
  // failed.
  for (const Case& c : cases) EXPECT_EQ(canBlock(denied, "docs", c.name), c.allowed) << c.name;
  EXPECT_TRUE(canBlock(denied, ownServer, "read_memory"));  // blocked on another server only
}

TEST(AccessRules, ShownToolsAreSortedWhileTheStoredListKeepsItsOrder) {
  Denied denied;
  block(denied, "docs", "zeta");
  block(denied, "docs", "Alpha");
  block(denied, "docs", "_x");
  block(denied, "docs", "-1");
  EXPECT_EQ(denied["docs"], (std::vector<std::string>{"zeta", "Alpha", "_x", "-1"}));
  // The order is by character code: "-" is 45, "A" 65, "_" 95 and "z" 122.
  EXPECT_EQ(shownTools(denied, "docs"), (std::vector<std::string>{"-1", "Alpha", "_x", "zeta"}));
  denied["docs"].push_back("zeta");  // a repeat in a stored file: shown once, counted twice
  EXPECT_EQ(shownTools(denied, "docs").size(), 4u);
  EXPECT_EQ(toolRulesTitle(denied, "docs"), "Ferramentas bloqueadas em docs · 5");
  EXPECT_EQ(toolRulesTitle(denied, "none"), "Ferramentas bloqueadas em none · 0");
}

TEST(AccessRules, AllowRemovesEveryOccurrenceAndTheLastToolsKey) {
  Denied denied{{"docs", {"a", "b", "a"}}, {"other", {"a"}}};
  allow(denied, "docs", "a");
  EXPECT_EQ(denied["docs"], std::vector<std::string>{"b"});
  allow(denied, "docs", "b");
  // Asks with contains, because operator[] would itself create the key being looked for.
  EXPECT_FALSE(denied.contains("docs"));
  allow(denied, "missing", "a");
  EXPECT_FALSE(denied.contains("missing"));
  EXPECT_EQ(denied["other"], std::vector<std::string>{"a"});
}

TEST(AccessRules, ToolRulesOnlyForEnabledServersInGatewayMode) {
  AgentAccess settings;
  settings.disabledServers = {"off"};
  // A new AgentAccess has the gateway off, so the same item is refused here and accepted once the
  // flag is set.
  EXPECT_FALSE(showsToolRules(item(Kind::mcps, "docs"), settings));
  settings.gateway = true;
  EXPECT_TRUE(showsToolRules(item(Kind::mcps, "docs"), settings));
  EXPECT_FALSE(showsToolRules(item(Kind::mcps, "off"), settings));
  EXPECT_FALSE(showsToolRules(item(Kind::skills, "docs"), settings));
  EXPECT_EQ(toolHint(ownServer), "search_memories, search_skills, read_memory, save_memory");
  EXPECT_EQ(toolHint("docs"), "Use o nome original exibido em Atividade.");
}

TEST(AccessRules, TheShippedToolIsInUseOnlyForItsExactPath) {
  std::optional<ManagedGateway> shipped = ManagedGateway{"/opt/quillbay/Gateway/quillbay", "1.4.0", "v22.11.0"};
  EXPECT_TRUE(usesShippedTool(shipped, "/opt/quillbay/Gateway/quillbay"));
  // Differs from the shipped path only in the case of one letter.
  EXPECT_FALSE(usesShippedTool(shipped, "/opt/quillbay/gateway/quillbay"));
  EXPECT_FALSE(usesShippedTool(std::nullopt, "/opt/quillbay/Gateway/quillbay"));
  EXPECT_EQ(shippedToolLabel(*shipped), "CLI do app 1.4.0 · Node.js v22.11.0");
}

}  // namespace

}  // namespace quillbay::app
