/*
 * Turns instants, counted in seconds since 1970 UTC, into local offsets and dates, and finds where
 * offsets change and local days start. A zone comes from a TZif file, a POSIX rule text or plain
 * UTC; resolve picks the source and keeps the result in a map shared by all callers under one
 * mutex. A zone holds the file's sorted transitions and may hold a rule, which takes over from the
 * file's last transition. Offsets are the base of everything else: changes() filters its
 * candidates through offset(), and startOfDay() walks the stretches between those changes. The
 * clock overloads at the end round to whole seconds and call the integer ones.
 */
#include "core/support/LocalZone.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace quillbay {

namespace {

using namespace std::chrono;

constexpr std::int64_t daySeconds = 86'400;

// Division rounding down, where C++ rounds towards zero: one second before 1970, -1 / 86400, must
// be day -1 and not day 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01, negative before it.
std::int64_t dayNumber(int y, unsigned m, unsigned d) {
    return sys_days(year_month_day{year{y}, month{m}, day{d}}).time_since_epoch().count();
}

bool leapYear(int y) { return year{y}.is_leap(); }

}  // namespace

// std offset [dst [offset] [,start[/time],end[/time]]], offsets west of UTC as POSIX writes them.
struct LocalZone::Rule {
    // `kind` decides which fields count: 'M' uses month, week and weekday, the other two use only
    // `day`. The field order matters, since read() fills the default dates by position.
    struct When {
        char kind = 'M';  // 'J' day 1-365 without Feb 29, 'n' day 0-365, 'M' month.week.weekday
        int month = 0, week = 0, weekday = 0, day = 0;
        int time = 7200;  // local seconds after the day's midnight, may be negative or past 24 h
    };
    // Both offsets are seconds east of UTC, the opposite sign of the rule text. `summer`, `start`
    // and `end` mean something only when `daylight` is set.
    int standard = 0;  // seconds east
    bool daylight = false;
    int summer = 0;
    When start, end;

    // The instant `when` names in `y`, read in the local time whose offset is `before`.
    static std::int64_t instant(const When& when, int y, int before) {
        std::int64_t first = dayNumber(y, 1, 1), dayOf = first;
        if (when.kind == 'J') {
            // J60 is 1 March in every year, so from day 60 on a leap year needs one day more to
            // step over 29 February.
            dayOf = first + when.day - 1 + (leapYear(y) && when.day >= 60 ? 1 : 0);
        } else if (when.kind == 'n') {
            dayOf = first + when.day;
        } else {
            std::int64_t monthStart = dayNumber(y, static_cast<unsigned>(when.month), 1);
            unsigned startWeekday = weekday(sys_days(days(monthStart))).c_encoding();
            // First the month's first such weekday, then whole weeks on. M3.2.0 in 2024: 1 March
            // is a Friday (5), so 1 + (0 - 5 + 7) % 7 + 7 = 10 March.
            int d = 1 + (when.weekday - static_cast<int>(startWeekday) + 7) % 7 + (when.week - 1) * 7;
            // Week 5 means the last such weekday, so a day past the month's end steps back a week.
            // M10.5.0 in 2024 gives 34, then 27 October.
            unsigned length = static_cast<unsigned>(
                year_month_day_last(year{y}, month_day_last(month{static_cast<unsigned>(when.month)})).day());
            while (d > static_cast<int>(length)) d -= 7;
            dayOf = monthStart + d - 1;
        }
        // Local time minus its offset is UTC: 02:00 at -18000 becomes 7200 + 18000, or 07:00 UTC.
        return dayOf * daySeconds + when.time - before;
    }

    // Takes seconds already shifted to local time; a plain UTC instant can give the neighbouring
    // year around New Year.
    static int yearOf(std::int64_t local) {
        return static_cast<int>(year_month_day(sys_days(days(floorDiv(local, daySeconds)))).year());
    }

    // Summer time starts by the standard clock and ends by the summer clock, hence the different
    // offsets given to instant(). Where the start falls later in the year than the end, as in the
    // southern hemisphere, summer is everything outside the stretch from `off` to `on`.
    int offset(std::int64_t t) const {
        if (!daylight) return standard;
        int y = yearOf(t + standard);
        std::int64_t on = instant(start, y, standard), off = instant(end, y, summer);
        bool summerTime = on < off ? (on <= t && t < off) : !(off <= t && t < on);
        return summerTime ? summer : standard;
    }

