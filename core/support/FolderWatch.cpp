#include "core/support/FolderWatch.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace quillbay {

namespace {

// Local file systems where every change passes through this kernel, so none escapes a watch.
bool reportsEveryChange(int folder) {
    struct statfs info {};
    if (::fstatfs(folder, &info) != 0) return false;
    switch (static_cast<std::uint32_t>(info.f_type)) {
    case 0xEF53u:      // ext2, ext3, ext4
    case 0x58465342u:  // xfs
    case 0x9123683Eu:  // btrfs
    case 0x01021994u:  // tmpfs
    case 0xF2F52010u:  // f2fs
    case 0x2FC12FC1u:  // zfs
        return true;
    default: return false;
    }
}

constexpr std::uint32_t reported = IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MODIFY | IN_MOVED_FROM |
                                   IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

FolderWatch::FolderWatch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FolderWatch::~FolderWatch() {
    if (fd_ >= 0) ::close(fd_);
}

void FolderWatch::unwatch(int watch) {
    if (fd_ >= 0 && watch >= 0) ::inotify_rm_watch(fd_, watch);
}

int FolderWatch::watch(int folder) {
    if (fd_ < 0 || !reportsEveryChange(folder)) return -1;
    // Through the descriptor's own entry, so the watch is on the folder that was opened, whatever its path now leads to.
    std::string self = "/proc/self/fd/" + std::to_string(folder);
    return ::inotify_add_watch(fd_, self.c_str(), reported);
}

bool FolderWatch::drain(std::vector<Change>& changes) {
    if (fd_ < 0) return false;
    alignas(inotify_event) char buffer[64 * 1024];
    bool complete = true;
    for (;;) {
        ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return complete && errno == EAGAIN;
        }
        if (got == 0) return false;
        for (ssize_t at = 0; at < got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof event;
            at += static_cast<ssize_t>(sizeof event + event.len);
            if (event.mask & IN_Q_OVERFLOW) {
                complete = false;
                continue;
            }
            if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
                changes.push_back({event.wd, {}});
                continue;
            }
            // Without a name the event is of the folder itself (its permissions, say): a change to all of it.
            changes.push_back(
                {event.wd, event.len > 0 ? std::string(name, ::strnlen(name, event.len)) : std::string()});
        }
    }
}

}  // namespace quillbay
