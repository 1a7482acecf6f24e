#pragma once

#include "core/usage/UsageEvent.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillbay {

// One sighting of a call, already checked by the recogniser: what `add` would store.
struct UsageSighting {
    std::string id;
    UsageTime date;  // the line's time
    UsageEvent::Kind kind;
    std::string name;
    std::optional<std::string> tool;
    std::optional<bool> failed;
};

// One agent's events keyed by the id its log gives them. Iterates in order of first insertion.
class CallTable {
public:
    explicit CallTable(Agent agent) : agent_(agent) {}

    // Stores the sighting under its id. A known id is replaced only by a sighting that knows the
    // outcome, and keeps its first date.
    void add(UsageSighting sighting);
    // A later line's outcome of a call already recorded; an unknown id changes nothing.
    void complete(std::string_view id, bool failed);

    const std::vector<UsageEvent>& events() const { return events_; }
    std::vector<UsageEvent> takeEvents() { return std::move(events_); }

private:
    Agent agent_;
    std::vector<UsageEvent> events_;
    std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace quillbay