    // Appends the rule's switches after `from` and up to and including `to`, unsorted. The years
    // are widened by one on each side because yearOf is given UTC instants here, and a switch can
    // fall in another UTC year than its rule year.
    void changes(std::int64_t from, std::int64_t to, std::vector<std::int64_t>& into) const {
        if (!daylight) return;
        for (int y = yearOf(from) - 1; y <= yearOf(to) + 1; ++y)
            for (std::int64_t t : {instant(start, y, standard), instant(end, y, summer)})
                if (t > from && t <= to) into.push_back(t);
    }
};

namespace {

// Reads a POSIX TZ rule; none when `text` is not one.
class RuleReader {
public:
    explicit RuleReader(std::string_view text) : text_(text) {}

    // Reads left to right and refuses any text left over. EST5EDT gives standard -18000 and, with
    // no second offset, summer one hour more, -14400.
    std::optional<LocalZone::Rule> read() {
        LocalZone::Rule rule;
        std::optional<int> west;
        if (!name() || !(west = clock(24))) return std::nullopt;
        rule.standard = -*west;
        if (at_ == text_.size()) return rule;
        if (!name()) return std::nullopt;
        rule.daylight = true;
        rule.summer = rule.standard + 3600;
        if (at_ < text_.size() && text_[at_] != ',') {
            std::optional<int> summerWest = clock(24);
            if (!summerWest) return std::nullopt;
            rule.summer = -*summerWest;
        }
        if (at_ == text_.size()) {  // no dates: the C library's default, the US rules
            // Second Sunday of March to first Sunday of November, both at 02:00 local time.
            rule.start = {'M', 3, 2, 0, 0, 7200};
            rule.end = {'M', 11, 1, 0, 0, 7200};
            return rule;
        }
        std::optional<LocalZone::Rule::When> start, end;
        if (!take(',') || !(start = when()) || !take(',') || !(end = when()) || at_ != text_.size())
            return std::nullopt;
        rule.start = *start;
        rule.end = *end;
        return rule;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;

    // Moves on only when the character matches, so callers can use it to test for optional parts.
    bool take(char c) {
        if (at_ < text_.size() && text_[at_] == c) return ++at_, true;
        return false;
    }

    // Takes at most four digits, so the value cannot overflow; a fifth stays unread and makes the
    // caller's next step fail. None when there is no digit or the value exceeds `most`.
    std::optional<int> number(int most) {
        std::size_t first = at_;
        long value = 0;
        while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_])) && at_ - first < 4)
            value = value * 10 + (text_[at_++] - '0');
        if (at_ == first || value > most) return std::nullopt;
        return static_cast<int>(value);
    }

    // Checks and skips a zone abbreviation, which is not kept. Both forms need three characters or
    // more; the count of 4 includes the opening '<', as in <-03>.
    bool name() {
        std::size_t first = at_;
        if (take('<')) {
            while (at_ < text_.size() &&
                   (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '+' || text_[at_] == '-'))
                ++at_;
            return at_ - first >= 4 && take('>');
        }
        while (at_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[at_]))) ++at_;
        return at_ - first >= 3;
    }

    // [+|-]hh[:mm[:ss]] in seconds.
    std::optional<int> clock(int hours) {
        // The sign covers the whole time, so -3:30 is -12600 and not -3 hours plus 30 minutes.
        // `hours` limits only the hour part.
        int sign = take('-') ? -1 : (take('+'), 1);
        std::optional<int> h = number(hours), m = 0, s = 0;
        if (!h) return std::nullopt;
        // Minutes and seconds may be left out, but a colon with no number from 0 to 59 after it
        // refuses the text.
        if (take(':') && (!(m = number(59)) || (take(':') && !(s = number(59))))) return std::nullopt;
        return sign * (*h * 3600 + *m * 60 + *s);
    }

    // A bare number is the zero-based day, which counts 29 February; without a /time the switch
    // stays at 02:00.
    std::optional<LocalZone::Rule::When> when() {
        LocalZone::Rule::When result;
        if (take('J')) {
            std::optional<int> d = number(365);
            if (!d || *d < 1) return std::nullopt;
            result.kind = 'J';
            result.day = *d;
        } else if (take('M')) {
            std::optional<int> m = number(12), w, d;
            if (!m || *m < 1 || !take('.') || !(w = number(5)) || *w < 1 || !take('.') || !(d = number(6)))
                return std::nullopt;
            result.month = *m;
            result.week = *w;
            result.weekday = *d;
        } else {
            std::optional<int> d = number(365);
            if (!d) return std::nullopt;
            result.kind = 'n';
            result.day = *d;
        }
        if (take('/')) {
            // Up to 167 hours either way, so a switch can land days from the date named: /-1 is
            // 23:00 the day before.
            std::optional<int> time = clock(167);
            if (!time) return std::nullopt;
            result.time = *time;
        }
        return result;
    }
};

