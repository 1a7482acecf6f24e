#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>

namespace quillbay {

// Receives the complete lines of a session file, without their line break.
class LineHandler {
public:
    virtual ~LineHandler() = default;
    virtual void line(std::string_view bytes) = 0;
    // A line longer than wideSessionLine read into WideLines, handed over while its lock is held.
    virtual void wideLine(std::string_view bytes) { line(bytes); }
};

// Shared by the readers of one pass on several threads: a line growing past wideSessionLine bytes is
// read into `line` under `lock` and handled before the lock is let go. So the pass holds one such
// line, and one parse of it, at a time: each thread keeping its own had cost 30 MiB and more per
// thread on logs of 2 MB lines (the allocator keeps what a thread freed for that thread).
struct WideLines {
    std::mutex lock;
    std::string line;  // its capacity is kept for the next wide line
};

// Reads `count` bytes of a session file from byte `offset` in chunks of at most 64 KiB and hands
// every complete line to `handler`. A file read from inside (offset > 0) loses its first line; lines
// of 2,097,153 bytes or more are dropped; both, and a file that ends early, set `partial`.
// The file is opened without following a link or blocking, and must be a regular file. Throws a
// Failure when it cannot be opened, std::system_error when reading fails, Cancelled after a chunk
// once `stop` is requested.
// With `wide`, lines longer than wideSessionLine go through it and handler.wideLine().
void readSessionLines(const std::filesystem::path& file, std::uint64_t offset, std::uint64_t count,
                      const std::stop_token& stop, bool& partial, LineHandler& handler, WideLines* wide = nullptr);

inline constexpr std::size_t sessionChunk = 65536;
inline constexpr std::size_t longestSessionLine = 2097152;
inline constexpr std::size_t wideSessionLine = 131072;

}  // namespace quillbay
