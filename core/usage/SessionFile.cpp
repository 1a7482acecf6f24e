/*
 * Reads a byte range of a session file in chunks and hands its lines to a LineHandler without
 * their newlines. Lines that lie within a chunk are passed as views into it; others are gathered
 * in `carry` or, once too wide, in the buffer of WideLines under its lock. `partial` is set when
 * content is left out or the file ends early.
 */
#include "core/usage/SessionFile.h"

#include "core/support/Cancelled.h"
#include "core/support/Descriptor.h"
#include "core/support/Failure.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace quillbay {

namespace {

[[noreturn]] void unavailable() { throw Failure("Arquivo de sessão indisponível."); }

[[noreturn]] void failed(const std::filesystem::path& file) {
    throw std::system_error(errno, std::generic_category(), file.string());
}

}  // namespace

void readSessionLines(const std::filesystem::path& file, std::uint64_t offset, std::uint64_t count,
                      const std::stop_token& stop, bool& partial, LineHandler& handler, WideLines* wide) {
    // O_NONBLOCK: a FIFO put in the file's place must not hang the scan before the type check.
    Descriptor descriptor(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (descriptor.fd < 0) unavailable();
    struct stat info {};
    // The check uses the open descriptor, not the path, so it describes the very file that will be
    // read even if the path changes meanwhile.
    if (::fstat(descriptor.fd, &info) != 0 || !S_ISREG(info.st_mode)) unavailable();

    // A start past zero may fall inside a line, so bytes are dropped until the first newline.
    bool keeping = offset == 0;
    if (offset > 0) {
        partial = true;
        if (::lseek(descriptor.fd, static_cast<off_t>(offset), SEEK_SET) < 0) failed(file);
    }

    std::vector<char> chunk(sessionChunk);
    std::string carry;                     // the line so far when it runs over a chunk's end
    // Stays locked across reads, so readers sharing `wide` build one such line at a time.
    std::unique_lock<std::mutex> holding;  // of wide->lock, while the line so far is in wide->line
    auto current = [&]() -> std::string& { return holding.owns_lock() ? wide->line : carry; };
    auto hand = [&] {
        if (!holding.owns_lock()) return handler.line(carry);
        handler.wideLine(wide->line);
    };
    auto endLine = [&] {
        carry.clear();
        if (holding.owns_lock()) {
            // The shared line is emptied while the lock is still held.
            wide->line.clear();
            holding.unlock();
        }
    };
    std::uint64_t done = 0;
    while (done < count) {
        // Capped at what remains of the range, so bytes appended beyond it are not read.
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sessionChunk, count - done));
        ssize_t got = ::read(descriptor.fd, chunk.data(), want);
        if (got < 0) {
            if (errno == EINTR) continue;
            failed(file);
        }
        if (got == 0) {  // the file shrank since it was found
            if (keeping) hand();
            endLine();
            partial = true;
            return;
        }
        done += static_cast<std::uint64_t>(got);
        if (stop.stop_requested()) {
            // Frees the shared buffer for other readers before the exception leaves.
            endLine();
            throw Cancelled();
        }

        const char* data = chunk.data();
        std::size_t size = static_cast<std::size_t>(got);
        std::size_t at = 0;
        while (at < size) {
            const char* brk = static_cast<const char*>(std::memchr(data + at, '\n', size - at));
            std::size_t end = brk ? static_cast<std::size_t>(brk - data) : size;
            std::string_view piece(data + at, end - at);
            if (keeping) {
                if (brk && carry.empty() && !holding.owns_lock()) {
                    handler.line(piece);  // a whole line inside the chunk: no copy
                } else {
                    if (wide && !holding.owns_lock() && carry.size() + piece.size() > wideSessionLine) {
                        holding = std::unique_lock(wide->lock);
                        wide->line.reserve(longestSessionLine + 1);
                        wide->line.assign(carry);
                        carry.clear();
                    }
                    std::string& line = current();
                    line.append(piece);
                    // An overlong line is dropped whole and the rest of it skipped up to its
                    // newline, where `keeping` turns true again and the next line is read
                    // normally.
                    if (line.size() > longestSessionLine) {
                        partial = true;
                        keeping = false;
                        endLine();
                        carry.shrink_to_fit();
                    } else if (brk) {
                        hand();
                        endLine();
                    }
                }
            }
            // No newline left in this chunk: the unfinished line continues with the next read.
            if (!brk) break;
            keeping = true;
            at = end + 1;
        }
    }
    // Delivers a last line that has no newline. If the range ended right after one, this hands
    // over an empty line.
    if (keeping) hand();
    endLine();
}

}  // namespace quillbay