// Four-byte values are sign-extended: FF FF B9 B0 is -18000. The caller must have checked that
// `bytes` bytes exist at `at`.
std::int64_t bigEndian(const std::string& data, std::size_t at, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | static_cast<unsigned char>(data[at + i]);
    if (bytes == 4) return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    return static_cast<std::int64_t>(value);
}

// The whole of a small file, or none.
std::optional<std::string> slurp(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string data;
    char buffer[8192];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // Stops once past 1 MiB, which the check after the loop turns into none, so a wrong path
        // cannot fill memory.
        if (got <= 0 || data.size() > (1u << 20)) break;
        data.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    if (data.size() > (1u << 20)) return std::nullopt;
    return data;
}

// What tells resolve() that a zone file was replaced or edited since it was read.
struct Identity {
    dev_t device;
    ino_t inode;
    off_t size;
    std::int64_t seconds;
    long nanoseconds;
    bool operator==(const Identity&) const = default;
};

// stat follows symbolic links, so a link such as /etc/localtime is known by its target and
// pointing it elsewhere shows. Folders, such as a bare region name, give none.
std::optional<Identity> identity(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return Identity{info.st_dev, info.st_ino, info.st_size, static_cast<std::int64_t>(info.st_mtim.tv_sec),
                    info.st_mtim.tv_nsec};
}

std::string zoneFolder() {
    const char* folder = std::getenv("TZDIR");
    return folder && *folder ? folder : "/usr/share/zoneinfo";
}

// Looks at whole path components: Europe/../x climbs, a..b does not.
bool climbs(const std::string& name) {
    std::size_t at = 0;
    while (at <= name.size()) {
        std::size_t slash = name.find('/', at);
        if (slash == std::string::npos) slash = name.size();
        if (name.compare(at, slash - at, "..") == 0 && slash - at == 2) return true;
        at = slash + 1;
    }
    return false;
}

}  // namespace

// Defined here, where Rule is complete, because destroying the unique_ptr to it needs the full
// type.
LocalZone::LocalZone() = default;
LocalZone::~LocalZone() = default;

std::shared_ptr<LocalZone> LocalZone::utc() { return std::make_shared<LocalZone>(); }

// Null when the text is no rule. ruleFrom_ stays empty, so the rule answers for every instant.
std::shared_ptr<LocalZone> LocalZone::fromRule(const std::string& text) {
    std::optional<Rule> rule = RuleReader(text).read();
    if (!rule) return nullptr;
    auto zone = std::make_shared<LocalZone>();
    zone->initial_ = rule->standard;
    zone->rule_ = std::make_unique<Rule>(*rule);
    return zone;
}

