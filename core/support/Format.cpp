#include "support/Format.h"

#include <unicode/dtptngen.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace quillbay::format {

namespace {

std::string utf8(const icu::UnicodeString& text) {
    std::string result;
    text.toUTF8String(result);
    return result;
}

icu::Locale localeOf(const char* locale) { return locale ? icu::Locale(locale) : icu::Locale::getDefault(); }

} // namespace

std::string percent(double fraction, const char* locale) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text = icu::number::NumberFormatter::withLocale(localeOf(locale))
                                  .unit(icu::NoUnit::percent())
                                  .scale(icu::number::Scale::powerOfTen(2))
                                  .precision(icu::number::Precision::maxFraction(1))
                                  .roundingMode(UNUM_ROUND_HALFEVEN)
                                  .formatDouble(fraction, status)
                                  .toString(status);
    if (U_FAILURE(status)) return std::to_string(fraction * 100) + "%";
    return utf8(text);
}

std::string date(std::chrono::system_clock::time_point time, std::string_view skeleton, const char* locale,
                 const std::string& zone) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale where = localeOf(locale);
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(where, status));
    if (U_FAILURE(status)) return "";
    icu::UnicodeString pattern = generator->getBestPattern(
        icu::UnicodeString::fromUTF8(icu::StringPiece(skeleton.data(), static_cast<int32_t>(skeleton.size()))),
        status);
    icu::SimpleDateFormat formatter(pattern, where, status);
    if (U_FAILURE(status)) return "";
    if (!zone.empty()) formatter.adoptTimeZone(icu::TimeZone::createTimeZone(zone.c_str()));
    auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    icu::UnicodeString text;
    formatter.format(static_cast<UDate>(milliseconds), text);
    return utf8(text);
}

} // namespace quillbay::format
