// The URL splitter.
#include "core/support/Url.h"
#include "fuzz/FuzzInput.h"

using namespace quillbay;

// Nothing is caught here, so input that makes urlComponents throw ends the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    urlComponents(fuzzing::text(data, size));
    return 0;
}
