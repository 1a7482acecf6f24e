#include "store/Library.h"

#include "store/Installation.h"
#include "store/SkillFolder.h"

namespace quillbay {

namespace {

// The installation body; the caller holds the lock.
void installChoices(const Library& library, const std::vector<ImportChoice>& choices) {
    Installation installation(library);
    for (const ImportChoice& choice : choices) installation.stage(choice);
    installation.place();
}

} // namespace

void Library::install(const std::vector<ImportChoice>& choices) const {
    locked([&] { installChoices(*this, choices); });
}

std::string Library::importSkill(const fs::path& folder) const {
    SkillFolder skill(folder);
    std::string name = skill.document().name();
    locked([&] { installChoices(*this, {ImportChoice(std::move(skill))}); });
    return name;
}

} // namespace quillbay
