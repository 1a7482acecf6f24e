#pragma once

// The record of the last synchronisation that succeeded, kept in sync.json beside the library folder.
#include "core/store/Item.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace quillbay {

// sync.json is JSON but not the record: a member missing or not a string, or a top level that is no object.
// Like the JSON reader's own error it is not a Failure, and callers pass it through.
class SyncStateError : public std::runtime_error {
public:
    SyncStateError() : std::runtime_error("O arquivo sync.json não traz remote, lastSync e revision como texto.") {}
};

struct SyncState {
    std::string remote;    // the address exactly as given to the synchronisation
    std::string lastSync;  // ISO 8601 in UTC, whole seconds, "Z"
    std::string revision;  // HEAD after the push

    // Requires the three members as strings and ignores any other; JsonSyntaxError or SyncStateError otherwise.
    static SyncState read(std::string_view data);
    // Compact JSON with "/" written as "\/", no final line break.
    std::string data() const;

    // 2026-03-01T14:05:09Z
    static std::string timestamp(WallClock::time_point moment);

    bool operator==(const SyncState&) const = default;
};

}  // namespace quillbay
