/*
 * Turns a usage report into the counts, texts, rankings and daily series of the usage page. The
 * constructor first filters the events into `shown`, splits those into `mcpCalls` and `skillUses`,
 * and derives nearly everything else from these three lists, so its steps must keep that order.
 * The order of the report's events is carried through unchanged: `recent` and the `latest` of a
 * ranking row are the newest only if the report comes newest first. The static helpers work on
 * their arguments alone.
 */
#include "core/usage/UsageFigures.h"

#include "core/support/Format.h"
#include "core/usage/UsageWindow.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

namespace quillbay {

namespace {

using EventKind = UsageEvent::Kind;

std::string number(long long value) { return std::to_string(value); }

}  // namespace

UsageFigures::UsageFigures(const UsageReport& report, std::string_view server, const std::vector<Item>& items,
                           FiguresLocale locale)
    : zone_(locale.zone) {
    std::set<std::string> names;  // std::string orders by bytes, which is code-point order for UTF-8
    // Taken from the whole report, not from the filtered events, so choosing one server does not
    // remove the others from the list.
    for (const UsageEvent& event : report.events)
        if (event.kind == EventKind::mcp) names.insert(event.name);
    servers.assign(names.begin(), names.end());

    // With a server filter, skill uses and reads drop out, even when a skill has the same name as
    // the server.
    for (const UsageEvent& event : report.events)
        if (server.empty() || (event.kind == EventKind::mcp && event.name == server)) shown.push_back(event);
    std::set<std::string> titles;
    for (const UsageEvent& event : shown) {
        if (event.kind == EventKind::mcp) {
            mcpCalls.push_back(event);
            titles.insert(event.title());
            // This tests whether an outcome is present, not its value: a successful call counts as
            // known too. The next line compares the value, and an absent outcome never equals
            // true.
            if (event.failed) ++known;
            if (event.failed == true) ++errors;
        } else {
            skillUses.push_back(event);
            if (event.kind == EventKind::read) ++reads;
        }
    }
    toolCount = static_cast<int>(titles.size());
    // The test avoids a division by zero; 3 errors in 12 known calls pass 0.25 on to the
    // formatting.
    errorRate = known == 0 ? "—" : format::percent(static_cast<double>(errors) / known, locale.numbers);
    recent.assign(shown.begin(), shown.begin() + std::min<std::size_t>(30, shown.size()));

    // A filter leaves no skill events, so the first cell then shows the number of distinct tools.
    if (server.empty()) metrics.push_back({"Usos de skills", number(skillUses.size())});
    else metrics.push_back({"Ferramentas", number(toolCount)});
    metrics.push_back({"Chamadas MCP", number(mcpCalls.size())});
    metrics.push_back({"Taxa de erro MCP", errorRate});

    long long calls = static_cast<long long>(mcpCalls.size());
    sessionFilesCaption = "Arquivos de sessão · " + number(report.files);
    // With 10 calls, 8 known outcomes and 3 errors this reads "3 erros em 8 chamadas com resultado
    // conhecido. 2 sem resultado."
    resultsCaption = number(errors) + " erros em " + number(known) + " chamadas com resultado conhecido. " +
                     number(calls - known) + " sem resultado.";
    skillsCaption = "Skills incluem " + number(static_cast<long long>(skillUses.size()) - reads) + " invocações e " +
                    number(reads) + " leituras de SKILL.md. Ler o arquivo não confirma a execução.";

    auto byName = [](const UsageEvent& event) { return event.name; };
    if (server.empty()) {
        rankings.push_back(ranking("Skills", skillUses, byName));
        rankings.push_back(ranking("Servidores MCP", mcpCalls, byName));
    }
    rankings.push_back(ranking("Ferramentas MCP", mcpCalls, [](const UsageEvent& event) { return event.title(); }));
    rankings.push_back(ranking("Atividade por agente", shown,
                               [](const UsageEvent& event) { return std::string(title(event.agent)); }));

    daily = activity(shown, report.days, zone_);
    // Under a filter `skillUses` is empty and `mcpCalls` holds one server at most, so nearly the
    // whole library would wrongly appear unused. The list stays empty instead, and the heading
    // shows 0.
    if (server.empty()) unused = unusedItems(skillUses, mcpCalls, items);
    unusedHeading = "Sem uso detectado na biblioteca (" + number(static_cast<long long>(unused.size())) + ")";
}

Ranking UsageFigures::ranking(std::string title, const std::vector<UsageEvent>& events,
                              const std::function<std::string(const UsageEvent&)>& key) {
    std::map<std::string, RankingRow> rows;  // by key, so equal counts come in key order
    for (const UsageEvent& event : events) {
        std::string k = key(event);
        // try_emplace leaves an existing row alone, so `latest` stays the date of the first event
        // with this key.
        auto [row, fresh] = rows.try_emplace(k, RankingRow{k, 0, 0, event.date});
        ++row->second.count;
        if (event.failed == true) ++row->second.errors;
    }
    Ranking result{std::move(title), {}};
    for (auto& [k, row] : rows) result.rows.push_back(std::move(row));
    // The sort must be stable to keep the map's key order among equal counts: a 2, b 5, c 2
    // becomes b, a, c.
    std::stable_sort(result.rows.begin(), result.rows.end(),
                     [](const RankingRow& a, const RankingRow& b) { return a.count > b.count; });
    return result;
}

std::vector<DayCount> UsageFigures::activity(const std::vector<UsageEvent>& events, const std::vector<UsageTime>& days,
                                             const std::string& zone) {
    std::vector<DayCount> result;
    UsageWindow window(zone);
    // Keyed by local date: an event's start of day equals an entry exactly when their dates are the
    // same and the entry is that date's start.
    std::unordered_map<std::int64_t, std::size_t> index;
    for (UsageTime day : days) {
        // result.size() is read before the push below, so it is this day's own index. A day that
        // does not begin at its local start gets no index entry and keeps zero counts; of two
        // entries for the same date, the first takes the events.
        if (window.startOfDay(day) == day) index.emplace(window.date(day).time_since_epoch().count(), result.size());
        result.push_back(DayCount{day, 0, 0});
    }
    for (const UsageEvent& event : events) {
        auto found = index.find(window.date(event.date).time_since_epoch().count());
        // Events on dates outside the given days are left out of the series.
        if (found == index.end()) continue;
        DayCount& count = result[found->second];
        if (event.kind == EventKind::mcp) ++count.callCount;
        else ++count.useCount;
    }
    return result;
}

std::vector<Item> UsageFigures::unusedItems(const std::vector<UsageEvent>& skillEvents,
                                            const std::vector<UsageEvent>& mcpEvents, const std::vector<Item>& items) {
    std::set<std::string> skills, servers;
    for (const UsageEvent& event : skillEvents) skills.insert(event.name);
    for (const UsageEvent& event : mcpEvents) servers.insert(event.name);
    std::vector<Item> result;
    for (const Item& item : items) {
        // Names must match exactly. The constructor's `skillUses` include reads, so reading a
        // skill's SKILL.md is enough to keep it off this list. Items of other kinds are never
        // listed.
        if ((item.kind == Kind::skills && !skills.contains(item.name)) ||
            (item.kind == Kind::mcps && !servers.contains(item.name)))
            result.push_back(item);
    }
    return result;
}

std::string UsageFigures::rowCount(const RankingRow& row) { return number(row.count); }

std::optional<std::string> UsageFigures::rowErrors(const RankingRow& row) {
    if (row.errors <= 0) return std::nullopt;
    return number(row.errors) + " erros";
}

std::string UsageFigures::mainLine(const UsageEvent& event) { return event.title(); }

std::string UsageFigures::secondLine(const UsageEvent& event) {
    std::string_view kind = event.kind == EventKind::mcp ? "MCP" : event.kind == EventKind::skill ? "Skill" : "Leitura";
    return std::string(title(event.agent)) + " · " + std::string(kind);
}

std::optional<std::string> UsageFigures::outcome(const UsageEvent& event) {
    if (!event.failed) return std::nullopt;
    // The dereference matters: `event.failed` alone would only tell that an outcome is known.
    return *event.failed ? "Erro" : "Sucesso";
}

std::string UsageFigures::unusedRow(const Item& item) { return std::string(title(item.kind)) + " · " + item.name; }

std::string UsageFigures::dateText(UsageTime time) const { return format::date(time, "dMMMjmm", "pt_BR", zone_); }

}  // namespace quillbay
