#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quillbay {

// One planned change of one path: what the planner expects there now and what the applier puts there.
struct Change {
    std::filesystem::path path;                   // the file or skill folder to change
    std::optional<std::string> before;            // digest of what is there when planned; none when nothing is
    std::optional<std::string> after;             // digest of what will be there; none removes the path
    std::optional<std::string> bytes;             // the whole new file; none for a removal or a skill folder
    std::optional<std::filesystem::path> source;  // the library skill folder to copy (skill changes only)

    // The digest of what the path holds now (a file's SHA-256, a skill folder's tree digest), or none
    // when nothing is there; a file change refuses anything but a regular file.
    std::optional<std::string> current() const;

    bool operator==(const Change&) const = default;
};

}  // namespace quillbay
