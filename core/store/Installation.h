#pragma once

// One all-or-nothing installation of import choices into the library. Every choice is first staged in
// a private folder of the library home; only when all are staged are they moved into place, and a
// failed move takes back the ones already placed. The staging folder is removed however it ends.
// It is made with the library lock held, and reaches the files through the library's disk, the skills it copies
// included.
#include "core/store/HeldLock.h"
#include "core/store/ImportChoice.h"
#include "core/store/LibraryHome.h"

#include <vector>

namespace quillbay {

class Installation {
public:
    // Creates the staging folder `<home>/<UUID>` (mode 0700).
    explicit Installation(const Locked& held);
    // Removes the staging folder with everything left in it; errors are ignored.
    ~Installation();
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    // Stages one choice under a new UUID in the staging folder. Throws the clash Failure when
    // something is at its target or an earlier choice has the same target, the changed-skill Failure
    // when the skill's tree or name moved while it was copied, and passes on the failures of naming,
    // the tree digest, copying and writing.
    void stage(const ImportChoice& choice);
    // Moves every staged item onto its target in staging order, never replacing anything. When a
    // move fails, the targets already placed are removed and the move's error is rethrown.
    void place();

    const fs::path& staging() const { return staging_; }

private:
    struct Staged {
        fs::path from;
        fs::path target;
    };

    const LibraryHome& library_;
    const Disk& disk_;
    HeldLock::Leftovers leftovers_;  // for as long as the staging folder may be there
    fs::path staging_;
    std::vector<Staged> staged_;
};

}  // namespace quillbay
