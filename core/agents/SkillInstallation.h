#pragma once

// The skills step of a connection plan: decides, skill by skill, whether the agent's copy is
// installed, updated, removed, left alone or adopted, and refuses to replace a folder the user
// changed. Pure planning: it reads the agent's skill folders and writes nothing.
#include "core/agents/AgentAccess.h"
#include "core/agents/Change.h"
#include "core/store/Item.h"
#include "core/store/LibraryHome.h"
#include "core/support/Json.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quillbay {

struct ConnectionManifest;

struct SkillInstallation {
    std::vector<Change> changes;                // one per skill folder to change, ascending name order
    std::vector<std::string> preserved;         // "Skill · <name>" per adopted skill, ascending
    std::vector<std::string> preservedNames;    // the names of `preserved`
    std::map<std::string, std::string> skills;  // the new manifest's "skills": the wanted map
    std::vector<std::string> adopted;           // the new manifest's "adopted", ascending

    // `skillsFolder` is the agent's skills folder; `wanted` maps every skill the agent should have to
    // its library version (empty for a disconnection); `manifest` is the old connection manifest.
    // Throws "Skill local diferente em <path>" when a folder differs from what this system left there
    // or from the library's skill, the name rule's message for a malformed recorded name, and lets
    // tree-digest failures pass.
    static SkillInstallation plan(const LibraryHome& library, const std::filesystem::path& skillsFolder,
                                  const std::map<std::string, std::string>& wanted, const ConnectionManifest& manifest);

    // Sets the manifest's "skills" and "adopted".
    void record(ConnectionManifest& manifest) const;
};

// Name -> version of every skill item of `catalog` that `access` does not disable.
std::map<std::string, std::string> wantedSkills(const std::vector<Item>& catalog, const AgentAccess& access);

}  // namespace quillbay
