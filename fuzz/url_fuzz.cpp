// The URL splitter.
#include "fuzz/FuzzInput.h"
#include "core/support/Url.h"

using namespace quillbay;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    urlComponents(fuzzing::text(data, size));
    return 0;
}
