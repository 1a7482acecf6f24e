#pragma once

#include "usage/UsageEvent.h"

#include <optional>
#include <string_view>

namespace quillbay {

// An RFC 3339 date-time: full date, "T", time with or without fractional seconds, and "Z" or a
// numeric offset. Strict (no lower-case separators, no missing zone); kept to the millisecond,
// further digits truncated. Pure.
std::optional<UsageTime> parseTimestamp(std::string_view text);

} // namespace quillbay
