/*
 * Converts the synchronisation record to and from JSON text and formats its time stamp.
 */
#include "core/store/SyncState.h"

#include "core/support/Json.h"

#include <ctime>

namespace quillbay {

SyncState SyncState::read(std::string_view data) {
    json document = parseJson(data);
    if (!document.is_object()) throw SyncStateError();
    // A missing member and one that is not a string end in the same SyncStateError.
    auto member = [&](const char* name) {
        auto found = document.find(name);
        if (found == document.end() || !found->is_string()) throw SyncStateError();
        return found->get<std::string>();
    };
    return SyncState{member("remote"), member("lastSync"), member("revision")};
}

std::string SyncState::data() const {
    std::string compact = compactJson(json{{"remote", remote}, {"lastSync", lastSync}, {"revision", revision}});
    // The file has always escaped slashes; "/" only occurs inside strings, so each one is escaped.
    std::string escaped;
    escaped.reserve(compact.size());
    for (char c : compact) {
        // "a/b" is written as "a\/b", which JSON reads back as "a/b", so read returns the same
        // text.
        if (c == '/') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string SyncState::timestamp(WallClock::time_point moment) {
    std::time_t seconds = WallClock::to_time_t(moment);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[32];
    // A four-digit year gives 20 characters, well within the buffer. strftime returns the length
    // without the final NUL.
    std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return std::string(text, length);
}

}  // namespace quillbay
