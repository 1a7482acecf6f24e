// access.json: the policies or its one Failure; policies read write a file that reads back the same.
#include "FuzzInput.h"
#include "agents/AgentAccess.h"
#include "library/Library.h"
#include "support/Failure.h"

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
