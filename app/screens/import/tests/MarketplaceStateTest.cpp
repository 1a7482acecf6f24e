/*
 * Drives a MarketplaceState as the sheet would and checks its members, its signals and the files
 * in the library. Repositories are published by the fixture and fetched through the task runner,
 * so a test triggers an action, calls settle() to serve the event loop, and then reads the
 * outcome. sheet() builds the state and puts fresh spies on its signals, so the counts belong to
 * the sheet made last. Refusals of a typed command come at once and need no settling.
 */
#include "app/screens/import/MarketplaceState.h"
#include "core/store/RepositoryImport.h"

#include "app/support/ThreadTaskRunner.h"

#include "app/screens/import/tests/ImportFixture.h"
#include "app/testsupport/WaitFor.h"

#include <QSignalSpy>
#include <nlohmann/json.hpp>

namespace quillbay::app {

using Tab = MarketplaceState::Tab;

namespace {

const QString usage = "Use autor/repositório, um link do GitHub ou npx skills add autor/repositório.";
const QString cannotDownload =
    "Não foi possível baixar o repositório. Confira o endereço, o acesso público e a instalação do Git.";

// The states are locals of the test bodies, so they go before the fixture's `tasks`, which has to
// outlive them.
class MarketplaceStateTest : public ImportFixture {
protected:
  std::unique_ptr<MarketplaceState> sheet(Kind kind, std::set<std::string> installed = {}) {
    auto state = std::make_unique<MarketplaceState>(library, kind, std::move(installed), tasks, git);
    // Replacing the spies drops the counts of an earlier sheet, so a test with two sheets must
    // read the first one's counts before it makes the second.
    added = std::make_unique<QSignalSpy>(state.get(), &MarketplaceState::added);
    dismissed = std::make_unique<QSignalSpy>(state.get(), &MarketplaceState::dismiss);
    return state;
  }

  // Serves the event loop until the sheet has neither a fetch nor an install running.
  static void settle(const MarketplaceState& state) {
    // An action sets its flag before it returns, so this cannot pass too early. In the catalog
    // flow one callback clears the fetch and starts the install, so the loop sees no moment
    // between the two with both flags off. A timeout marks the test as failed but returns from
    // settle() alone.
    ASSERT_TRUE(waitFor([&] { return !state.fetching() && !state.saving(); }, 20000));
  }

  // Needs a result unless nothing is ticked. selected() is an ordered set, so the names come in
  // index order, not in the order of ticking.
  static std::vector<std::string> tickedNames(const MarketplaceState& state) {
    std::vector<std::string> names;
    for (int index : state.selected()) names.push_back(state.result()->choices()[size_t(index)].name());
    return names;
  }

