// access.json: the policies or its one Failure; policies read write a file that reads back the same.
#include "core/agents/AgentAccess.h"
#include "core/library/Library.h"
#include "core/support/Failure.h"
#include "fuzz/FuzzInput.h"

#include <cstdlib>

using namespace quillbay;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        auto profiles = Library::profiles(std::string(fuzzing::text(data, size)));
        if (Library::profiles(Library::profilesData(profiles)) != profiles) std::abort();
    } catch (const Failure&) {
    }
    return 0;
}
