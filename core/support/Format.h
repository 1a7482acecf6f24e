#pragma once

// Numbers and dates written the way a locale writes them, through ICU.
#include <chrono>
#include <string>
#include <string_view>

namespace quillbay::format {

// `fraction` times 100 with the locale's percent sign, at most one fraction digit (none when it would
// be zero), rounded half to even. `locale`: an ICU locale id; none means the user's default locale.
std::string percent(double fraction, const char* locale = nullptr);

// A point in time by an ICU skeleton ("dMMMjmm": "19 de dez., 14:05" in pt_BR), in `locale`, at the
// wall time of the zone `zone` as the system's zone data has it (empty: the user's zone, LocalZone::system()).
std::string date(std::chrono::system_clock::time_point time, std::string_view skeleton, const char* locale,
                 const std::string& zone = "");

}  // namespace quillbay::format
