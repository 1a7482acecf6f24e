/*
 * Merges repeated sightings of a call into one event, with index_ mapping each id to a position in
 * events_.
 */
#include "core/usage/CallTable.h"

namespace quillbay {

void CallTable::add(UsageSighting sighting) {
    auto found = index_.find(sighting.id);
    if (found != index_.end()) {
        if (!sighting.failed) return;
        // The event is overwritten in place, so its position in the order stays.
        UsageEvent& event = events_[found->second];
        event = UsageEvent{
            agent_, event.date, sighting.kind, std::move(sighting.name), std::move(sighting.tool), sighting.failed};
        return;
    }
    // The size before the push is the new event's position.
    index_.emplace(sighting.id, events_.size());
    events_.push_back(UsageEvent{agent_, sighting.date, sighting.kind, std::move(sighting.name),
                                 std::move(sighting.tool), sighting.failed});
}

void CallTable::complete(std::string_view id, bool failed) {
    auto found = index_.find(std::string(id));
    if (found != index_.end()) events_[found->second].failed = failed;
}

}  // namespace quillbay
