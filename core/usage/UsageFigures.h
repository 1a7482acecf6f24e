#pragma once

#include "core/store/Item.h"
#include "core/usage/UsageReport.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbay {

// One row of a ranking: the events sharing a key.
struct RankingRow {
    std::string key;
    int count = 0;
    int errors = 0;    // those whose outcome is a failure
    UsageTime latest;  // the date of the first of them, the newest
};

struct Ranking {
    std::string title;
    std::vector<RankingRow> rows;  // most events first; equal counts by key
};

// One day of the daily series.
struct DayCount {
    UsageTime day;
    int callCount = 0;  // MCP calls
    int useCount = 0;   // skill uses and SKILL.md reads
};

struct Metric {
    std::string title;
    std::string value;
};

// Where the figures are written: the time zone of the days (a zone name; empty: the user's) and the
// locale of the error rate (none: the user's own). Dates are always written in pt_BR.
struct FiguresLocale {
    std::string zone;
    const char* numbers = nullptr;
};

// What the usage page draws from one report, a server filter ("" for everything) and the library's
// items. A plain value computed anew for every drawing; pure, never fails.
struct UsageFigures {
    UsageFigures(const UsageReport& report, std::string_view server, const std::vector<Item>& items,
                 FiguresLocale locale = {});

    std::vector<std::string> servers;   // every MCP server of the report, in code-point order
    std::vector<UsageEvent> shown;      // the events the filter keeps, newest first
    std::vector<UsageEvent> skillUses;  // skill uses and SKILL.md reads of shown
    std::vector<UsageEvent> mcpCalls;   // MCP calls of shown
    int known = 0;                      // MCP calls with an outcome
    int errors = 0;                     // MCP calls that failed
    std::string errorRate;              // "—" with no known outcome
    int reads = 0;
    int toolCount = 0;               // distinct server and tool pairs
    std::vector<UsageEvent> recent;  // the first 30 of shown
    std::vector<Metric> metrics;     // three cells

    std::string sessionFilesCaption;
    std::string resultsCaption;
    std::string skillsCaption;
    // "Skills" and "Servidores MCP" (only without a filter), "Ferramentas MCP", "Atividade por agente".
    std::vector<Ranking> rankings;
    std::vector<DayCount> daily;  // one per day of the report
    std::vector<Item> unused;     // only without a filter
    std::string unusedHeading;
    static constexpr std::string_view unusedNote = "Comparação por nome, limitada às sessões analisadas.";

    static Ranking ranking(std::string title, const std::vector<UsageEvent>& events,
                           const std::function<std::string(const UsageEvent&)>& key);
    static std::vector<DayCount> activity(const std::vector<UsageEvent>& events, const std::vector<UsageTime>& days,
                                          const std::string& zone = "");
    static std::vector<Item> unusedItems(const std::vector<UsageEvent>& skillEvents,
                                         const std::vector<UsageEvent>& mcpEvents, const std::vector<Item>& items);

    // Row texts.
    static std::string rowCount(const RankingRow& row);
    static std::optional<std::string> rowErrors(const RankingRow& row);
    static std::string mainLine(const UsageEvent& event);
    static std::string secondLine(const UsageEvent& event);
    static std::optional<std::string> outcome(const UsageEvent& event);
    static std::string unusedRow(const Item& item);
    // Day, abbreviated month, hour and minute in pt_BR.
    std::string dateText(UsageTime time) const;

private:
    std::string zone_;
};

}  // namespace quillbay
