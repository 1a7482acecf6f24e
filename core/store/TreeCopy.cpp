/*
 * Copies a file or a whole folder tree through a Disk, depth first, and stops with an exception at
 * the first entry that is neither file nor folder. What was copied before a failure stays in
 * place.
 */
#include "core/store/TreeCopy.h"

#include "core/support/Descriptor.h"
#include "core/support/Failure.h"

#include <cerrno>
#include <sys/stat.h>

namespace quillbay {

namespace {

[[noreturn]] void invalidEntry(const fs::path& path) { throw Failure("Arquivo inválido ou link em " + path.string()); }

void copyFile(const fs::path& from, const fs::path& to, bool keepModes, const Disk& disk) {
    CopyOutcome copied = disk.copyFile(from, to, [keepModes](unsigned mode) {
        // Kept modes lose the bits above 0777, so 04755 becomes 0755. Otherwise only the owner's
        // access remains: 0755 gives 0700 and 0644 gives 0600.
        return keepModes ? (mode & 0777) : (mode & S_IXUSR) ? 0700u : 0600u;
    });
    if (copied.error == 0) return;
    // notRegular has its own message, so it is tested before the value is treated as an errno.
    if (copied.error == Disk::notRegular) invalidEntry(from);
    throwErrno(copied.error, copied.atTarget ? to : from);
}

}  // namespace

void copyTree(const fs::path& from, const fs::path& to, bool keepModes, const Disk& disk) {
    std::optional<FileType> type = fileType(from, disk);
    if (!type) throwErrno(ENOENT, from);
    if (*type == FileType::regular) return copyFile(from, to, keepModes, disk);
    if (*type != FileType::folder) invalidEntry(from);
    if (int error = disk.makeFolder(to)) throwErrno(error, to);
    for (const std::string& name : listFolder(from, disk)) copyTree(from / name, to / name, keepModes, disk);
    if (!keepModes) return;
    // Set last, so a folder the user made read-only could still be filled.
    FileStatus status;
    if (int error = disk.status(from, status)) throwErrno(error, from);
    if (int error = disk.changeMode(to, status.mode)) throwErrno(error, to);
}

}  // namespace quillbay
