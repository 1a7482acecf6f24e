#pragma once

// The library lock as a running operation holds it: the ".lock" file with a process identifier, and the
// advisory lock on it, both kept until release() or the end of the scope (tests only).
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace quillbay::testing {

class LiveLock {
public:
    explicit LiveLock(const std::filesystem::path& home, const std::string& pid = "1") : path_(home / ".lock") {
        std::filesystem::create_directories(home);
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) != 0 ||
            ::write(fd_, pid.data(), pid.size()) != static_cast<ssize_t>(pid.size()))
            throw std::runtime_error("cannot hold the lock of " + home.string());
    }
    ~LiveLock() { release(); }
    LiveLock(const LiveLock&) = delete;
    LiveLock& operator=(const LiveLock&) = delete;

    void release() {
        if (fd_ < 0) return;
        ::unlink(path_.c_str());
        ::close(fd_);
        fd_ = -1;
    }

private:
    std::filesystem::path path_;
    int fd_ = -1;
};

}  // namespace quillbay::testing
