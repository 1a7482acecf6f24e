#include "store/Installation.h"

#include "store/PrivateFolder.h"
#include "store/TreeCopy.h"
#include "support/Failure.h"
#include "support/Uuid.h"

namespace quillbay {

Installation::Installation(const Library& library)
    : library_(library), staging_(createPrivateFolder(library.home())) {}

Installation::~Installation() { removeQuietly(staging_); }

void Installation::stage(const ImportChoice& choice) {
    fs::path target = library_.location(choice.kind(), choice.name());
    fs::path staged = staging_ / makeUuid();
    bool listedBefore = false;
    for (const Staged& earlier : staged_) listedBefore = listedBefore || earlier.target == target;
    if (listedBefore || fileType(target)) throw Failure("Identificador duplicado ou já adicionado: " + choice.name());

    if (const ServerDefinition* server = choice.server()) {
        writeFile(server->json(), staged);
    } else {
        const SkillFolder& skill = *choice.skill();
        std::string before = treeDigest(skill.folder());
        copyTree(skill.folder(), staged);
        std::string after = treeDigest(staged);
        SkillFolder copy(staged);
        if (before != after || copy.document().name() != choice.name())
            throw Failure("A skill mudou durante a importação.");
    }
    staged_.push_back({staged, target});
}

void Installation::place() {
    std::vector<fs::path> placed;
    try {
        for (const Staged& item : staged_) {
            moveItem(item.from, item.target);
            placed.push_back(item.target);
        }
    } catch (...) {
        for (const fs::path& target : placed) removeQuietly(target);
        throw;
    }
}

} // namespace quillbay