  ThreadTaskRunner tasks;
  std::unique_ptr<QSignalSpy> added;
  std::unique_ptr<QSignalSpy> dismissed;
};

TEST_F(MarketplaceStateTest, BrowsingPreselectsWhatTheCommandRequestsAndIsNotInstalled) {
  publishSkills("owner/one", {"solo"});
  // The repeated beta gives two choices of one name, so a request for beta has to end in a single
  // tick.
  publishSkills("owner/many", {"alpha", "beta", "gamma", "beta"});
  struct Case {
    std::string input;
    std::set<std::string> installed;
    std::vector<std::string> ticked;
    std::optional<QString> problem;
  };
  // `ticked` is in index order: "-s gamma --skill alpha" still yields alpha, gamma. A requested
  // name that is installed is neither ticked nor missing, so with alpha installed and alpha and
  // delta requested there is no tick, and the problem comes from delta.
  const std::vector<Case> cases{
      {"owner/one", {}, {"solo"}, {}},  // the only choice
      {"owner/one", {"solo"}, {}, {}},  // unless installed
      {"owner/many", {}, {}, {}},       // several, none requested
      {"https://github.com/owner/many.git", {"beta"}, {}, {}},
      {"npx skills add owner/many -s gamma --skill alpha -y", {}, {"alpha", "gamma"}, {}},
      {"npx skills add owner/many -s alpha -s gamma", {"alpha"}, {"gamma"}, {}},  // requested but installed
      {"npx skills add owner/many -s beta -s delta", {}, {"beta"}, MarketplaceState::missingRequested},
      {"npx skills add owner/many -s alpha -s delta", {"alpha"}, {}, MarketplaceState::missingRequested},
      {"owner/absent", {}, {}, cannotDownload},
      {"", {}, {}, usage},  // Return in an empty field is not blocked
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    auto state = sheet(Kind::skills, c.installed);
    state->setTab(Tab::github);
    state->setInput(QString::fromStdString(c.input));
    state->search();
    settle(*state);
    EXPECT_EQ(state->problem(), c.problem);
    if (c.problem == cannotDownload || c.problem == usage) {
      EXPECT_EQ(state->result(), nullptr);
      continue;
    }
    ASSERT_NE(state->result(), nullptr);
    EXPECT_EQ(tickedNames(*state), c.ticked);
  }
  EXPECT_TRUE(leftovers().empty()) << "every released import removes its clone";
}

TEST_F(MarketplaceStateTest, OneTickPerNameAndInstalledChoicesStayUnticked) {
  publishSkills("owner/many", {"alpha", "beta", "gamma", "beta"});
  auto state = sheet(Kind::skills, {"gamma"});
  state->setInput("owner/many");
  state->search();
  settle(*state);
  ASSERT_NE(state->result(), nullptr);
  // Sorted by name, stable: alpha 0, beta 1, beta 2, gamma 3.
  EXPECT_EQ(state->result()->choices()[1].name(), "beta");
  EXPECT_EQ(state->addSelectedLabel(), "Adicionar");
  state->setTicked(1, true);
  state->setTicked(2, true);
  EXPECT_EQ(state->selected(), (std::set<int>{2})) << "ticking the second beta unticks the first";
  state->setTicked(3, true);
  EXPECT_EQ(state->selected(), (std::set<int>{2})) << "an installed choice cannot be ticked";
  state->setTicked(0, true);
  EXPECT_EQ(state->addSelectedLabel(), "Adicionar (2)");
  // Index 1 carries no tick here; the one on 2 goes because both are named beta.
  state->setTicked(1, false);
  EXPECT_EQ(state->selected(), (std::set<int>{0})) << "unticking a name unticks each choice of it";

  // The search covers the name and the detail, without trimming.
  state->setFilter("SKILL BETA");
  EXPECT_EQ(state->visibleChoices(), (std::vector<int>{1, 2}));
  state->setFilter("gamma ");
  EXPECT_EQ(state->visibleChoices(), (std::vector<int>{3}));
  state->setFilter("");
  EXPECT_EQ(state->visibleChoices(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(MarketplaceStateTest, InstallsTheTicksInIndexOrderAndReportsTheLowest) {
  publishSkills("owner/five", {"a-one", "b-two", "c-three", "d-four", "e-five"});
  auto state = sheet(Kind::skills);
  state->setInput("owner/five");
  state->search();
  settle(*state);
  // Ticked as 4, 1, 2 but kept in a set as 1, 2, 4, so b-two is the first choice passed to save()
  // and gives the id in added().
  for (int index : {4, 1, 2}) state->setTicked(index, true);
  EXPECT_EQ(state->addSelectedLabel(), "Adicionar (3)");
  state->addSelected();
  // Read before the event loop runs: save() sets its flag before it returns.
  EXPECT_EQ(state->progress(), "Adicionando…");
  settle(*state);
  ASSERT_EQ(added->count(), 1);
  EXPECT_EQ(added->at(0).at(0).toString(), "skills/b-two");
  EXPECT_EQ(dismissed->count(), 1);
  EXPECT_EQ(stored(Kind::skills), (std::vector<std::string>{"b-two", "c-three", "e-five"}));
  EXPECT_EQ(quillbay::testing::readText(library.root() / "skills" / "e-five" / "scripts" / "run.sh"), "echo e-five\n")
      << "a skill comes with its helper files";
}

TEST_F(MarketplaceStateTest, AFailedInstallKeepsTheSheetAsItWas) {
  publishSkills("owner/two", {"kept", "taken"});
  // The sheet below is told of no installed names, so it allows the tick on taken and the refusal
  // has to come from the library.
  library.save(Kind::skills, "taken", "", skillText("taken"), std::nullopt);
  auto state = sheet(Kind::skills);  // the window's list is older than the library
  state->setInput("owner/two");
  state->search();
  settle(*state);
  state->setTicked(0, true);
  state->setTicked(1, true);
  // A search narrows the list but not the install: addSelected() goes by the ticks, not by what is
  // visible.
  state->setFilter("ta");
  state->addSelected();
  settle(*state);
  EXPECT_EQ(state->problem(), "Identificador duplicado ou já adicionado: taken");
  EXPECT_EQ(added->count(), 0);
  EXPECT_EQ(dismissed->count(), 0);
  EXPECT_NE(state->result(), nullptr);
  EXPECT_EQ(state->selected(), (std::set<int>{0, 1}));
  EXPECT_EQ(state->filter(), "ta");
  EXPECT_EQ(stored(Kind::skills), std::vector<std::string>{"taken"}) << "all or nothing";
}

TEST_F(MarketplaceStateTest, ClosingDuringAFetchLeavesNoMessageAndInstallsNothing) {
  publishSkills("anthropics/skills", {"pdf", "docx"});
  const Listing& pdf = Listing::skills()[3];
  ASSERT_EQ(pdf.id, "pdf");
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "sheet destroyed" : "sheet hidden");
    std::filesystem::remove(temp / "started");
    closeGate();
    auto state = sheet(Kind::skills);
    state->addRow(pdf);
    EXPECT_TRUE(state->fetching());
    EXPECT_EQ(state->progress(), "Buscando no GitHub…");
    // Waits until the clone is under way, so the stop meets a running fetch and not one still to
    // start.
    ASSERT_TRUE(waitFor([&] { return cloneStarted(); }));
    if (destroy) state.reset();
    else state->cancelFetch();
    openGate();
    // Gives a late callback the time to arrive; checking at once would pass even if one were still
    // on its way.
    serveEvents(400);
    if (state) {
      EXPECT_FALSE(state->fetching());
      EXPECT_EQ(state->problem(), std::nullopt);
      EXPECT_EQ(state->result(), nullptr);
      EXPECT_FALSE(state->saving());
    }
    EXPECT_EQ(added->count(), 0);
    EXPECT_TRUE(stored(Kind::skills).empty());
  }
  EXPECT_TRUE(waitFor([&] { return leftovers().empty(); })) << "the stopped clone leaves nothing behind";
}

TEST_F(MarketplaceStateTest, CatalogSkillInstallsOnlyAnExactlySingleMatch) {
  const Listing& pdf = Listing::skills()[3];
  const Listing& docx = Listing::skills()[6];
  ASSERT_EQ(docx.id, "docx");
  publish("anthropics/skills", [&](const Path& work) {
    quillbay::testing::writeText(work / "skills" / "pdf" / "SKILL.md", skillText("pdf"));
    quillbay::testing::writeText(work / "skills" / "docx" / "SKILL.md", skillText("docx"));
    // A second folder with the same skill name makes docx match twice, while pdf matches once.
    quillbay::testing::writeText(work / "other" / "docx" / "SKILL.md", skillText("docx"));
  });
  auto state = sheet(Kind::skills);
  // The GitHub tab's earlier results, ticks and search are cleared by the fetch.
  state->setTab(Tab::github);
  state->setInput("anthropics/skills");
  state->search();
  settle(*state);
  state->setFilter("pdf");
  state->setTab(Tab::catalog);
  state->addRow(docx);
  settle(*state);
  EXPECT_EQ(state->problem(), MarketplaceState::unavailableSkill) << "two skills named docx";
  EXPECT_EQ(state->result(), nullptr);
  EXPECT_TRUE(state->selected().empty());

  state->addRow(pdf);
  settle(*state);
  EXPECT_EQ(state->tab(), Tab::catalog);
  EXPECT_EQ(state->result(), nullptr);
  ASSERT_EQ(added->count(), 1);
  EXPECT_EQ(added->at(0).at(0).toString(), "skills/pdf");
  EXPECT_EQ(stored(Kind::skills), std::vector<std::string>{"pdf"});
  // The install's worker lets the clone go as it finishes.
  EXPECT_TRUE(waitFor([&] { return leftovers().empty(); })) << "the clone was kept for the install, then released";

  auto other = sheet(Kind::skills);
  publishSkills("openai/skills", {"figma-tools"});
  // The ids are compared whole: figma-tools does not stand in for figma.
  other->addRow(Listing::skills()[1]);
  settle(*other);
  EXPECT_EQ(other->problem(), MarketplaceState::unavailableSkill) << "no skill named figma";
}

TEST_F(MarketplaceStateTest, CatalogServerIsNamedByTheRowsId) {
  auto state = sheet(Kind::mcps);
  // A server row goes straight to the parser without a fetch, with its id as the identifier and no
  // variables.
  state->addRow(Listing::servers()[3]);
  settle(*state);
  ASSERT_EQ(added->count(), 1);
  EXPECT_EQ(added->at(0).at(0).toString(), "mcps/openai-docs");
  EXPECT_EQ(nlohmann::json::parse(quillbay::testing::readText(library.root() / "mcps" / "openai-docs.json")),
            nlohmann::json::parse(R"({"type": "http", "url": "https://developers.openai.com/mcp"})"));

  // This sheet too is made without installed names, so the duplicate is found by the install and
  // not by the sheet. Its spies are new, hence the count of 0 below.
  auto again = sheet(Kind::mcps);
  again->addRow(Listing::servers()[3]);
  settle(*again);
  EXPECT_EQ(again->problem(), "Identificador duplicado ou já adicionado: openai-docs");
  EXPECT_EQ(added->count(), 0);
}

TEST_F(MarketplaceStateTest, TabSwitchClearsTheProblemAndSearchButKeepsResultsAndTicks) {
  publishSkills("owner/one", {"solo"});
  auto state = sheet(Kind::mcps);
  EXPECT_EQ(state->tabs(), (std::vector<Tab>{Tab::catalog, Tab::github, Tab::command}));
  EXPECT_EQ(sheet(Kind::skills)->tabs(), (std::vector<Tab>{Tab::catalog, Tab::github}));
  publish("owner/servers", [](const Path& work) {
    quillbay::testing::writeText(work / ".mcp.json", R"({"mcpServers": {"docs": {"url": "https://example.com/mcp"}}})");
  });
  state->setTab(Tab::github);
  state->setInput("owner/servers");
  state->search();
  settle(*state);
  ASSERT_NE(state->result(), nullptr);
  EXPECT_EQ(state->selected(), (std::set<int>{0}));
  state->setFilter("docs");
  // The pipe makes the parser refuse, which sets a problem without a fetch or an install. The
  // result stays, since the command fields do not touch it.
  state->setCommand("echo |");
  state->addCommand();
  EXPECT_TRUE(state->problem());
  state->setTab(Tab::command);
  EXPECT_EQ(state->problem(), std::nullopt);
  EXPECT_EQ(state->filter(), "");
  state->setTab(Tab::github);
  EXPECT_NE(state->result(), nullptr);
  EXPECT_EQ(state->selected(), (std::set<int>{0}));

  // Editing the repository clears the results, ticks, problem and search.
  state->setFilter("docs");
  state->setInput("owner/other");
  EXPECT_EQ(state->result(), nullptr);
  EXPECT_TRUE(state->selected().empty());
  EXPECT_EQ(state->filter(), "");
}

TEST_F(MarketplaceStateTest, CommandPreviewFollowsEveryEditAndNeverShowsAnError) {
  struct Case {
    QString command, identifier, variables;
    // No name stands for a text the parser refuses; `json` is then not read.
    std::optional<std::string> name;
    std::string json;
  };
  // The first two rows share a URL: without an identifier the name is derived as linear, while "
  // equipe " is trimmed and wins over it. The variable ends up as tokenEnv.
  const std::vector<Case> cases{
      {"https://mcp.linear.app/mcp", "", "", "linear", R"({"type": "http", "url": "https://mcp.linear.app/mcp"})"},
      {"https://mcp.linear.app/mcp", " equipe ", "LINEAR_TOKEN", "equipe",
       R"({"type": "http", "url": "https://mcp.linear.app/mcp", "tokenEnv": "LINEAR_TOKEN"})"},
      {"npx -y @playwright/mcp@latest", "", "", "playwright",
       R"({"type": "stdio", "command": "npx", "args": ["-y", "@playwright/mcp@latest"], "env": []})"},
      {"claude mcp add fs -- npx -y server-fs /tmp", "", "", "fs",
       R"({"type": "stdio", "command": "npx", "args": ["-y", "server-fs", "/tmp"], "env": []})"},
      {"npx server | tee log", "", "", std::nullopt, ""},
      {"   ", "", "", std::nullopt, ""},
  };
  // One state runs through all the rows, so a value left over from the row before would show.
  auto state = sheet(Kind::mcps);
  state->setTab(Tab::command);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command.toStdString());
    state->setCommand(c.command);
    state->setIdentifier(c.identifier);
    state->setVariables(c.variables);
    std::optional<ServerDefinition> preview = state->preview();
    EXPECT_EQ(state->problem(), std::nullopt);
    ASSERT_EQ(preview.has_value(), c.name.has_value());
    if (!preview) continue;
    EXPECT_EQ(preview->name(), *c.name);
    EXPECT_EQ(nlohmann::json::parse(preview->json()), nlohmann::json::parse(c.json));
  }
}

TEST_F(MarketplaceStateTest, AddCommandShowsTheParsersRefusalOrInstalls) {
  auto state = sheet(Kind::mcps);
  state->setTab(Tab::command);
  state->setCommand("   ");  // spaces enable the button; the parser refuses
  state->addCommand();
  EXPECT_EQ(state->problem(), "Cole uma URL HTTP ou um comando simples, sem credenciais, pipes ou redirecionamentos.");
  state->setCommand("npx -y @playwright/mcp@latest");
  EXPECT_EQ(state->problem(), std::nullopt);
  // Without an identifier this command would be named playwright, as the preview cases show.
  state->setIdentifier("navegador");
  state->addCommand();
  settle(*state);
  ASSERT_EQ(added->count(), 1);
  EXPECT_EQ(added->at(0).at(0).toString(), "mcps/navegador");
  EXPECT_EQ(stored(Kind::mcps), std::vector<std::string>{"navegador"});
}

}  // namespace

}  // namespace quillbay::app
