/*
 * Turns raw millisecond numbers into display text through ICU and hands the UTF-16 result to Qt.
 * An ICU failure gives a duration without grouping, or an empty call time.
 */
#include "activity/CallFormat.h"

#include <unicode/dtptngen.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>

#include <cmath>

namespace {

QString fromUnicode(const icu::UnicodeString& text) {
  // Both sides hold UTF-16, so the buffer is copied unconverted, with its length passed because it
  // need not end in a null.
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
  if (U_FAILURE(status)) return QString::number(std::nearbyint(milliseconds), 'f', 0) + " ms";
  return fromUnicode(number) + " ms";
}

QString callTimeText(double at, const icu::Locale& locale, const icu::TimeZone* zone) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  if (U_FAILURE(status)) return {};
  // The "j" asks for the locale's preferred hour cycle: 14:05 in Brazil, 5:05 PM in the United
  // States.
  icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString("dMMMjmm"), status);
  icu::SimpleDateFormat format(pattern, locale, status);
  if (U_FAILURE(status)) return {};
  // Without this call the formatter keeps the default zone.
  if (zone) format.setTimeZone(*zone);
  icu::UnicodeString text;
  format.format(static_cast<UDate>(at), text);
  return fromUnicode(text);
}
