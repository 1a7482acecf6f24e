#pragma once

// The core's one owner of file descriptors, and its reads and writes that retry when a signal interrupts them.
#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace quillbay {

// Owns a file descriptor and closes it on every path; -1 holds nothing. Moves, never copies.
struct Descriptor {
    int fd = -1;

    Descriptor() = default;
    explicit Descriptor(int f) : fd(f) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;

    int get() const { return fd; }
    bool open() const { return fd >= 0; }
    void reset();
    // Gives up ownership, for a caller that must see the result of close().
    int release() {
        int f = fd;
        fd = -1;
        return f;
    }
};

// One read(2), or pread(2) at `offset`, retried while a signal interrupts it: what read returns otherwise.
ssize_t readSome(int fd, void* buffer, std::size_t size, std::optional<off_t> offset = std::nullopt);
// Appends to `bytes` what `fd` holds up to its end, at most `limit` bytes, reading from `offset` when given.
// `expected` sizes the first read (a file's size, say). False with errno set when a read fails.
bool readAll(int fd, std::string& bytes, std::size_t limit = std::numeric_limits<std::size_t>::max(),
             std::size_t expected = 0, std::optional<off_t> offset = std::nullopt);
// Writes all of `bytes`; false with errno set when a write fails.
bool writeAll(int fd, std::string_view bytes);

// The platform's error `error` about `path`, as std::system_error.
[[noreturn]] void throwErrno(int error, const std::filesystem::path& path);
// The same for the current errno.
[[noreturn]] void throwErrno(const std::filesystem::path& path);

}  // namespace quillbay
