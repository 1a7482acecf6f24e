#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillbay {

// Gives `handle` each line read from `input` (line feed removed; a last line without one
// counts too) and writes each reply to `output` with one write. Ends at end of input, on a
// read error, or when `output` is closed. Requests run strictly one after another.
void serveLines(int input, int output, const std::function<std::optional<std::string>(std::string_view)>& handle);

} // namespace quillbay
