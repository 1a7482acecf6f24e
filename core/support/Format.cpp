#include "core/support/Format.h"

#include "core/support/LocalZone.h"

#include <unicode/dtptngen.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <map>
#include <memory>

namespace quillbay::format {

namespace {

std::string utf8(const icu::UnicodeString& text) {
    std::string result;
    text.toUTF8String(result);
    return result;
}

icu::Locale localeOf(const char* locale) { return locale ? icu::Locale(locale) : icu::Locale::getDefault(); }

}  // namespace

std::string percent(double fraction, const char* locale) {
    UErrorCode status = U_ZERO_ERROR;
    // The percent unit only adds the sign, so the scale does the multiplying: 0.0625 becomes 6.25,
    // and the tie rounds to the even digit, giving 6.2 with the locale's separator and sign.
    icu::UnicodeString text = icu::number::NumberFormatter::withLocale(localeOf(locale))
                                  .unit(icu::NoUnit::percent())
                                  .scale(icu::number::Scale::powerOfTen(2))
                                  .precision(icu::number::Precision::maxFraction(1))
                                  .roundingMode(UNUM_ROUND_HALFEVEN)
                                  .formatDouble(fraction, status)
                                  .toString(status);
    // The fallback ignores the locale and keeps six decimals, so 0.5 gives 50.000000%.
    if (U_FAILURE(status)) return std::to_string(fraction * 100) + "%";
    return utf8(text);
}

namespace {

// Building a pattern generator and a formatter costs far more than formatting one date, and pages
// write dozens of dates at once: each thread keeps the formatters it built, one per skeleton and
// locale. They write UTC: the local wall time is the instant moved by the offset the system's zone
// data gives for it, so ICU's own, older zone data never decides an hour.
const icu::SimpleDateFormat* formatterFor(std::string_view skeleton, const char* locale) {
    icu::Locale where = localeOf(locale);
    std::string key = std::string(skeleton) + '\n' + where.getName();
    thread_local std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>> formatters;
    if (auto found = formatters.find(key); found != formatters.end()) return found->second.get();

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(where, status));
    if (U_FAILURE(status)) return nullptr;
    icu::UnicodeString pattern = generator->getBestPattern(
        icu::UnicodeString::fromUTF8(icu::StringPiece(skeleton.data(), static_cast<int32_t>(skeleton.size()))), status);
    auto formatter = std::make_unique<icu::SimpleDateFormat>(pattern, where, status);
    if (U_FAILURE(status)) return nullptr;
    formatter->adoptTimeZone(icu::TimeZone::getGMT()->clone());
    return formatters.emplace(std::move(key), std::move(formatter)).first->second.get();
}

}  // namespace

std::string date(std::chrono::system_clock::time_point time, std::string_view skeleton, const char* locale,
                 const std::string& zone) {
    const icu::SimpleDateFormat* formatter = formatterFor(skeleton, locale);
    if (!formatter) return "";
    auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    std::int64_t offset = LocalZone::named(zone)->offset(time);
    icu::UnicodeString text;
    formatter->format(static_cast<UDate>(milliseconds + offset * 1000), text);
    return utf8(text);
}

}  // namespace quillbay::format
