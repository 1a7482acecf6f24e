/*
 * Carries out file system steps and hands back their error numbers, reducing each stat result to a
 * FileStatus through statusOf. Whole reads, streamed reads and copies go through openRegularFile,
 * which opens first and checks the type on the descriptor, so the check and the bytes concern the
 * same file. RealDisk works by path, while RealFolder works from one descriptor that openFolder
 * hands it. Descriptor and CloseDir release handles on early returns, after the returned errno has
 * been copied.
 */
#include "core/support/Disk.h"

#include "core/support/Descriptor.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <stdio.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quillbay {

namespace {

FileStatus statusOf(const struct stat& info) {
    // What matches none of the tests below, such as a socket or a FIFO, keeps the default type,
    // other.
    FileStatus status;
    if (S_ISREG(info.st_mode)) status.type = FileType::regular;
    else if (S_ISDIR(info.st_mode)) status.type = FileType::folder;
    else if (S_ISLNK(info.st_mode)) status.type = FileType::link;
    // The mask drops the type bits: 0100644 becomes 0644.
    status.mode = static_cast<unsigned>(info.st_mode & 07777);
    status.owner = static_cast<std::uint32_t>(info.st_uid);
    status.device = static_cast<std::uint64_t>(info.st_dev);
    status.inode = static_cast<std::uint64_t>(info.st_ino);
    status.links = static_cast<std::uint64_t>(info.st_nlink);
    status.size = static_cast<std::int64_t>(info.st_size);
    status.modified = info.st_mtim;
    status.changed = info.st_ctim;
    return status;
}

constexpr std::size_t chunkSize = 1 << 20;

int readRegular(const std::filesystem::path& path, std::string& bytes, FileStatus& status, int folder = -1,
                const char* relative = nullptr) {
    Descriptor file;
    struct stat info {};
    if (int error = openRegularFile(file, info, path, folder, relative)) return error;
    status = statusOf(info);
    // The size only sets the first buffer: readAll goes on to the end, so a file that grew since
    // fstat is read past that size while `status` still holds the earlier one. On failure `bytes`
    // keeps what was read so far.
    if (!readAll(file.fd, bytes, std::numeric_limits<std::size_t>::max(), static_cast<std::size_t>(info.st_size)))
        return errno;
    return 0;
}

// readdir returns null both at the end and on failure, and only errno tells them apart. It is
// cleared before every call because emplace_back may allocate and change it. After an error the
// names already added stay in `names`.
int namesIn(DIR* dir, std::vector<std::string>& names) {
    errno = 0;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
        errno = 0;
    }
    return errno;
}

struct CloseDir {
    void operator()(DIR* d) const { ::closedir(d); }
};

class RealFolder final : public OpenFolder {
public:
    RealFolder(Descriptor folder, std::filesystem::path path) : folder_(std::move(folder)), path_(std::move(path)) {}

    int status(FileStatus& status) const override {
        struct stat info {};
        if (::fstat(folder_.fd, &info) != 0) return errno;
        status = statusOf(info);
        return 0;
    }

    int status(const std::string& name, FileStatus& status) const override {
        struct stat info {};
        if (::fstatat(folder_.fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return errno;
        status = statusOf(info);
        return 0;
    }

    int list(std::vector<std::string>& names) const override {
        // A copy of the descriptor, so each listing has its own position and closedir leaves this one open.
        int copy = ::fcntl(folder_.fd, F_DUPFD_CLOEXEC, 0);
        if (copy < 0) return errno;
        std::unique_ptr<DIR, CloseDir> dir(::fdopendir(copy));
        if (!dir) {
            // fdopendir takes the descriptor over only when it succeeds, so here the copy is still
            // ours to close, and close may overwrite errno.
            int error = errno;
            ::close(copy);
            return error;
        }
        ::rewinddir(dir.get());
        return namesIn(dir.get(), names);
    }

    int read(const std::string& name, std::string& bytes, FileStatus& status) const override {
        // The joined path is not what gets opened: given a relative name, openRegularFile resolves
        // it against folder_, so a folder renamed meanwhile is still the one read.
        return readRegular(path_ / name, bytes, status, folder_.fd, name.c_str());
    }

    int descriptor() const override { return folder_.fd; }

private:
    Descriptor folder_;
    std::filesystem::path path_;
};

class RealDisk final : public Disk {
public:
    int status(const Path& path, FileStatus& status) const override {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) return errno;
        status = statusOf(info);
        return 0;
    }

    int resolvedStatus(const Path& path, FileStatus& status) const override {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) return errno;
        status = statusOf(info);
        return 0;
    }

    int read(const Path& path, std::string& bytes, FileStatus& status) const override {
        return readRegular(path, bytes, status);
    }

