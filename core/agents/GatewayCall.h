#pragma once

// One MCP tool call that the gateway tool forwarded and logged, one JSON object per line in
// home/activity/<yyyy-MM-dd>.jsonl (the UTC day). The application only reads this log.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillbay {

// An instant as seconds since 1970-01-01 UTC held in a double, like the log's own numbers.
using CallDate = std::chrono::time_point<std::chrono::system_clock, std::chrono::duration<double>>;

struct GatewayCall {
    double at = 0;       // milliseconds since 1970-01-01 UTC
    std::string agent;   // the agent's raw value
    std::string server;  // "quillbay" for the library's own tools
    std::string tool;
    double durationMs = 0;
    bool ok = false;
    bool cached = false;

    // `at` divided by 1000, in seconds after 1970-01-01 UTC.
    CallDate date() const { return CallDate(std::chrono::duration<double>(at / 1000)); }

    // One log line as a call: an object holding all seven keys with their JSON types (a number,
    // three strings, a number, two Booleans); other keys are ignored. None for anything else.
    static std::optional<GatewayCall> decoded(std::string_view line);

    bool operator==(const GatewayCall&) const = default;
};

// The reader's bounds: days visited (today first), calls returned, bytes read from each day's tail.
inline constexpr int callLogDays = 7;
inline constexpr std::size_t callLogLimit = 100;
inline constexpr std::size_t callLogTailBytes = 8 * 1024 * 1024 + 1024;

// The day file's name for an instant: "yyyy-MM-dd" in UTC (Gregorian, POSIX digits) and ".jsonl".
std::string callLogFileName(std::chrono::system_clock::time_point instant);

}  // namespace quillbay
