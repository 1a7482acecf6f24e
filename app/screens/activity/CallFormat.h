#pragma once

// How the activity view writes durations and call times.
#include <QString>

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <memory>

// Whole milliseconds in `locale` (grouping separator, ties to even) followed by " ms".
QString durationText(double milliseconds, const icu::Locale& locale = icu::Locale::getDefault());

// A call's time, `at` milliseconds after 1970-01-01 UTC: day, abbreviated month, hour and minute
// in the window's locale; `zone` none means the system's time zone.
QString callTimeText(double at, const icu::Locale& locale = icu::Locale("pt", "BR"),
                     const icu::TimeZone* zone = nullptr);
