#include "core/agents/SkillInstallation.h"

#include "core/agents/ConnectionManifest.h"

#include "core/store/Files.h"
#include "core/support/Failure.h"

#include <algorithm>
#include <optional>
#include <set>

namespace quillbay {

namespace {

template <typename Value>
std::optional<Value> found(const std::map<std::string, Value>& map, const std::string& key) {
    auto entry = map.find(key);
    if (entry == map.end()) return std::nullopt;
    return entry->second;
}

}  // namespace

SkillInstallation SkillInstallation::plan(const LibraryHome& library, const fs::path& skillsFolder,
                                          const std::map<std::string, std::string>& wanted,
                                          const ConnectionManifest& manifest) {
    const std::map<std::string, std::string>& recorded = manifest.skills;
    const std::set<std::string>& previouslyAdopted = manifest.adopted;

    std::set<std::string> names;
    for (const auto& [name, version] : recorded) names.insert(name);
    for (const auto& [name, version] : wanted) names.insert(name);

    // Names are taken in ascending order, so changes, preserved and adopted come out sorted.
    SkillInstallation result;
    result.skills = wanted;
    for (const std::string& name : names) {
        // The name rule runs before the name reaches any path, so a recorded "../x" fails here.
        const fs::path source = library.location(Kind::skills, name);
        const fs::path target = skillsFolder / name;
        const std::optional<std::string> current =
            fileType(target) ? std::optional<std::string>(treeDigest(target)) : std::nullopt;
        const std::optional<std::string> want = found(wanted, name);
        const std::optional<std::string> last = found(recorded, name);
        const Failure changedByHand("Skill local diferente em " + target.string(), FailureKind::changedElsewhere);
        auto change = [&](std::optional<std::string> before, std::optional<std::string> after) {
            result.changes.push_back(Change{target, std::move(before), std::move(after), std::nullopt, source});
        };

        const bool adopted = previouslyAdopted.contains(name) || (!last && current && current == want);
        if (adopted) {
            result.preserved.push_back("Skill · " + name);
            result.preservedNames.push_back(name);
            if (!want) continue;  // the user's folder stays; it is no longer recorded as adopted
            if (current != want) throw changedByHand;
            result.adopted.push_back(name);
        } else if (last) {
            if (!current) {
                if (want) change(std::nullopt, want);
            } else if (current == want) {
                // already what the library holds
            } else if (current == last) {
                change(current, want);  // as this system left it: update, or remove when no longer wanted
            } else {
                throw changedByHand;
            }
        } else {
            // Only wanted; a present folder differs, or it would have been adopted.
            if (current) throw changedByHand;
            change(std::nullopt, want);
        }
    }
    return result;
}

void SkillInstallation::record(ConnectionManifest& manifest) const {
    manifest.skills = skills;
    manifest.adopted = std::set<std::string>(adopted.begin(), adopted.end());
}

std::map<std::string, std::string> wantedSkills(const std::vector<Item>& catalog, const AgentAccess& access) {
    std::map<std::string, std::string> wanted;
    for (const Item& item : catalog) {
        if (item.kind != Kind::skills) continue;
        const auto& disabled = access.disabledSkills;
        if (std::find(disabled.begin(), disabled.end(), item.name) != disabled.end()) continue;
        wanted.emplace(item.name, item.version);
    }
    return wanted;
}

}  // namespace quillbay
