#pragma once

// Import into the library: skills and server definitions from GitHub repositories and skill folders.
#include "core/store/ImportChoice.h"
#include "core/store/LibraryHome.h"

#include <string>
#include <vector>

namespace quillbay {

class Importer {
public:
    explicit Importer(LibraryHome library) : library_(std::move(library)) {}

    // Adds every choice under the lock, all or nothing: each is staged in home/<UUID> first, then moved into
    // place; a failure leaves the library as it was. An empty list changes nothing.
    void install(const std::vector<ImportChoice>& choices) const;
    // Reads `folder` as a skill folder (its failures come before the lock), installs it as install does
    // and returns the skill's name from its SKILL.md.
    std::string importSkill(const fs::path& folder) const;

private:
    LibraryHome library_;
};

}  // namespace quillbay
