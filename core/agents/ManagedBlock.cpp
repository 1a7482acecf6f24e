/*
 * Computes the new text of a file around one marked block, working on strings alone. With no
 * recorded block the new one goes at the end; with a recorded one, that exact text is located and
 * replaced or cut out where it stands. Markers are checked before a result is returned, so a
 * mismatch ends in a Failure.
 */
#include "core/agents/ManagedBlock.h"

#include "core/support/Failure.h"

namespace quillbay {

namespace {

const char* const changedOutside = "Bloco Quillbay alterado fora do app. Preserve as edições antes de conectar.";

// Resumes after each match, so matches never overlap. The marker must not be empty, or the search
// would never advance.
std::size_t occurrences(std::string_view text, std::string_view marker) {
    std::size_t count = 0;
    for (std::size_t at = text.find(marker); at != std::string_view::npos; at = text.find(marker, at + marker.size()))
        ++count;
    return count;
}

std::string joined(std::string_view a, std::string_view b, std::string_view c) {
    std::string out;
    out.reserve(a.size() + b.size() + c.size());
    return out.append(a).append(b).append(c);
}

}  // namespace

Section section(std::string_view text, std::optional<std::string_view> old, std::optional<std::string_view> content,
                bool markdown) {
    std::string_view begin = markdown ? markdownBegin : tomlBegin;
    std::string_view end = markdown ? markdownEnd : tomlEnd;
    std::string block = content ? joined(begin, "\n", *content).append("\n").append(end) : std::string();

    if (!old) {
        // A block this system does not know about is never overwritten.
        if (text.find(begin) != std::string_view::npos || text.find(end) != std::string_view::npos)
            throw Failure(changedOutside);
        // With content, "a" becomes "a", line feed, block, line feed; "a" already ending in a line
        // feed gets no second one.
        std::string_view separator = !text.empty() && !text.ends_with('\n') ? "\n" : "";
        return {joined(text, separator, block).append("\n"), block};
    }

    bool wellFormed = old->starts_with(joined(begin, "\n", "")) && old->ends_with(joined("\n", end, ""));
    std::size_t at = text.find(*old);
    // One occurrence of each marker means the match found is the only block, so replacing it
    // cannot leave a second copy.
    if (!wellFormed || at == std::string_view::npos || occurrences(text, begin) != 1 || occurrences(text, end) != 1)
        throw Failure(changedOutside);

    std::string_view before = text.substr(0, at);
    std::string_view after = text.substr(at + old->size());
    // The line feed that followed a removed block goes with it; a CR LF pair stays.
    if (block.empty() && after.starts_with('\n')) after.remove_prefix(1);
    return {joined(before, block, after), block};
}

}  // namespace quillbay
