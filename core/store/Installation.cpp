/*
 * Copies import choices into a staging folder and then moves them to their targets in the library.
 * stage() checks one choice for a clash, writes or copies it and records the pair of paths;
 * place() goes through those records once all choices are staged. An exception from either leaves
 * the destructor to remove whatever is still in staging.
 */
#include "core/store/Installation.h"

#include "core/store/PrivateFolder.h"
#include "core/store/TreeCopy.h"
#include "core/support/Failure.h"
#include "core/support/Uuid.h"

namespace quillbay {

namespace {

// Whether `folder` is `path` or one of its ancestors, judged on the disk: ".." is resolved by the system, so a
// link in either path cannot hide it.
bool contains(const Disk& disk, const fs::path& folder, const fs::path& path) {
    FileStatus outer, here, parent;
    // A path whose status cannot be read counts as not contained.
    if (disk.resolvedStatus(folder, outer) != 0 || disk.resolvedStatus(path, here) != 0) return false;
    auto same = [](const FileStatus& a, const FileStatus& b) { return a.device == b.device && a.inode == b.inode; };
    fs::path at = path;
    for (;;) {
        if (same(here, outer)) return true;
        at /= "..";
        if (disk.resolvedStatus(at, parent) != 0) return false;
        // At the root ".." leads back to the same folder, so equal device and inode end the climb.
        if (same(parent, here)) return false;  // the root
        here = parent;
    }
}

}  // namespace

// Members are built in declaration order: leftovers_ is counted before the staging folder exists,
// and is released only after the destructor's body has removed it.
Installation::Installation(const Locked& held)
    : library_(held.library()), disk_(*library_.host().disk), staging_(createPrivateFolder(library_.home(), disk_)) {}

Installation::~Installation() { removeQuietly(staging_, disk_); }

void Installation::stage(const ImportChoice& choice) {
    fs::path target = library_.location(choice.kind(), choice.name());
    fs::path staged = staging_ / makeUuid();
    bool listedBefore = false;
    // Two choices of one batch can share a target that is still free on disk, so the earlier
    // records are searched too.
    for (const Staged& earlier : staged_) listedBefore = listedBefore || earlier.target == target;
    if (listedBefore || fileType(target, disk_))
        throw Failure("Identificador duplicado ou já adicionado: " + choice.name(), FailureKind::invalidInput);

    if (const ServerDefinition* server = choice.server()) {
        writeFile(server->json(), staged, disk_);
    } else {
        const SkillFolder& skill = *choice.skill();
        // A folder holding the library home would be copied into itself, its copy growing as it is made.
        if (contains(disk_, skill.folder(), staging_))
            throw Failure("A skill mudou durante a importação.", FailureKind::changedElsewhere);
        // The source is digested before the copy and the copy after it, so a file edited in
        // between makes the two differ. The name is compared as well, because `target` was built
        // from the name read earlier.
        std::string before = treeDigest(skill.folder(), disk_);
        copyTree(skill.folder(), staged, false, disk_);
        std::string after = treeDigest(staged, disk_);
        SkillFolder copy(staged, disk_);
        if (before != after || copy.document().name() != choice.name())
            throw Failure("A skill mudou durante a importação.", FailureKind::changedElsewhere);
    }
    staged_.push_back({staged, target});
}

void Installation::place() {
    std::vector<fs::path> placed;
    try {
        for (const Staged& item : staged_) {
            moveItem(item.from, item.target, disk_);
            // Recorded only after the move succeeded: when a move fails because something is
            // already at its target, the rollback must not delete that.
            placed.push_back(item.target);
        }
    } catch (...) {
        for (const fs::path& target : placed) removeQuietly(target, disk_);
        throw;
    }
}

}  // namespace quillbay
