#pragma once

// The library's file operations: nothing follows a symbolic link, folders are made 0700, files are
// written atomically with mode 0600. Each reaches the file system through `disk`, the real one unless a
// caller passes its host's; executableFile is the real disk's only.
#include "core/support/Disk.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbay {

namespace fs = std::filesystem;

// The type at `path` without following a final link; none when nothing is there.
std::optional<FileType> fileType(const fs::path& path, const Disk& disk = Disk::real());
// Makes sure a real folder is there (missing parents made 0700); a link fails.
void directory(const fs::path& path, const Disk& disk = Disk::real());
// The whole regular file, or none when nothing is there. A link or anything but a regular file fails with
// "Arquivo inválido ou link em " and the path; other errors as std::system_error.
std::optional<std::string> readFile(const fs::path& path, const Disk& disk = Disk::real());
// The same appended to `bytes`, with the status of the file read; false when nothing is there. With `folder`,
// the file is its entry of `path`'s file name, and `path` serves the messages.
bool readRegular(const Disk& disk, const fs::path& path, std::string& bytes, FileStatus& status,
                 const OpenFolder* folder = nullptr);
// Replaces `target` atomically: temporary file beside it, fsync, rename. "Não foi possível escrever em " and
// the folder when the temporary file cannot be made or written (it is removed), "Falha ao salvar " and the
// target when the rename fails (the old target stays).
void writeFile(std::string_view bytes, const fs::path& target, const Disk& disk = Disk::real());
// SHA-256 as 64 lower-case hex digits.
std::string digest(std::string_view bytes);
// SHA-256 of a regular file's content, streamed (same result as digest of its bytes).
std::string fileDigest(const fs::path& path, const Disk& disk = Disk::real());
// The version digest of a whole folder tree.
std::string treeDigest(const fs::path& folder, const Disk& disk = Disk::real());
// The entry names of a folder in the order the system lists them ("." and ".." left out).
std::vector<std::string> listFolder(const fs::path& folder, const Disk& disk = Disk::real());
// ".quillbay-" and a UUID: the name of a temporary file of writeFile, or of a copy staged beside its target.
bool isTemporaryName(std::string_view name);
// Removes the entries of `folder` whose names `leftover` accepts: a folder with everything in it, a link as
// itself. Nothing when `folder` is not a real folder. A removal that fails is passed over: what is left is
// tried again next time, and it must not fail the operation that tidies up.
void removeLeftovers(const fs::path& folder, const std::function<bool(std::string_view)>& leftover,
                     const Disk& disk = Disk::real());
// Moves `from` to `to`, never replacing what is at `to`; std::system_error naming both when it cannot.
void moveItem(const fs::path& from, const fs::path& to, const Disk& disk = Disk::real());
// A regular file, reached through any links, that this process may execute.
bool executableFile(const fs::path& path);

}  // namespace quillbay
