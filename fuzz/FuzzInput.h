#pragma once

// What every fuzz target shares: the input as text, cut into parts at NUL bytes when a
// parser takes more than one text.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quillbay::fuzzing {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// `count` parts; the last one holds the rest, NULs included.
inline std::vector<std::string_view> parts(std::string_view input, std::size_t count) {
    std::vector<std::string_view> out;
    while (out.size() + 1 < count) {
        std::size_t nul = input.find('\0');
        out.push_back(input.substr(0, nul));
        input = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
    }
    out.push_back(input);
    return out;
}

}  // namespace quillbay::fuzzing
