#pragma once

// The file system as the store reaches it. Each call is one step the kernel takes (or a few it takes as one)
// and tells the error number it met instead of throwing: the library's rules and sentences stay in the store
// above it, and a test puts an in-memory disk that fails any step in place of the real one. Nothing here
// follows a final symbolic link unless its contract says so.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct stat;

namespace quillbay {

struct Descriptor;

enum class FileType { regular, folder, link, other };

// What lstat or fstat says of a file, as far as the store looks.
struct FileStatus {
    FileType type = FileType::other;
    unsigned mode = 0;  // permission bits and set-id bits, without the type
    std::uint32_t owner = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t links = 0;
    std::int64_t size = 0;
    timespec modified{};
    timespec changed{};
};

// What writeNew met: `created` tells whether a file was left at the path, for the caller to remove.
struct WriteOutcome {
    int error = 0;
    bool created = false;
};

// What copyFile met: the error and which side it was met on.
struct CopyOutcome {
    int error = 0;
    bool atTarget = false;  // else at the original
};

// A folder held open: what is in it is reached through the folder itself, whatever its path leads to meanwhile
// (renamed away and back, say). Names are single entries of it. Used from several threads at once.
class OpenFolder {
public:
    virtual ~OpenFolder() = default;
    // fstat of the folder itself.
    virtual int status(FileStatus& status) const = 0;
    // fstatat of one entry, without following a final link.
    virtual int status(const std::string& name, FileStatus& status) const = 0;
    // The entry names as Disk::list gives them, read from the start each time.
    virtual int list(std::vector<std::string>& names) const = 0;
    // Disk::read of one entry.
    virtual int read(const std::string& name, std::string& bytes, FileStatus& status) const = 0;
    // The kernel's descriptor of the folder, for a watch of it; -1 when there is none.
    virtual int descriptor() const = 0;
};

// Pure interface; every call may run on several threads at once. Errors are errno values, 0 is success.
class Disk {
public:
    using Path = std::filesystem::path;
    // read's answer for a link or anything but a regular file.
    static constexpr int notRegular = -1;

    virtual ~Disk() = default;

    // lstat.
    virtual int status(const Path& path, FileStatus& status) const = 0;
    // stat: the status of what `path` leads to, through any links and with ".." resolved by the system.
    virtual int resolvedStatus(const Path& path, FileStatus& status) const = 0;
    // The whole regular file at `path` appended to `bytes`, opened without following a final link and without
    // waiting (a FIFO put in its place must not hang the caller), and its status. ENOENT when nothing is there;
    // notRegular for a link or any other type, judged before any other open error (a socket or an unreadable
    // folder is refused as such).
    virtual int read(const Path& path, std::string& bytes, FileStatus& status) const = 0;
    // The same file handed to `take` in pieces, for files too large to hold at once.
    virtual int stream(const Path& path, const std::function<void(std::string_view)>& take) const = 0;
    // The entry names of a folder in the order the system lists them ("." and ".." left out).
    virtual int list(const Path& folder, std::vector<std::string>& names) const = 0;
    // One folder, mode 0700 whatever the umask (removed again when it cannot be given that); EEXIST when something
    // is there.
    virtual int makeFolder(const Path& path) const = 0;
    // A new file (never one already there, never through a link) with mode 0600 whatever the umask, holding
    // `bytes`, on disk (fsync) and closed.
    virtual WriteOutcome writeNew(const Path& path, std::string_view bytes) const = 0;
    // A copy of the regular file at `from`, opened as read opens it (notRegular likewise), into a new file at `to`
    // made as writeNew makes it but with the permission bits `modeOf` gives for the original's; copied in pieces,
    // on disk and closed. A copy that fails after `to` was made leaves it, for the caller to remove.
    virtual CopyOutcome copyFile(const Path& from, const Path& to,
                                 const std::function<unsigned(unsigned)>& modeOf) const = 0;
    // chmod of the permission and set-id bits (07777) of what `path` leads to.
    virtual int changeMode(const Path& path, unsigned mode) const = 0;
    // rename: `to` replaced atomically when it is there.
    virtual int replace(const Path& from, const Path& to) const = 0;
    // rename that never replaces what is at `to`.
    virtual int move(const Path& from, const Path& to) const = 0;
    // unlink of one file or link.
    virtual int remove(const Path& path) const = 0;
    // A folder with everything in it, or a file or link as itself.
    virtual int removeTree(const Path& path) const = 0;
    // Puts a folder's entries on disk (fsync of the folder), so a rename in it outlives a crash.
    virtual int syncFolder(const Path& folder) const = 0;
    // The folder at `path`, held open in `folder`; as list does, a final link to a folder is followed.
    virtual int openFolder(const Path& path, std::unique_ptr<const OpenFolder>& folder) const = 0;

    // The machine's own file system.
    static const Disk& real();
};

// The real disk as a Host holds it.
std::shared_ptr<const Disk> realDisk();

// The real read's open, for callers that keep the descriptor: `file` receives the regular file and `info` its
// status, with the answers of Disk::read.
int openRegularFile(Descriptor& file, struct stat& info, const std::filesystem::path& path, int folder = -1,
                    const char* relative = nullptr);

}  // namespace quillbay
