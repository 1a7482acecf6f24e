#pragma once

#include "core/usage/UsageEvent.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillbay {

// An RFC 3339 date-time: full date, "T", time with or without fractional seconds, and "Z" or a
// numeric offset. Strict (no lower-case separators, no missing zone); kept to the millisecond,
// further digits truncated. A time the clock cannot hold (before 1677-09-21T00:12:43.146Z or after
// 2262-04-11T23:47:16.854Z) is refused. Pure.
std::optional<UsageTime> parseTimestamp(std::string_view text);
// The time as the agents write it: UTC, milliseconds and "Z" ("2026-12-19T14:05:30.250Z"). Pure.
std::string formatTimestamp(UsageTime time);

}  // namespace quillbay
