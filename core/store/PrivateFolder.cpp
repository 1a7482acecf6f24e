/*
 * Creates a uniquely named folder that only its owner can enter, and deletes a whole tree without
 * reporting errors.
 */
#include "store/PrivateFolder.h"

#include "support/Uuid.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <system_error>

namespace quillbay {

fs::path createPrivateFolder(const fs::path& parent) {
    fs::path folder = parent / makeUuid();
    if (::mkdir(folder.c_str(), 0700) != 0) throw std::system_error(errno, std::generic_category(), folder.string());
    // The umask may have taken bits away; 0700 is what is meant.
    if (::chmod(folder.c_str(), 0700) != 0) {
        // Saved first, because rmdir may overwrite errno.
        int error = errno;
        ::rmdir(folder.c_str());
        throw std::system_error(error, std::generic_category(), folder.string());
    }
    return folder;
}

void removeQuietly(const fs::path& path) noexcept {
    std::error_code ignored;
    // The error_code overload reports filesystem errors without throwing.
    fs::remove_all(path, ignored);
}

} // namespace quillbay
