#include "store/Library.h"

#include "support/Json.h"

#include <algorithm>
#include <set>

namespace quillbay {

std::vector<Item> Library::approvedSkills(Agent agent) const {
    return locked([&] {
        auto all = profiles(readFile(accessPath()));
        std::set<std::string> disabled;
        if (auto entry = all.find(std::string(id(agent))); entry != all.end())
            disabled.insert(entry->second.disabledSkills.begin(), entry->second.disabledSkills.end());

        std::vector<Item> approved;
        auto data = readFile(manifestPath(agent));
        if (!data) return approved;
        // Not JSON, or a bare top-level value: the reader's own error passes through.
        json manifest = parseJson(*data, JsonTop::container);
        if (!manifest.is_object() || !manifest.contains("skills")) return approved;
        const json& skills = manifest.at("skills");
        if (!skills.is_object()) return approved;
        for (const auto& [name, version] : skills.items())
            if (!version.is_string()) return approved;

        for (const auto& [name, version] : skills.items()) {
            if (disabled.count(name)) continue;
            std::optional<Item> skill;
            try {
                skill = load(Kind::skills, name);
            } catch (const std::exception&) {
                continue;  // an unreadable skill is not approved, like an absent one
            }
            // A skill changed since the connection was applied waits for a new review.
            if (skill && skill->version == version.get<std::string>()) approved.push_back(std::move(*skill));
        }
        std::stable_sort(approved.begin(), approved.end(), [](const Item& a, const Item& b) {
            if (a.modified != b.modified) return a.modified > b.modified;
            return a.name < b.name;
        });
        return approved;
    });
}

} // namespace quillbay
