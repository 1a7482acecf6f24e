// One line of the gateway call log.
#include "core/agents/GatewayCall.h"
#include "fuzz/FuzzInput.h"

using namespace quillbay;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (auto call = GatewayCall::decoded(fuzzing::text(data, size))) call->date();
    return 0;
}
