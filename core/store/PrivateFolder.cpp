#include "core/store/PrivateFolder.h"

#include "core/support/Uuid.h"

#include <system_error>

namespace quillbay {

fs::path createPrivateFolder(const fs::path& parent, const Disk& disk) {
    fs::path folder = parent / makeUuid();
    if (int error = disk.makeFolder(folder)) throw std::system_error(error, std::generic_category(), folder.string());
    return folder;
}

void removeQuietly(const fs::path& path, const Disk& disk) noexcept {
    try {
        disk.removeTree(path);
    } catch (...) {
        // Called while unwinding: what stays is tidied with the next leftovers.
    }
}

}  // namespace quillbay
