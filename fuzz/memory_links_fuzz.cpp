// Links in a memory's Markdown.
#include "core/store/MemoryLinks.h"
#include "fuzz/FuzzInput.h"

using namespace quillbay;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    memoryLinks(fuzzing::text(data, size));
    return 0;
}
