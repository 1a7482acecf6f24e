/*
 * Feeds small hand-written reports to UsageFigures and checks the counts, captions, rankings,
 * daily series and unused items it derives from them. The fixture's report lists its events newest
 * first, and its item list stands for the library that decides what counts as unused. The
 * constructor does the whole computation, so tests build one object and read its fields; the
 * static helpers then turn single rows and events into text. The tests vary the server filter, the
 * known outcomes and the language.
 */
#include "core/usage/UsageFigures.h"
#include "core/tests/usage/UsageFixture.h"
#include "core/usage/UsageWindow.h"

#include <gtest/gtest.h>

namespace quillbay {
namespace {

using namespace testing;
using EventKind = UsageEvent::Kind;

// The tool is absent for skills and reads. The outcome has three states: true is an error, false a
// success, and nullopt means no result is known.
UsageEvent event(Agent agent, EventKind kind, std::string name, std::optional<std::string> tool,
                 std::optional<bool> failed, const std::string& date) {
    return UsageEvent{agent, at(date), kind, std::move(name), std::move(tool), failed};
}

// The braces value-initialise the item, so the fields not set here do not hold indeterminate
// values.
Item item(Kind kind, std::string name) {
    Item result{};
    result.kind = kind;
    result.name = std::move(name);
    return result;
}

// Fixed, so that day limits and number formats do not depend on the machine running the tests.
const FiguresLocale utc{"UTC", "en"};

class Figures : public ::testing::Test {
protected:
    // The days run from 13 to 19 December, so the linear call of the 10th is in the events but
    // belongs to none of the days.
    UsageReport report{
        {
            event(Agent::claude, EventKind::mcp, "github", "create_issue", true, "2026-12-19T10:00:00Z"),
            event(Agent::codex, EventKind::mcp, "github", "create_issue", false, "2026-12-19T09:00:00Z"),
            event(Agent::claude, EventKind::skill, "pdf", std::nullopt, std::nullopt, "2026-12-18T12:00:00Z"),
            event(Agent::codex, EventKind::read, "pdf", std::nullopt, std::nullopt, "2026-12-18T11:00:00Z"),
            event(Agent::codex, EventKind::mcp, "Zeta", "search", std::nullopt, "2026-12-17T08:00:00Z"),
            event(Agent::claude, EventKind::mcp, "linear", "list", std::nullopt, "2026-12-10T08:00:00Z"),
        },
        3,
        false,
        UsageWindow("UTC").days(at("2026-12-19T15:00:00Z"), 7)};
    // "pdf" is here both as a skill, which the report uses, and as a server, which it does not.
    std::vector<Item> items{item(Kind::skills, "pdf"),  item(Kind::memories, "notes"), item(Kind::skills, "docx"),
                            item(Kind::mcps, "github"), item(Kind::mcps, "pdf"),       item(Kind::mcps, "linear")};
};

// Flattens a ranking to "title:key=count/errors", so one comparison covers the order, the numbers
// and the title.
std::vector<std::string> keys(const Ranking& ranking) {
    std::vector<std::string> result;
    for (const RankingRow& row : ranking.rows)
        result.push_back(ranking.title + ":" + row.key + "=" + std::to_string(row.count) + "/" +
                         std::to_string(row.errors));
    return result;
}

TEST_F(Figures, EverythingWithoutAFilter) {
    UsageFigures figures(report, "", items, utc);
    // Capitals sort before small letters, hence Zeta ahead of github.
    EXPECT_EQ(figures.servers, (std::vector<std::string>{"Zeta", "github", "linear"}));
    EXPECT_EQ(figures.shown.size(), 6u);
    EXPECT_EQ(figures.skillUses.size(), 2u);
    EXPECT_EQ(figures.mcpCalls.size(), 4u);
    // Of the four MCP calls only the two to github have a known outcome, and one of them failed.
    // The rate is 1 of 2, or 50%, not 1 of 4.
    EXPECT_EQ(figures.known, 2);
    EXPECT_EQ(figures.errors, 1);
    EXPECT_EQ(figures.reads, 1);
    EXPECT_EQ(figures.toolCount, 3);
    ASSERT_EQ(figures.metrics.size(), 3u);
    EXPECT_EQ(figures.metrics[0].title, "Usos de skills");
    EXPECT_EQ(figures.metrics[0].value, "2");
    EXPECT_EQ(figures.metrics[1].title, "Chamadas MCP");
    EXPECT_EQ(figures.metrics[1].value, "4");
    EXPECT_EQ(figures.metrics[2].title, "Taxa de erro MCP");
    EXPECT_EQ(figures.metrics[2].value, "50%");
    EXPECT_EQ(figures.sessionFilesCaption, "Arquivos de sessão · 3");
    EXPECT_EQ(figures.resultsCaption, "1 erros em 2 chamadas com resultado conhecido. 2 sem resultado.");
    EXPECT_EQ(figures.skillsCaption,
              "Skills incluem 1 invocações e 1 leituras de SKILL.md. Ler o arquivo não confirma a execução.");

    ASSERT_EQ(figures.rankings.size(), 4u);
    // One invocation and one read of the same skill add up to a single row of 2.
    EXPECT_EQ(keys(figures.rankings[0]), std::vector<std::string>{"Skills:pdf=2/0"});
    EXPECT_EQ(keys(figures.rankings[1]),
              (std::vector<std::string>{"Servidores MCP:github=2/1", "Servidores MCP:Zeta=1/0",
                                        "Servidores MCP:linear=1/0"}));
    EXPECT_EQ(keys(figures.rankings[2]),
              (std::vector<std::string>{"Ferramentas MCP:github / create_issue=2/1",
                                        "Ferramentas MCP:Zeta / search=1/0", "Ferramentas MCP:linear / list=1/0"}));
    // The agent ranking counts skill uses along with calls: Claude Code has github, pdf and
    // linear.
    EXPECT_EQ(keys(figures.rankings[3]),
              (std::vector<std::string>{"Atividade por agente:Claude Code=3/1", "Atividade por agente:Codex=3/0"}));
    const RankingRow& github = figures.rankings[1].rows[0];
    // The row keeps the later of its two calls, the one at 10:00 and not the one at 09:00.
    EXPECT_EQ(github.latest, at("2026-12-19T10:00:00Z"));
    EXPECT_EQ(UsageFigures::rowErrors(github), "1 erros");
    // A row without errors gives no text at all, not "0 erros".
    EXPECT_EQ(UsageFigures::rowErrors(figures.rankings[1].rows[1]), std::nullopt);
    EXPECT_EQ(UsageFigures::rowCount(github), "2");
    // The date is written in Portuguese even though the locale here is "en".
    EXPECT_EQ(figures.dateText(github.latest), "19 de dez., 10:00");

    // The linear call lies before the window's days: counted nowhere in the series.
    ASSERT_EQ(figures.daily.size(), 7u);
    std::vector<std::pair<int, int>> daily;
    for (const DayCount& day : figures.daily) daily.emplace_back(day.callCount, day.useCount);
    // Pairs of calls and skill uses. Index 4 is 17 December with the Zeta call, index 5 the 18th
    // with the invocation and the read, index 6 the 19th with both github calls.
    EXPECT_EQ(daily, (std::vector<std::pair<int, int>>{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 0}, {0, 2}, {2, 0}}));
    EXPECT_EQ(figures.daily[6].day, at("2026-12-19T00:00:00Z"));

