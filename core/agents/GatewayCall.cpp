/*
 * Turns one line of the gateway's call log into a GatewayCall and names the file that holds a
 * given day's lines. Decoding is all or nothing: a line that fails gives none instead of an error
 * or a half-filled call.
 */
#include "core/agents/GatewayCall.h"

#include "core/support/Failure.h"
#include "core/support/Json.h"

#include <cstdio>

namespace quillbay {

std::optional<GatewayCall> GatewayCall::decoded(std::string_view line) {
    std::optional<json> parsed = jsonValue(line);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const json& value = *parsed;
    // Gives null both for an absent key and for a wrong type, so "cached": 0 is treated like no
    // cached at all. The pointers lead into parsed, so values are copied out before it goes away.
    auto field = [&](const char* key, bool (json::*type)() const noexcept) -> const json* {
        auto found = value.find(key);
        return found != value.end() && ((*found).*type)() ? &*found : nullptr;
    };
    const json* at = field("at", &json::is_number);
    const json* agent = field("agent", &json::is_string);
    const json* server = field("server", &json::is_string);
    const json* tool = field("tool", &json::is_string);
    const json* durationMs = field("durationMs", &json::is_number);
    const json* ok = field("ok", &json::is_boolean);
    const json* cached = field("cached", &json::is_boolean);
    if (!at || !agent || !server || !tool || !durationMs || !ok || !cached) return std::nullopt;
    return GatewayCall{at->get<double>(),        agent->get<std::string>(), server->get<std::string>(),
                       tool->get<std::string>(), durationMs->get<double>(), ok->get<bool>(),
                       cached->get<bool>()};
}

std::string callLogFileName(std::chrono::system_clock::time_point instant) {
    using namespace std::chrono;
    // floor rounds towards the past, so an instant just before 1970 falls on 1969-12-31 and not on
    // 1970-01-01.
    year_month_day day{floor<days>(instant)};
    char name[32];
    std::snprintf(name, sizeof name, "%04d-%02u-%02u.jsonl", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    return name;
}

}  // namespace quillbay
