/*
 * Closes owned descriptors and moves bytes through them in full, with errno carrying every error
 * until throwErrno turns it into an exception. readAll loops over readSome, which absorbs
 * interrupted reads, while writeAll handles interruption itself. Callers must look at errno before
 * another call can change it.
 */
#include "core/support/Descriptor.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace quillbay {

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    // Without this test a self-move would close the descriptor and leave -1.
    if (this != &other) {
        reset();
        fd = other.release();
    }
    return *this;
}

void Descriptor::reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

ssize_t readSome(int fd, void* buffer, std::size_t size, std::optional<off_t> offset) {
    for (;;) {
        ssize_t n = offset ? ::pread(fd, buffer, size, *offset) : ::read(fd, buffer, size);
        if (n >= 0 || errno != EINTR) return n;
    }
}

bool readAll(int fd, std::string& bytes, std::size_t limit, std::size_t expected, std::optional<off_t> offset) {
    constexpr std::size_t step = 65536;
    const std::size_t start = bytes.size();
    std::size_t filled = 0;
    // Sized to what is expected; grows (within the limit) only when more is there.
    bytes.resize(start + std::min(limit, expected > 0 ? expected : step));
    for (;;) {
        // A full buffer does not prove the end was reached: with 100 expected and 100 read into an
        // empty string, it grows to 65636 and the next read returns 0. Reaching the limit also
        // returns true, even if more is there.
        if (start + filled == bytes.size()) {
            if (filled == limit) break;
            bytes.resize(start + std::min(limit, filled + step));
        }
        std::optional<off_t> at;
        // pread leaves the descriptor's own position alone, so the offset must be counted forward
        // here.
        if (offset) at = *offset + static_cast<off_t>(filled);
        ssize_t n = readSome(fd, bytes.data() + start + filled, bytes.size() - start - filled, at);
        if (n < 0) {
            int error = errno;
            bytes.resize(start + filled);
            errno = error;
            return false;
        }
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    bytes.resize(start + filled);
    return true;
}

bool writeAll(int fd, std::string_view bytes) {
    for (std::size_t written = 0; written < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

void throwErrno(int error, const std::filesystem::path& path) {
    throw std::system_error(error, std::generic_category(), path.string());
}

void throwErrno(const std::filesystem::path& path) { throwErrno(errno, path); }

}  // namespace quillbay
