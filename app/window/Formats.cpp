#include "app/window/Formats.h"

#include "core/support/Format.h"

#include <unicode/numberformatter.h>

#include <memory>

namespace quillbay::app {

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
  return QString::fromStdString(quillbay::format::date(moment, "dMMMjmm", "pt_BR"));
}

}  // namespace quillbay::app
