/*
 * Formats counts and dates through ICU and converts the results to QString. The formatters are
 * local statics, built on first use and shared by later calls. When ICU fails, a count falls back
 * to plain digits and a date to an empty string.
 */
#include "window/Formats.h"

#include <unicode/dtptngen.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>

#include <memory>

namespace {

// Both string types hold UTF-16, so the units are copied as they are; the QString owns its copy
// and may outlive the ICU text.
QString qt(const icu::UnicodeString& text) {
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

const icu::Locale& windowLocale() {
  static const icu::Locale locale("pt_BR");
  return locale;
}

// Built once: the pattern generator is slow, and rows format their dates while painting.
std::unique_ptr<icu::SimpleDateFormat> makeListDateFormat() {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(windowLocale(), status));
  if (U_FAILURE(status)) return nullptr;
  // The skeleton names the wanted fields, not their order: day, short month, the locale's
  // preferred hour form and two-digit minutes. The generator turns it into a pattern for the
  // locale.
  icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(u"dMMMjmm"), status);
  if (U_FAILURE(status)) return nullptr;
  auto format = std::make_unique<icu::SimpleDateFormat>(pattern, windowLocale(), status);
  if (U_FAILURE(status)) return nullptr;
  return format;
}

}  // namespace

QString countText(std::int64_t count) {
  if (count <= 0) return {};
  static const icu::number::LocalizedNumberFormatter formatter =
      icu::number::NumberFormatter::withLocale(windowLocale());
  UErrorCode status = U_ZERO_ERROR;
  // One status serves both calls, since ICU carries an earlier failure through; a single check
  // afterwards is enough.
  icu::UnicodeString text = formatter.formatInt(count, status).toString(status);
  if (U_FAILURE(status)) return QString::number(count);
  return qt(text);
}

QString listDate(std::chrono::system_clock::time_point moment) {
  if (moment == std::chrono::system_clock::time_point::min()) return {};
  // A failed build leaves a null here for the rest of the process, so later calls return an empty
  // text too.
  static const std::unique_ptr<icu::SimpleDateFormat> format = makeListDateFormat();
  if (!format) return {};
  // ICU's UDate counts milliseconds since 1970, whatever the system clock's own resolution.
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count();
  icu::UnicodeString text;
  format->format(static_cast<UDate>(millis), text);
  return qt(text);
}
