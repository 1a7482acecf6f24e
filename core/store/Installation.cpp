#include "store/Installation.h"

#include "store/PrivateFolder.h"
#include "store/TreeCopy.h"
#include "support/Failure.h"
#include "support/Uuid.h"

#include <sys/stat.h>

namespace quillbay {

namespace {

// Whether `folder` is `path` or one of its ancestors, judged on the disk: ".." is resolved by the system, so a
// link in either path cannot hide it.
bool contains(const fs::path& folder, const fs::path& path) {
    struct stat outer {}, here {}, parent {};
    if (::stat(folder.c_str(), &outer) != 0 || ::stat(path.c_str(), &here) != 0) return false;
    fs::path at = path;
    for (;;) {
        if (here.st_dev == outer.st_dev && here.st_ino == outer.st_ino) return true;
        at /= "..";
        if (::stat(at.c_str(), &parent) != 0) return false;
        if (parent.st_dev == here.st_dev && parent.st_ino == here.st_ino) return false;  // the root
        here = parent;
    }
}

} // namespace

Installation::Installation(const Locked& held)
    : library_(held.library()), staging_(createPrivateFolder(library_.home())) {}

Installation::~Installation() { removeQuietly(staging_); }

void Installation::stage(const ImportChoice& choice) {
    fs::path target = library_.location(choice.kind(), choice.name());
    fs::path staged = staging_ / makeUuid();
    bool listedBefore = false;
    for (const Staged& earlier : staged_) listedBefore = listedBefore || earlier.target == target;
    if (listedBefore || fileType(target))
        throw Failure("Identificador duplicado ou já adicionado: " + choice.name(), FailureKind::invalidInput);

    if (const ServerDefinition* server = choice.server()) {
        writeFile(server->json(), staged);
    } else {
        const SkillFolder& skill = *choice.skill();
        // A folder holding the library home would be copied into itself, its copy growing as it is made.
        if (contains(skill.folder(), staging_))
            throw Failure("A skill mudou durante a importação.", FailureKind::changedElsewhere);
        std::string before = treeDigest(skill.folder());
        copyTree(skill.folder(), staged);
        std::string after = treeDigest(staged);
        SkillFolder copy(staged);
        if (before != after || copy.document().name() != choice.name())
            throw Failure("A skill mudou durante a importação.", FailureKind::changedElsewhere);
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