// Null for a file that is damaged or not TZif. From version 2 on the data comes twice, first with
// 4-byte times and then with 8-byte ones, followed by a rule for later times; only the second copy
// is used then.
std::shared_ptr<LocalZone> LocalZone::fromFile(const std::string& path) {
    std::optional<std::string> read = slurp(path);
    if (!read || read->size() < 44 || read->compare(0, 4, "TZif") != 0) return nullptr;
    const std::string& data = *read;
    // The six counts start at byte 20 of the 44-byte header. Going through uint32_t keeps a large
    // count from turning negative.
    auto counts = [&](std::size_t header, std::uint64_t(&c)[6]) {
        for (int i = 0; i < 6; ++i) c[i] = static_cast<std::uint32_t>(bigEndian(data, header + 20 + 4 * i, 4));
    };
    // Bytes after a header. The counts have 32 bits, so the 64-bit sum cannot wrap and the size
    // checks built on it hold. With 2 times, 2 types, 8 characters and 4-byte times: 8 + 2 + 12 +
    // 8 = 30.
    auto blockSize = [](const std::uint64_t(&c)[6], std::uint64_t timeBytes) {
        // isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt
        return c[3] * timeBytes + c[3] + c[4] * 6 + c[5] + c[2] * (timeBytes + 4) + c[1] + c[0];
    };
    std::uint64_t c[6];
    counts(0, c);
    std::size_t header = 0;
    std::uint64_t timeBytes = 4;
    if (data[4] >= '2') {
        header = 44 + blockSize(c, 4);
        if (header + 44 > data.size() || data.compare(header, 4, "TZif") != 0) return nullptr;
        counts(header, c);
        timeBytes = 8;
    }
    std::uint64_t timecnt = c[3], typecnt = c[4];
    std::size_t body = header + 44;
    // At least one type is needed because type 0 gives the offset before the first transition.
    // Once the block is known to fit, the reads below stay inside `data`.
    if (typecnt == 0 || body + blockSize(c, timeBytes) > data.size()) return nullptr;
    std::size_t indices = body + timecnt * timeBytes, types = indices + timecnt;

    auto zone = std::make_shared<LocalZone>();
    // A type record has six bytes, of which only the leading four-byte offset is used.
    auto typeOffset = [&](std::uint64_t type) { return static_cast<int>(bigEndian(data, types + 6 * type, 4)); };
    zone->initial_ = typeOffset(0);
    int current = zone->initial_;
    std::optional<std::int64_t> last;
    for (std::uint64_t i = 0; i < timecnt; ++i) {
        std::uint64_t type = static_cast<unsigned char>(data[indices + i]);
        if (type >= typecnt) return nullptr;
        std::int64_t at = bigEndian(data, body + i * timeBytes, static_cast<int>(timeBytes));
        // offset() and changes() search the transitions by halves, so times must rise strictly.
        if (last && at <= *last) return nullptr;
        last = at;
        int offset = typeOffset(type);
        // Transitions that change only the name or the summer flag are left out. `last` still
        // advances over them, so the rule starts at the file's final entry even when that entry is
        // not stored.
        if (offset != current) zone->transitions_.push_back({at, offset});
        current = offset;
    }
    zone->ruleFrom_ = last;
    if (timeBytes == 8) {
        std::size_t footer = body + blockSize(c, 8);
        // The footer is a rule between two newlines. When it is empty or unreadable, the last
        // transition's offset holds for all later times.
        if (footer < data.size() && data[footer] == '\n') {
            std::size_t close = data.find('\n', footer + 1);
            if (close != std::string::npos && close > footer + 1)
                if (std::optional<Rule> rule =
                        RuleReader(std::string_view(data).substr(footer + 1, close - footer - 1)).read())
                    zone->rule_ = std::make_unique<Rule>(*rule);
        }
    }
    return zone;
}

// Never null: a file is tried first, then the text as a rule unless a leading colon asks for a
// file, and at last UTC. With `fromEnvironment` false an absolute path is not opened.
std::shared_ptr<const LocalZone> LocalZone::resolve(const std::string& value, bool fromEnvironment) {
    static std::mutex guard;
    struct Kept {
        std::optional<Identity> file;
        std::shared_ptr<const LocalZone> zone;
    };
    // Callers share ownership of a zone, so replacing an entry leaves those already handed out
    // valid.
    static std::map<std::string, Kept> kept;

    bool fileOnly = !value.empty() && value[0] == ':';
    std::string name = fileOnly ? value.substr(1) : value;
    std::string path;
    if (!name.empty() && name[0] == '/') {
        // An absolute path is the user's own choice through TZ, as the C library allows.
        if (fromEnvironment) path = name;
    } else if (!name.empty() && !climbs(name)) {
        path = zoneFolder() + "/" + name;
    }
    // Taken before the file is read: if it changes in between, the stored identity is the old one
    // and the next call reads again.
    std::optional<Identity> file = path.empty() ? std::nullopt : identity(path);
    // The path is part of the key because TZDIR can change between calls.
    std::string key = value + '\n' + path;

    // Held while the file is read too, so threads asking for the same zone at once read it only
    // once.
    std::lock_guard lock(guard);
    if (auto found = kept.find(key); found != kept.end() && found->second.file == file) return found->second.zone;
    std::shared_ptr<const LocalZone> zone;
    if (file) zone = fromFile(path);
    if (!zone && !fileOnly) zone = fromRule(name);
    if (!zone) zone = utc();
    kept[key] = Kept{file, zone};
    return zone;
}

// TZ is read on each call, so a change to it is followed. Unset means the machine's zone file,
// while set but empty means UTC.
std::shared_ptr<const LocalZone> LocalZone::system() {
    const char* tz = std::getenv("TZ");
    if (!tz) return resolve(":/etc/localtime", true);
    if (!*tz) return resolve("UTC0", true);
    return resolve(tz, true);
}

std::shared_ptr<const LocalZone> LocalZone::named(const std::string& name) {
    return name.empty() ? system() : resolve(name, false);
}

