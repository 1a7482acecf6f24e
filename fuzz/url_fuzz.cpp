// The URL splitter.
#include "FuzzInput.h"
#include "support/Url.h"

using namespace quillbay;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The result is dropped; only a crash or escaping exception counts.
    urlComponents(fuzzing::text(data, size));
    return 0;
}
