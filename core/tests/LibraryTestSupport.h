#pragma once

// Helpers for the tests that go through the Library facade.
#include "TestSupport.h"
#include "library/Library.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quillbay::testing {

// The operations that need the lock held, each run in a locked body of its own.
inline std::optional<Item> loaded(const Library& library, Kind kind, std::string_view name) {
    return library.locked([&](const LockedLibrary& held) { return held.load(kind, name); });
}
inline std::vector<Item> catalogOf(const Library& library, std::span<const Kind> kinds) {
    return library.locked([&](const LockedLibrary& held) { return held.catalog(kinds); });
}
inline void saveAccess(const Library& library, Agent agent, const AgentAccess& settings) {
    library.locked([&](const LockedLibrary& held) { held.saveAccess(agent, settings); });
}

} // namespace quillbay::testing
