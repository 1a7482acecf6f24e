// What the user typed to name a GitHub repository: a source or its Failure.
#include "core/store/GitHubSource.h"
#include "core/support/Failure.h"
#include "fuzz/FuzzInput.h"

using namespace quillbay;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        GitHubSource source(fuzzing::text(data, size));
        source.address();
    } catch (const Failure&) {
    }
    return 0;
}
