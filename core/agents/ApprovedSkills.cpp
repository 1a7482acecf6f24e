#include "core/agents/AccessPolicies.h"

#include "core/agents/ConnectionManifest.h"
#include "core/store/ItemStore.h"
#include "core/support/Failure.h"

#include <algorithm>
#include <set>
#include <system_error>

namespace quillbay {

std::vector<Item> AccessPolicies::approvedSkills(Agent agent) const {
    return library_.locked([&](const Locked& held) {
        auto all = profiles(readFile(path(library_)));
        std::set<std::string> disabled;
        if (auto entry = all.find(std::string(id(agent))); entry != all.end())
            disabled.insert(entry->second.disabledSkills.begin(), entry->second.disabledSkills.end());

        std::vector<Item> approved;
        // Not JSON, or a bare top-level value: the reader's own error passes through.
        std::optional<ConnectionManifest> manifest = ConnectionManifest::read(library_, agent);
        if (!manifest) return approved;

        for (const auto& [name, version] : manifest->skills) {
            if (disabled.count(name)) continue;
            std::optional<Item> skill;
            // A skill that cannot be loaded is not approved, like an absent one.
            try {
                skill = ItemStore::load(held, Kind::skills, name);
            } catch (const Failure&) {
                continue;
            } catch (const std::system_error&) {
                continue;
            }
            // A skill changed since the connection was applied waits for a new review.
            if (skill && skill->version == version) approved.push_back(std::move(*skill));
        }
        std::stable_sort(approved.begin(), approved.end(), [](const Item& a, const Item& b) {
            if (a.modified != b.modified) return a.modified > b.modified;
            return a.name < b.name;
        });
        return approved;
    });
}

}  // namespace quillbay
