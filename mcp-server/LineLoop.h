#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace quillbay {

// Gives `handle` each line read from `input` (line feed removed; a last line without one
// counts too) and writes each reply to `output` with one write. Ends at end of input, on a
// read error, or when `output` is closed. Requests run strictly one after another.
// A line longer than `limit` bytes never reaches `handle`: `tooLong` is written for it as soon as
// it is seen, and the rest of it is read and dropped, so at most about `limit` bytes are ever kept.
void serveLines(int input, int output, const std::function<std::optional<std::string>(std::string_view)>& handle,
                std::size_t limit = std::numeric_limits<std::size_t>::max(), std::string_view tooLong = {});

}  // namespace quillbay
