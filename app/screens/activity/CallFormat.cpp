/*
 * Turns the raw numbers of a logged call into the short texts the activity view shows. Both
 * functions report trouble through the text alone: a duration falls back to ungrouped digits, a
 * time to an empty string.
 */
#include "app/screens/activity/CallFormat.h"

#include "core/support/Format.h"

#include <unicode/numberformatter.h>

#include <chrono>
#include <cmath>
#include <cstdint>

namespace quillbay::app {

namespace {

// Copies the UTF-16 units with an explicit length, as ICU's buffer need not end in a null.
QString fromUnicode(const icu::UnicodeString& text) {
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

}  // namespace

QString durationText(double milliseconds, const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString number = icu::number::NumberFormatter::withLocale(locale)
                                  .precision(icu::number::Precision::integer())
                                  .roundingMode(UNUM_ROUND_HALFEVEN)
                                  .formatDouble(milliseconds, status)
                                  .toString(status);
  // Under the default rounding mode nearbyint also takes ties to even, so 2.5 still gives "2 ms".
  if (U_FAILURE(status)) return QString::number(std::nearbyint(milliseconds), 'f', 0) + " ms";
  return fromUnicode(number) + " ms";
}

QString callTimeText(double at, const char* locale, const std::string& zone) {
  using namespace std::chrono;
  // Nanoseconds since 1970 hold about 292 years either side (1677 to 2262): further times are not shown.
  constexpr double limit = static_cast<double>(duration_cast<milliseconds>(system_clock::duration::max()).count());
  // Must precede the casts: NaN has no integer value, and 1e17 ms would overflow as nanoseconds.
  if (!std::isfinite(at) || at > limit || at < -limit) return {};
  system_clock::time_point moment{duration_cast<system_clock::duration>(milliseconds(static_cast<std::int64_t>(at)))};
  return QString::fromStdString(quillbay::format::date(moment, "dMMMjmm", locale, zone));
}

}  // namespace quillbay::app
