/*
 * Copies a tree depth first, creating each target itself and failing if it already exists. A
 * failure throws and leaves what was copied so far in place, so removing it is up to the caller.
 */
#include "store/TreeCopy.h"

#include "support/Failure.h"
#include "support/Descriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quillbay {

namespace {

[[noreturn]] void invalidEntry(const fs::path& path) { throw Failure("Arquivo inválido ou link em " + path.string()); }

void copyFile(const fs::path& from, const fs::path& to, bool keepModes) {
    // O_NONBLOCK: an entry swapped for a FIFO after its type was read must not hang the open.
    Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (in.fd < 0) {
        // With O_NOFOLLOW, a link as the last path component makes open fail with ELOOP.
        if (errno == ELOOP) invalidEntry(from);
        throwErrno(errno, from);
    }
    struct stat info {};
    // Asks the open descriptor and not the path, so the type and mode belong to the very file
    // being read.
    if (::fstat(in.fd, &info) != 0) throwErrno(errno, from);
    if (!S_ISREG(info.st_mode)) invalidEntry(from);
    // Without keepModes 0755 becomes 0700 and 0644 becomes 0600; with it both stay.
    mode_t mode = keepModes ? (info.st_mode & 0777) : (info.st_mode & S_IXUSR) ? 0700 : 0600;
    Descriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
    if (out.fd < 0) throwErrno(errno, to);
    // The umask may have removed bits from the mode given to open.
    if (::fchmod(out.fd, mode) != 0) throwErrno(errno, to);
    char buffer[65536];
    for (;;) {
        ssize_t n = readSome(in.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EAGAIN) continue;
            throwErrno(errno, from);
        }
        if (n == 0) break;
        if (!writeAll(out.fd, std::string_view(buffer, static_cast<std::size_t>(n)))) throwErrno(errno, to);
    }
    if (::fsync(out.fd) != 0) throwErrno(errno, to);
    // Closed by hand because close can report a late write error. The descriptor is disowned
    // first, so the number is not closed twice.
    int fd = out.fd;
    out.fd = -1;
    if (::close(fd) != 0) throwErrno(errno, to);
}

} // namespace

void copyTree(const fs::path& from, const fs::path& to, bool keepModes) {
    std::optional<FileType> type = fileType(from);
    if (!type) throwErrno(ENOENT, from);
    if (*type == FileType::regular) return copyFile(from, to, keepModes);
    if (*type != FileType::folder) invalidEntry(from);
    // Fails on an existing folder, so two trees are never merged.
    if (::mkdir(to.c_str(), 0700) != 0) throwErrno(errno, to);
    if (::chmod(to.c_str(), 0700) != 0) throwErrno(errno, to);
    for (const std::string& name : listFolder(from)) copyTree(from / name, to / name, keepModes);
    if (!keepModes) return;
    // Set last, so a folder the user made read-only could still be filled.
    struct stat info {};
    if (::lstat(from.c_str(), &info) != 0) throwErrno(errno, from);
    if (::chmod(to.c_str(), info.st_mode & 07777) != 0) throwErrno(errno, to);
}

} // namespace quillbay
