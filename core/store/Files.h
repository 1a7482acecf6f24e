#pragma once

// The library's file operations: nothing follows a symbolic link, folders are made 0700, files are
// written atomically with mode 0600.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbay {

namespace fs = std::filesystem;

enum class FileType { regular, folder, link, other };

// The type at `path` without following a final link; none when nothing is there.
std::optional<FileType> fileType(const fs::path& path);
// Makes sure a real folder is there (missing parents made 0700); a link fails.
void directory(const fs::path& path);
// The whole regular file, or none when nothing is there.
std::optional<std::string> readFile(const fs::path& path);
// Replaces `target` atomically: temporary file beside it, fsync, rename.
void writeFile(std::string_view bytes, const fs::path& target);
// SHA-256 as 64 lower-case hex digits.
std::string digest(std::string_view bytes);
// SHA-256 of a regular file's content, streamed (same result as digest of its bytes).
std::string fileDigest(const fs::path& path);
// The version digest of a whole folder tree.
std::string treeDigest(const fs::path& folder);
// The entry names of a folder in the order the system lists them ("." and ".." left out).
std::vector<std::string> listFolder(const fs::path& folder);
// Moves `from` to `to`, never replacing what is at `to`.
void moveItem(const fs::path& from, const fs::path& to);
// A regular file, reached through any links, that this process may execute.
bool executableFile(const fs::path& path);

} // namespace quillbay
