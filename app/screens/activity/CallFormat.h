#pragma once

// How the activity view writes durations and call times.
#include <QString>

#include <unicode/locid.h>

#include <string>

namespace quillbay::app {

// Whole milliseconds in `locale` (grouping separator, ties to even) followed by " ms".
QString durationText(double milliseconds, const icu::Locale& locale = icu::Locale::getDefault());

// A call's time, `at` milliseconds after 1970-01-01 UTC: day, abbreviated month, hour and minute
// in the window's locale, at the wall time of `zone` (a zone name; empty: the user's zone) as the
// system's zone data has it. Empty for a time the clock cannot hold.
QString callTimeText(double at, const char* locale = "pt_BR", const std::string& zone = "");

}  // namespace quillbay::app