// A transition counts from its own second: with transitions at 100 and 200, 99 has the initial
// offset and 200 the second one. Without a rule, the last transition's offset goes on for good.
int LocalZone::offset(std::int64_t time) const {
    if (rule_ && (!ruleFrom_ || time >= *ruleFrom_)) return rule_->offset(time);
    auto after = std::upper_bound(transitions_.begin(), transitions_.end(), time,
                                  [](std::int64_t t, const Transition& each) { return t < each.at; });
    return after == transitions_.begin() ? initial_ : std::prev(after)->offset;
}

std::chrono::year_month_day LocalZone::date(std::int64_t time) const {
    return year_month_day(sys_days(days(floorDiv(time + offset(time), daySeconds))));
}

// Instants after `from`, up to and including `to`, at which the offset differs from the second
// before, sorted and without repeats.
std::vector<std::int64_t> LocalZone::changes(std::int64_t from, std::int64_t to) const {
    std::vector<std::int64_t> candidates;
    auto first = std::upper_bound(transitions_.begin(), transitions_.end(), from,
                                  [](std::int64_t t, const Transition& each) { return t < each.at; });
    for (auto each = first; each != transitions_.end() && each->at <= to; ++each) candidates.push_back(each->at);
    if (rule_) {
        rule_->changes(from, to, candidates);
        // The hand-over to the rule can itself change the offset, when the rule disagrees with the
        // file's last entry.
        if (ruleFrom_ && *ruleFrom_ > from && *ruleFrom_ <= to) candidates.push_back(*ruleFrom_);
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    std::vector<std::int64_t> result;
    // Drops candidates with no effect, such as rule switches dated before the rule takes over.
    for (std::int64_t t : candidates)
        if (offset(t) != offset(t - 1)) result.push_back(t);
    return result;
}

// The first instant of a local date, which need not be 00:00; none for an invalid date or one the
// zone skipped.
std::optional<std::int64_t> LocalZone::startOfDay(std::chrono::year_month_day day) const {
    if (!day.ok()) return std::nullopt;
    std::int64_t number = sys_days(day).time_since_epoch().count();
    std::int64_t midnight = number * daySeconds;
    // Offsets stay within a day and a few hours of UTC: the day's first instant lies in this range.
    std::int64_t from = midnight - 30 * 3600, to = midnight + 30 * 3600;
    std::vector<std::int64_t> bounds{from};
    for (std::int64_t t : changes(from, to)) bounds.push_back(t);
    // Each stretch ends before the next bound, so the extra second keeps `to` itself inside the
    // last one.
    bounds.push_back(to + 1);
    // Takes the first stretch that reaches midnight, so a midnight that occurs twice gives the
    // earlier one. If clocks jump from 00:00 to 01:00, midnight would fall at the end of the first
    // stretch, outside it; the second stretch then gives its own start, 01:00.
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        // Within one stretch the offset is fixed, so local time grows with the instant.
        std::int64_t t = std::max(bounds[i], midnight - offset(bounds[i]));
        if (t < bounds[i + 1]) {
            if (floorDiv(t + offset(t), daySeconds) != number) return std::nullopt;  // the whole date skipped
            return t;
        }
    }
    return std::nullopt;
}

namespace {

// Rounds down also before 1970: half a second before it is -1, where a plain cast would give 0 and
// the wrong day.
std::int64_t wholeSeconds(std::chrono::system_clock::time_point time) {
    return floor<seconds>(time).time_since_epoch().count();
}

}  // namespace

int LocalZone::offset(std::chrono::system_clock::time_point time) const { return offset(wholeSeconds(time)); }

std::chrono::year_month_day LocalZone::date(std::chrono::system_clock::time_point time) const {
    return date(wholeSeconds(time));
}

std::chrono::system_clock::time_point LocalZone::startOfDay(std::chrono::system_clock::time_point time) const {
    std::optional<std::int64_t> start = startOfDay(date(time));
    using Clock = std::chrono::system_clock;
    // The start is never after `time`; the clock's earliest point stands in for one it cannot hold.
    constexpr std::int64_t earliest = duration_cast<seconds>(Clock::time_point::min().time_since_epoch()).count() + 1;
    // With no usable start the given time itself is the answer, so the result is never later than
    // `time`.
    if (!start || *start > wholeSeconds(time)) return time;
    // Compared in seconds, before the conversion, because the clock's finer ticks could overflow.
    if (*start < earliest) return Clock::time_point::min();
    return Clock::time_point(duration_cast<Clock::duration>(seconds(*start)));
}

}  // namespace quillbay
