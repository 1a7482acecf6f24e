#pragma once

#include <unistd.h>

namespace quillbay {

// Owns a file descriptor and closes it on every path; -1 holds nothing.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int f) : fd(f) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    // Gives up ownership, for a caller that must see the result of close().
    int release() {
        int f = fd;
        fd = -1;
        return f;
    }
};

} // namespace quillbay
