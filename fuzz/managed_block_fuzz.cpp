// The managed-block editor: file text, recorded block and new content separated by NUL bytes,
// the first byte choosing Markdown or TOML markers and whether the block is removed. Placing a
// block in a text that ends a line and removing it again gives back the text it started from.
#include "core/agents/ManagedBlock.h"
#include "core/support/Failure.h"
#include "fuzz/FuzzInput.h"

#include <cstdlib>

using namespace quillbay;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    bool markdown = data[0] & 1;
    bool hasOld = data[0] & 2;
    bool removing = data[0] & 4;
    auto part = fuzzing::parts(fuzzing::text(data + 1, size - 1), 3);
    std::optional<std::string_view> old = hasOld ? std::optional(part[1]) : std::nullopt;
    std::optional<std::string_view> content = removing ? std::nullopt : std::optional(part[2]);
    try {
        Section written = section(part[0], old, content, markdown);
        if (!old && content && (part[0].empty() || part[0].ends_with('\n'))) {
            Section removed = section(written.text, written.block, std::nullopt, markdown);
            if (removed.text != part[0]) std::abort();
        }
    } catch (const Failure&) {
    }
    return 0;
}