    int stream(const Path& path, const std::function<void(std::string_view)>& take) const override {
        Descriptor file;
        struct stat info {};
        if (int error = openRegularFile(file, info, path)) return error;
        // No larger than the file needs: a listing digests every skill file.
        std::string buffer(std::min<std::size_t>(chunkSize, static_cast<std::size_t>(info.st_size) + 1), '\0');
        // The buffer's extra byte lets a 5-byte file arrive in one read of 6, and gives an empty
        // file a buffer of 1, so that a read of 0 really means the end.
        for (;;) {
            ssize_t n = readSome(file.fd, buffer.data(), buffer.size());
            if (n < 0) return errno;
            if (n == 0) return 0;
            // The view points into a buffer the next read overwrites, so `take` must copy what it
            // keeps. Pieces already handed over are not taken back when a later read fails.
            take(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        }
    }

    int list(const Path& folder, std::vector<std::string>& names) const override {
        std::unique_ptr<DIR, CloseDir> dir(::opendir(folder.c_str()));
        if (!dir) return errno;
        return namesIn(dir.get(), names);
    }

    int makeFolder(const Path& path) const override {
        if (::mkdir(path.c_str(), 0700) != 0) return errno;
        // The umask may have taken bits away; a folder that cannot be given 0700 is not left.
        if (::chmod(path.c_str(), 0700) != 0) {
            int error = errno;
            ::rmdir(path.c_str());
            return error;
        }
        return 0;
    }

    WriteOutcome writeNew(const Path& path, std::string_view bytes) const override {
        // O_EXCL makes anything already at the path, even a dangling link, fail with EEXIST;
        // `created` is then false, so the caller does not remove a file that is not its own.
        Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!file.open()) return {errno, false};
        // The order counts: the mode is set before any byte is written, and fsync comes after the
        // last one. From here on a failure leaves the new file behind, hence true.
        if (::fchmod(file.fd, 0600) != 0 || !writeAll(file.fd, bytes) || ::fsync(file.fd) != 0) return {errno, true};
        // Only close() reports some write errors (NFS, quotas), so its result counts.
        if (::close(file.release()) != 0) return {errno, true};
        return {};
    }

    CopyOutcome copyFile(const Path& from, const Path& to,
                         const std::function<unsigned(unsigned)>& modeOf) const override {
        Descriptor in;
        struct stat info {};
        if (int error = openRegularFile(in, info, from)) return {error, false};
        // Asked before `to` is created, so an exception from modeOf leaves nothing there.
        const auto mode = static_cast<mode_t>(modeOf(static_cast<unsigned>(info.st_mode & 07777)));
        Descriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
        if (!out.open()) return {errno, true};
        // open applies the umask, so 0755 under a umask of 077 would come out as 0700; fchmod puts
        // the requested bits back.
        if (::fchmod(out.fd, mode) != 0) return {errno, true};
        // No larger than the file needs: a listing digests every skill file.
        std::string buffer(std::min<std::size_t>(chunkSize, static_cast<std::size_t>(info.st_size) + 1), '\0');
        for (;;) {
            ssize_t n = readSome(in.fd, buffer.data(), buffer.size());
            if (n < 0) return {errno, false};
            if (n == 0) break;
            if (!writeAll(out.fd, std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return {errno, true};
        }
        if (::fsync(out.fd) != 0) return {errno, true};
        // Only close() reports some write errors (NFS, quotas), so its result counts.
        if (::close(out.release()) != 0) return {errno, true};
        return {};
    }

    int changeMode(const Path& path, unsigned mode) const override {
        return ::chmod(path.c_str(), static_cast<mode_t>(mode & 07777)) == 0 ? 0 : errno;
    }

    int replace(const Path& from, const Path& to) const override {
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    }

    int move(const Path& from, const Path& to) const override {
        // The kernel checks and renames in one step, so nothing can appear at `to` in between. An
        // occupied `to` gives EEXIST, and a file system without this flag gives EINVAL, passed on
        // rather than retried as a plain rename.
        return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
    }

    int remove(const Path& path) const override { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

    // Unlike remove, which answers ENOENT, this returns 0 when nothing is at the path. A failure
    // partway can leave the tree partly removed.
    int removeTree(const Path& path) const override {
        std::error_code error;
        std::filesystem::remove_all(path, error);
        return error.value();
    }

    int syncFolder(const Path& folder) const override {
        Descriptor file(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!file.open()) return errno;
        return ::fsync(file.fd) == 0 ? 0 : errno;
    }

    int openFolder(const Path& path, std::unique_ptr<const OpenFolder>& folder) const override {
        // Without O_NOFOLLOW a final link to a folder is followed; O_DIRECTORY refuses other types
        // with ENOTDIR.
        Descriptor file(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!file.open()) return errno;
        folder = std::make_unique<RealFolder>(std::move(file), path);
        return 0;
    }
};

}  // namespace

const Disk& Disk::real() {
    static const RealDisk disk;
    return disk;
}

std::shared_ptr<const Disk> realDisk() {
    // Shared without an owner: the real disk lives as long as the program.
    static const std::shared_ptr<const Disk> shared(&Disk::real(), [](const Disk*) {});
    return shared;
}

int openRegularFile(Descriptor& file, struct stat& info, const std::filesystem::path& path, int folder,
                    const char* relative) {
    // With no folder given, a relative name starts at the working directory.
    const int at = folder >= 0 ? folder : AT_FDCWD;
    const char* opened = relative ? relative : path.c_str();
    // O_NONBLOCK keeps a FIFO without a writer from blocking the open, and O_NOCTTY keeps a
    // terminal from becoming the controlling one. O_NOFOLLOW turns a final link into ELOOP,
    // handled below.
    file = Descriptor(::openat(at, opened, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (!file.open()) {
        int error = errno;
        if (error == ELOOP) return Disk::notRegular;
        if (error == ENOENT) return error;
        // The type is judged before any open error: a socket or an unreadable folder is refused as such.
        if (::fstatat(at, opened, &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(info.st_mode)) return Disk::notRegular;
        return error;
    }
    // Folders and FIFOs can open without error, so the type is still checked. On refusal `file`
    // stays open until its owner closes or reassigns it.
    if (::fstat(file.fd, &info) != 0) return errno;
    if (!S_ISREG(info.st_mode)) return Disk::notRegular;
    return 0;
}

}  // namespace quillbay
