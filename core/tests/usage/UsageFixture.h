/*
 * Builds inputs for the usage tests: times parsed from text, and single log lines as compact JSON
 * in two agents' layouts. Each line builder returns one dump() without a trailing newline. The
 * codex builders put their payload into the outer record through codexLine. An optional parameter
 * left empty omits its key instead of writing null, so a test can cover an absent field.
 */
#pragma once

#include "core/usage/SessionScan.h"
#include "core/usage/Timestamp.h"

#include <nlohmann/json.hpp>

#include <ctime>
#include <stdexcept>
#include <string>

namespace quillbay::testing {

using nlohmann::json;

// Throws on unparsable text, so a mistyped literal stops the test with that text in the message.
inline UsageTime at(const std::string& text) {
    std::optional<UsageTime> time = parseTimestamp(text);
    if (!time) throw std::invalid_argument("bad test time " + text);
    return *time;
}

// RFC 3339 in UTC with milliseconds.
inline std::string stamp(UsageTime time) { return formatTimestamp(time); }

// Claude Code's assistant line calling one tool.
inline std::string toolUse(const std::string& time, const std::string& id, const std::string& name,
                           json input = json::object()) {
    return json{
        {"timestamp", time},
        {"type", "assistant"},
        {"message", {{"content", json::array({{{"type", "tool_use"}, {"id", id}, {"name", name}, {"input", input}}})}}}}
        .dump();
}

// Claude Code's user line with the result of one call.
inline std::string toolResult(const std::string& time, const std::string& id, std::optional<bool> isError) {
    json item{{"type", "tool_result"}, {"tool_use_id", id}, {"content", "ok"}};
    // The recogniser reads a missing flag as success, the same as an explicit false.
    if (isError) item["is_error"] = *isError;
    return json{{"timestamp", time}, {"type", "user"}, {"message", {{"content", json::array({item})}}}}.dump();
}

inline std::string codexLine(const std::string& time, const std::string& type, json payload) {
    return json{{"timestamp", time}, {"type", type}, {"payload", std::move(payload)}}.dump();
}

inline std::string toolCallEnd(const std::string& time, const std::string& id, const std::string& server,
                               const std::string& tool, std::optional<json> result) {
    json payload{{"type", "mcp_tool_call_end"}, {"call_id", id}, {"invocation", {{"server", server}, {"tool", tool}}}};
    // Without a result the recogniser records the call with an unknown outcome, neither failed nor
    // succeeded.
    if (result) payload["result"] = *result;
    return codexLine(time, "event_msg", payload);
}

inline std::string functionCall(const std::string& time, const std::string& id, const std::string& name,
                                std::optional<std::string> arguments = std::nullopt,
                                std::optional<std::string> space = std::nullopt) {
    json payload{{"type", "function_call"}, {"name", name}, {"call_id", id}};
    // The arguments are JSON text held in a string, which the recogniser has to parse a second
    // time.
    if (arguments) payload["arguments"] = *arguments;
    if (space) payload["namespace"] = *space;
    return codexLine(time, "response_item", payload);
}

}  // namespace quillbay::testing
