/*
 * Pins the contents of the catalog tables and the behaviour of its search. The tables are checked
 * for order, for icons that exist and for server sources that parse into the intended definitions;
 * the search runs through a list of filters with the ids each must return.
 */
#include "app/screens/catalog/Listing.h"

#include "app/kit/Provider.h"
#include "app/kit/Symbols.h"
#include "core/store/ServerDefinition.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quillbay::app {

using quillbay::Kind;

namespace {

QStringList ids(const QList<Listing>& rows) {
  QStringList result;
  for (const Listing& row : rows) result << row.id;
  return result;
}

TEST(ListingTest, TablesInDisplayOrder) {
  // The order is part of the check, since the tables promise display order: adding or moving a row
  // means changing these lists too.
  EXPECT_EQ(ids(Listing::skills()), (QStringList{"frontend-design", "figma", "vercel-react-best-practices", "pdf",
                                                 "gh-fix-ci", "web-design-guidelines", "docx"}));
  EXPECT_EQ(ids(Listing::servers()),
            (QStringList{"figma", "linear", "notion", "openai-docs", "mcp-docs", "playwright"}));
  EXPECT_EQ(Listing::skills()[2].title, "React e Next.js");
  EXPECT_EQ(Listing::skills()[3].description, "Extraia texto e tabelas, combine arquivos e preencha formulários.");
  EXPECT_EQ(Listing::servers()[5].source, "npx -y @playwright/mcp@latest");
  // A symbol name without a code point, such as a misspelt one, fails here with the name in the
  // message.
  for (const QList<Listing>* table : {&Listing::skills(), &Listing::servers()})
    for (const Listing& row : *table) EXPECT_TRUE(kit::Symbols::codePoint(row.symbol)) << row.symbol.toStdString();
}

// Each endpoint is its vendor's https host with the path /mcp, recognised as that vendor's, and parses
// into an HTTP definition without a token variable, named by the row's id.
TEST(ListingTest, ServerSourcesBecomeTheirDefinitions) {
  // Matched to the table by position. The empty provider marks the row whose source is a command
  // and so belongs to no vendor's host.
  const std::vector<std::pair<QString, std::optional<kit::Provider>>> expected{
      {"figma", kit::Provider::figma},        {"linear", kit::Provider::linear}, {"notion", kit::Provider::notion},
      {"openai-docs", kit::Provider::openai}, {"mcp-docs", kit::Provider::mcp},  {"playwright", std::nullopt}};
  // Must stop the test on a mismatch, because the loop indexes both lists with the same i.
  ASSERT_EQ(Listing::servers().size(), qsizetype(expected.size()));
  for (qsizetype i = 0; i < Listing::servers().size(); ++i) {
    const Listing& row = Listing::servers()[i];
    SCOPED_TRACE(row.id.toStdString());
    EXPECT_EQ(row.id, expected[size_t(i)].first);
    EXPECT_EQ(kit::provider::server(row.source), expected[size_t(i)].second);
    quillbay::ServerDefinition definition(row.source.toStdString(), row.id.toStdString(), "");
    EXPECT_EQ(definition.name(), row.id.toStdString());
    nlohmann::json json = nlohmann::json::parse(definition.json());
    if (expected[size_t(i)].second) {
      EXPECT_TRUE(row.source.startsWith("https://") && row.source.endsWith("/mcp"));
      // Reading with a default makes an absent key fail the comparison instead of throwing.
      EXPECT_EQ(json.value("type", ""), "http");
      EXPECT_EQ(json.value("url", ""), row.source.toStdString());
      EXPECT_FALSE(json.contains("tokenEnv"));
    } else {
      EXPECT_EQ(json.value("type", ""), "stdio");
      EXPECT_EQ(json.value("command", ""), "npx");
      // The command line is split at its spaces: npx becomes the command and the two remaining
      // words its arguments, in order.
      EXPECT_EQ(json["args"], nlohmann::json::parse(R"(["-y", "@playwright/mcp@latest"])"));
    }
  }
}

TEST(ListingTest, FilterOverTitleIdDescriptionAndSource) {
  struct Case {
    Kind kind;
    QString filter;
    QStringList ids;
  };
  // Taken from the tables, so the cases that expect everything stay right when a row is added.
  const QStringList allSkills = ids(Listing::skills());
  const QStringList allServers = ids(Listing::servers());
  // The cases cover each searched field. "MCP.LINEAR" and "npx" can match through the source
  // alone, "documentação" through the description alone. "word  " fails on its second space, as
  // the joined text has a single one after Word.
  const std::vector<Case> cases{
      {Kind::skills, "", allSkills},
      {Kind::mcps, "", allServers},
      {Kind::memories, "", allServers},  // any kind but skills shows the servers
      {Kind::skills, "REACT", {"vercel-react-best-practices"}},
      {Kind::skills, "next.js", {"vercel-react-best-practices"}},
      {Kind::skills, "vercel", {"vercel-react-best-practices", "web-design-guidelines"}},  // id, then source
      {Kind::skills, "figma", {"figma"}},
      {Kind::mcps, "figma", {"figma"}},
      {Kind::mcps, "npx", {"playwright"}},
      {Kind::mcps, "MCP.LINEAR", {"linear"}},
      {Kind::skills, " ", allSkills},  // untrimmed: the joined text always holds spaces
      {Kind::skills, "word  ", {}},    // nor trimmed when it has more
      {Kind::skills, "kubernetes", {}},
      {Kind::skills, "direção", {"frontend-design"}},
      {Kind::skills, "DIREÇÃO", {"frontend-design"}},
      {Kind::skills, "direcao", {}},  // diacritics count
      {Kind::mcps, "documentação", {"openai-docs", "mcp-docs"}},
  };
  // The quotes in the message make filters of spaces readable when a case fails.
  for (const Case& c : cases)
    EXPECT_EQ(ids(catalog::entries(c.kind, c.filter)), c.ids)
        << quillbay::id(c.kind) << " '" << c.filter.toStdString() << "'";
}

}  // namespace

}  // namespace quillbay::app
