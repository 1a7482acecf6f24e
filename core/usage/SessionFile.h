#pragma once

#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string_view>

namespace quillbay {

// Receives the complete lines of a session file, without their line break.
class LineHandler {
public:
    virtual ~LineHandler() = default;
    virtual void line(std::string_view bytes) = 0;
};

// Reads `count` bytes of a session file from byte `offset` in chunks of at most 64 KiB and hands
// every complete line to `handler`. A file read from inside (offset > 0) loses its first line; lines
// of 2,097,153 bytes or more are dropped; both, and a file that ends early, set `partial`.
// The file is opened without following a link or blocking, and must be a regular file. Throws a
// Failure when it cannot be opened, std::system_error when reading fails, Cancelled after a chunk
// once `stop` is requested.
void readSessionLines(const std::filesystem::path& file, std::uint64_t offset, std::uint64_t count,
                      const std::stop_token& stop, bool& partial, LineHandler& handler);

inline constexpr std::size_t sessionChunk = 65536;
inline constexpr std::size_t longestSessionLine = 2097152;

} // namespace quillbay
