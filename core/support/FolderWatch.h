#pragma once

// What the kernel reports of changes to a few folders' entries (inotify). A long-lived process uses it as a hint
// to skip looking at files nothing has touched, as Git's file system monitor does for its index.
#include <string>
#include <vector>

namespace quillbay {

class FolderWatch {
public:
    // Never throws: without inotify (or with no instance left) nothing can be watched and every look is full.
    FolderWatch();
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Starts watching the folder open at `folder` and returns the watch, or -1 when the folder cannot be watched
    // so that every change is seen: no inotify, no watch left, or a file system whose changes may come from
    // elsewhere (network, FUSE, overlay layers).
    int watch(int folder);
    // Stops a watch (of a folder no longer listed at its path).
    void unwatch(int watch);

    struct Change {
        int watch = -1;
        std::string name;  // the entry that changed; empty when the folder itself changed, moved, went or was unmounted
    };
    // Appends what was reported since the last call. False when reports were lost (the queue overflowed or could
    // not be read): then nothing watched so far can be trusted and every watch must be made again.
    bool drain(std::vector<Change>& changes);

private:
    int fd_ = -1;
};

}  // namespace quillbay
