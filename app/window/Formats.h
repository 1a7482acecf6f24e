#pragma once

#include <QString>

#include <chrono>
#include <cstdint>

namespace quillbay::app {

// Numbers and dates as the window shows them, in pt_BR through ICU (the window's locale is fixed).

// A sidebar count: the number with pt_BR digit grouping ("1.234"); empty for 0 and below, so the
// row shows no number at all.
QString countText(std::int64_t count);

// A list row's date: day, abbreviated month, hour and minutes ("19 de dez., 14:05"), in the
// user's time zone as the system's zone data has it. Empty for a time the file system did not give.
QString listDate(std::chrono::system_clock::time_point moment);

}  // namespace quillbay::app