    // A skill and a server of one name are judged against their own kind only.
    std::vector<std::string> unused;
    for (const Item& i : figures.unused) unused.push_back(UsageFigures::unusedRow(i));
    // The memory "notes" is not listed although no event names it: only skills and servers are
    // judged.
    EXPECT_EQ(unused, (std::vector<std::string>{"Skills · docx", "Servidores MCP · pdf"}));
    EXPECT_EQ(figures.unusedHeading, "Sem uso detectado na biblioteca (2)");

    ASSERT_EQ(figures.recent.size(), 6u);
    EXPECT_EQ(UsageFigures::mainLine(figures.recent[0]), "github / create_issue");
    EXPECT_EQ(UsageFigures::secondLine(figures.recent[0]), "Claude Code · MCP");
    EXPECT_EQ(UsageFigures::secondLine(figures.recent[2]), "Claude Code · Skill");
    EXPECT_EQ(UsageFigures::secondLine(figures.recent[3]), "Codex · Leitura");
    EXPECT_EQ(UsageFigures::mainLine(figures.recent[3]), "pdf");
    EXPECT_EQ(UsageFigures::outcome(figures.recent[0]), "Erro");
    EXPECT_EQ(UsageFigures::outcome(figures.recent[1]), "Sucesso");
    EXPECT_EQ(UsageFigures::outcome(figures.recent[4]), std::nullopt);
}

TEST_F(Figures, OneServerChosen) {
    UsageFigures figures(report, "github", items, utc);
    // The server list ignores the filter, so the other servers can still be chosen.
    EXPECT_EQ(figures.servers, (std::vector<std::string>{"Zeta", "github", "linear"}));
    EXPECT_EQ(figures.shown.size(), 2u);
    EXPECT_TRUE(figures.skillUses.empty());
    // With a server chosen, the first metric counts its tools in place of skill uses. Both github
    // calls use create_issue, so the value is 1.
    EXPECT_EQ(figures.metrics[0].title, "Ferramentas");
    EXPECT_EQ(figures.metrics[0].value, "1");
    // The skill and server rankings are left out, and only tools and agents remain.
    ASSERT_EQ(figures.rankings.size(), 2u);
    EXPECT_EQ(figures.rankings[0].title, "Ferramentas MCP");
    EXPECT_EQ(figures.rankings[1].title, "Atividade por agente");
    EXPECT_TRUE(figures.unused.empty());
    // The daily series follows the filter too: the two skill uses of the 18th are gone.
    EXPECT_EQ(figures.daily[6].callCount, 2);
    EXPECT_EQ(figures.daily[5].useCount, 0);
}

TEST_F(Figures, EmptyReportUnknownOutcomesAndTheRecentCap) {
    UsageReport empty{{}, 0, true, report.days};
    UsageFigures none(empty, "", items, utc);
    EXPECT_TRUE(none.servers.empty());
    // With no known outcome there is nothing to divide by, so a dash stands for the rate instead
    // of 0%.
    EXPECT_EQ(none.errorRate, "—");
    EXPECT_EQ(none.metrics[0].value, "0");
    for (const Ranking& ranking : none.rankings) EXPECT_TRUE(ranking.rows.empty());
    for (const DayCount& day : none.daily) EXPECT_EQ(day.callCount + day.useCount, 0);
    // Without events, the six items less the memory are all unused.
    EXPECT_EQ(none.unused.size(), 5u);

    UsageReport unknown{{}, 1, false, report.days};
    // Calls alone do not give a rate: all 45 lack a result, so the dash stays. The recent list
    // stops at 30 while the metric still counts 45.
    for (int i = 0; i < 45; ++i)
        unknown.events.push_back(event(Agent::codex, EventKind::mcp, "s", "t", std::nullopt, "2026-12-19T10:00:00Z"));
    UsageFigures figures(unknown, "", {}, utc);
    EXPECT_EQ(figures.errorRate, "—");
    EXPECT_EQ(figures.resultsCaption, "0 erros em 0 chamadas com resultado conhecido. 45 sem resultado.");
    EXPECT_EQ(figures.recent.size(), 30u);
    EXPECT_EQ(figures.metrics[1].value, "45");  // no grouping

    UsageReport thirds{{}, 1, false, report.days};
    for (std::optional<bool> failed :
         {std::optional<bool>(true), std::optional<bool>(false), std::optional<bool>(false)})
        thirds.events.push_back(event(Agent::codex, EventKind::mcp, "s", "t", failed, "2026-12-19T10:00:00Z"));
    // One error in three is 33.3%, shown with one decimal and with the decimal mark of the
    // language.
    EXPECT_EQ(UsageFigures(thirds, "", {}, {"UTC", "pt_BR"}).errorRate, "33,3%");
    EXPECT_EQ(UsageFigures(thirds, "", {}, {"UTC", "en"}).errorRate, "33.3%");
}

}  // namespace
}  // namespace quillbay
