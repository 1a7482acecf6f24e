#pragma once

// A folder holding a valid SKILL.md, read as it was when the value was made.
#include "core/store/Files.h"
#include "core/store/SkillDocument.h"

namespace quillbay {

class SkillFolder {
public:
    // Throws Failure when `folder` is not a real folder with a regular UTF-8 SKILL.md, or passes on
    // SkillDocument's and validateName's failures. Only the header's name is checked, not the folder's.
    // Read through `disk`, the one its installation copies it with.
    explicit SkillFolder(const fs::path& folder, const Disk& disk = Disk::real());

    const fs::path& folder() const { return folder_; }
    const SkillDocument& document() const { return document_; }

private:
    fs::path folder_;
    SkillDocument document_;
};

}  // namespace quillbay
