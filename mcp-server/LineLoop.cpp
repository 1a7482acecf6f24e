/*
 * Cuts a byte stream into lines inside one buffer, answers them in order and writes the replies
 * back. Each pass of the loop first uses up the complete lines, then deals with a remainder that
 * is already too long, and only then reads more. The buffer, the scanned offset and the dropping
 * flag carry the state from one read to the next.
 */
#include "mcp-server/LineLoop.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace quillbay {

namespace {

constexpr std::size_t readSize = 1 << 18;

// A descriptor inherited in non-blocking mode is waited on, never taken as closed.
bool waitFor(int fd, short events) {
    pollfd p{fd, events, 0};
    while (::poll(&p, 1, -1) < 0)
        if (errno != EINTR) return false;
    return true;
}

bool wouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK; }

// One write for the whole reply; a pipe may take less, and then the rest follows.
bool writeAll(int output, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(output, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR || (wouldBlock() && waitFor(output, POLLOUT))) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

void serveLines(int input, int output, const std::function<std::optional<std::string>(std::string_view)>& handle,
                std::size_t limit, std::string_view tooLong) {
    std::string buffer;
    std::size_t scanned = 0;  // bytes of `buffer` known to hold no line feed
    bool dropping = false;    // inside a line over the limit
    auto answer = [&](std::string_view line) {
        if (line.size() > limit) return writeAll(output, tooLong);
        std::optional<std::string> reply = handle(line);
        return !reply || writeAll(output, *reply);
    };
    for (;;) {
        std::size_t start = 0;
        if (dropping) {
            std::size_t end = buffer.find('\n');
            start = end == std::string::npos ? buffer.size() : end + 1;
            dropping = end == std::string::npos;
            scanned = start;
        }
        // With "ab\ncd" in the buffer, "ab" is answered, start becomes 3 and "cd" stays; scanned
        // then becomes 2, so the next search skips those bytes.
        for (std::size_t end; !dropping && (end = buffer.find('\n', scanned)) != std::string::npos; scanned = start) {
            if (!answer(std::string_view(buffer).substr(start, end - start))) return;
            start = end + 1;
        }
        // Erased only after the loop, because start and the views given to answer refer to the
        // buffer as it was.
        buffer.erase(0, start);
        scanned = buffer.size();
        // Answered before its line feed arrives; dropping then keeps the rest of the same line
        // from getting a second reply.
        if (!dropping && buffer.size() > limit) {
            if (!writeAll(output, tooLong)) return;
            dropping = true;
            buffer.clear();
            scanned = 0;
        }

        std::size_t filled = buffer.size();
        buffer.resize(filled + readSize);
        ssize_t n = ::read(input, buffer.data() + filled, readSize);
        if (n < 0 && (errno == EINTR || (wouldBlock() && waitFor(input, POLLIN)))) {
            // Takes back the room added for the read, or its zero bytes would count as input.
            buffer.resize(filled);
            continue;
        }
        buffer.resize(filled + static_cast<std::size_t>(n > 0 ? n : 0));
        if (n <= 0) {
            if (!buffer.empty() && !dropping) answer(buffer);
            return;
        }
    }
}

}  // namespace quillbay
