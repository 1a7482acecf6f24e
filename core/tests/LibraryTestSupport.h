#pragma once

// Helpers for the tests that go through the Library facade.
#include "core/library/Library.h"
#include "core/tests/MemoryDisk.h"
#include "core/tests/TestSupport.h"

#include <functional>
#include <memory>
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

// A library on an in-memory disk, its home `tmp / "home"`: only the lock file is made on the real disk, in a real
// home. `adjust` changes the host further (its clock, say).
struct MemoryLibrary {
    TempFolder tmp;
    std::shared_ptr<MemoryDisk> disk = std::make_shared<MemoryDisk>();
    Library library;

    explicit MemoryLibrary(const std::function<void(Host&)>& adjust = {})
        : library(tmp / "home", tmp.path(), hostFor(disk, adjust)) {
        fs::create_directories(tmp / "home");
    }

private:
    static Host hostFor(const std::shared_ptr<MemoryDisk>& disk, const std::function<void(Host&)>& adjust) {
        Host host = MemoryDisk::hostOn(disk);
        if (adjust) adjust(host);
        return host;
    }
};

}  // namespace quillbay::testing
