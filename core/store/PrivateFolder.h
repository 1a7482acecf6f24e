#pragma once

// Folders that belong to one operation: made fresh under a parent, removed whole when it ends.
#include "core/store/Files.h"

namespace quillbay {

// Makes `<parent>/<UUID>` with mode 0700 and returns it. Made exclusively: an existing entry of that
// name is an error, never reused, since the parent may be shared with other users.
fs::path createPrivateFolder(const fs::path& parent, const Disk& disk = Disk::real());

// Removes `path` with everything in it, links removed and never followed; errors are ignored.
void removeQuietly(const fs::path& path, const Disk& disk = Disk::real()) noexcept;

}  // namespace quillbay
