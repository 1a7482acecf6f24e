#pragma once

// Local dates and UTC offsets from the system's own zone data (the TZif files under /usr/share/zoneinfo
// that the C library, `date` and Git read), not ICU's built-in copy, which lags behind the system's.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillbay {

class LocalZone {
public:
    // The user's zone as the C library finds it: `TZ` (a zone name, ":name", an absolute path or a
    // POSIX rule such as "EST5EDT,M3.2.0,M11.1.0"; empty means UTC), else /etc/localtime; UTC when
    // neither can be read. Looked up again on every call, read again when `TZ` or the file changed.
    static std::shared_ptr<const LocalZone> system();
    // The zone `name` under the system's zone folder (`TZDIR`, else /usr/share/zoneinfo), else read
    // as a POSIX rule, else UTC, as the C library does. Empty: system(). A name with a ".."
    // component reads no file.
    static std::shared_ptr<const LocalZone> named(const std::string& name);

    // Seconds east of UTC in effect at `time` (seconds since 1970-01-01 UTC).
    int offset(std::int64_t time) const;
    // The local calendar date holding `time`.
    std::chrono::year_month_day date(std::int64_t time) const;
    // The first instant whose local date is `day`, even when its midnight was skipped; none for a
    // day the zone leaves out altogether (a jump over a whole date).
    std::optional<std::int64_t> startOfDay(std::chrono::year_month_day day) const;

    // The same for points of the system clock (whole seconds; sub-second parts are kept).
    int offset(std::chrono::system_clock::time_point time) const;
    std::chrono::year_month_day date(std::chrono::system_clock::time_point time) const;
    // The start of the day holding `time`, never after it.
    std::chrono::system_clock::time_point startOfDay(std::chrono::system_clock::time_point time) const;

    struct Rule;  // a POSIX rule, for the times after the file's last transition
    LocalZone();
    ~LocalZone();

private:
    struct Transition {
        std::int64_t at;
        int offset;
    };
    std::vector<Transition> transitions_;   // ascending
    int initial_ = 0;                       // before the first transition
    std::unique_ptr<Rule> rule_;            // absent: the last transition's offset holds for ever
    std::optional<std::int64_t> ruleFrom_;  // the file's last transition: the rule holds from there on

    static std::shared_ptr<LocalZone> fromFile(const std::string& path);
    static std::shared_ptr<LocalZone> fromRule(const std::string& text);
    static std::shared_ptr<LocalZone> utc();
    static std::shared_ptr<const LocalZone> resolve(const std::string& value, bool fromEnvironment);
    // The instants in (from, to] at which the offset changes, ascending.
    std::vector<std::int64_t> changes(std::int64_t from, std::int64_t to) const;
};

}  // namespace quillbay
