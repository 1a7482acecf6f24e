#pragma once

// Copying a file or a folder tree into a place where nothing is yet.
#include "core/store/Files.h"

namespace quillbay {

// Copies `from` (a regular file or a folder with everything in it) to `to`, which must not exist.
// Never follows a link: a link, or anything that is neither a regular file nor a folder, throws the
// Failure "Arquivo inválido ou link em <path>". Folders are made 0700; files 0600, or 0700 when the
// owner may execute the original (the only mode bit a tree digest records), or with the original's
// permission bits, folders included, when `keepModes` (backups of the user's files). Never replaces anything.
void copyTree(const fs::path& from, const fs::path& to, bool keepModes = false, const Disk& disk = Disk::real());

}  // namespace quillbay
