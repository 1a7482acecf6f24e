#pragma once

// The one block this system owns inside a user's Markdown or TOML file.
// A block is: begin marker, "\n", content, "\n", end marker (no line feed after it).
#include <optional>
#include <string>
#include <string_view>

namespace quillbay {

inline constexpr std::string_view markdownBegin = "<!-- Quillbay begin -->";
inline constexpr std::string_view markdownEnd = "<!-- Quillbay end -->";
inline constexpr std::string_view tomlBegin = "# Quillbay begin";
inline constexpr std::string_view tomlEnd = "# Quillbay end";

struct Section {
    std::string text;   // the whole new file text
    std::string block;  // the block now in it; empty when the block was removed
};

// Inserts, replaces or removes the managed block of `text` (empty for a missing file).
// `old` is the block recorded at the last connection; no `content` removes the block.
// Throws Failure, leaving nothing changed, when the recorded block is no longer in the text
// verbatim or a marker is missing, repeated, or present without a recorded block. Pure.
Section section(std::string_view text, std::optional<std::string_view> old, std::optional<std::string_view> content,
                bool markdown);

}  // namespace quillbay
