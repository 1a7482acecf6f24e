#pragma once

// A file's time from the kernel, on this library's clock. Pure; never throws.
#include "core/support/WallClock.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <limits>

namespace quillbay {

// Nanoseconds since the epoch, held at the ends of what 64 bits can count (about 1677 to 2262): anyone may
// stamp a file far outside that range, and the product would overflow.
inline std::int64_t fileNanoseconds(const timespec& time) {
    constexpr std::int64_t perSecond = 1'000'000'000;
    constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max() / perSecond - 1;
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min() / perSecond + 1;
    const auto seconds = static_cast<std::int64_t>(time.tv_sec);
    if (seconds > highest) return std::numeric_limits<std::int64_t>::max();
    if (seconds < lowest) return std::numeric_limits<std::int64_t>::min();
    return seconds * perSecond + time.tv_nsec;
}

inline WallClock::time_point fileTime(const timespec& time) {
    const std::chrono::nanoseconds since(fileNanoseconds(time));
    if (since >= std::chrono::duration_cast<std::chrono::nanoseconds>(WallClock::duration::max()))
        return WallClock::time_point::max();
    if (since <= std::chrono::duration_cast<std::chrono::nanoseconds>(WallClock::duration::min()))
        return WallClock::time_point::min();
    return WallClock::time_point(std::chrono::duration_cast<WallClock::duration>(since));
}

}  // namespace quillbay
