/*
 * Installs choices under the library lock, staging all of them before placing the first.
 */
#include "core/store/Importer.h"

#include "core/store/Installation.h"
#include "core/store/SkillFolder.h"

namespace quillbay {

namespace {

void installChoices(const Locked& held, const std::vector<ImportChoice>& choices) {
    // Lives inside the locked call, so its destructor clears the staging folder before the lock is
    // given up.
    Installation installation(held);
    for (const ImportChoice& choice : choices) installation.stage(choice);
    installation.place();
}

}  // namespace

void Importer::install(const std::vector<ImportChoice>& choices) const {
    library_.locked([&](const Locked& held) { installChoices(held, choices); });
}

std::string Importer::importSkill(const fs::path& folder) const {
    SkillFolder skill(folder, *library_.host().disk);
    // Copied now, because `skill` is moved from below.
    std::string name = skill.document().name();
    library_.locked([&](const Locked& held) { installChoices(held, {ImportChoice(std::move(skill))}); });
    return name;
}

}  // namespace quillbay
