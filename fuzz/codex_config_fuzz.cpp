// Codex's config.toml: its servers or the config.toml Failure.
#include "core/agents/CodexServers.h"
#include "core/support/Failure.h"
#include "fuzz/FuzzInput.h"

using namespace quillbay;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        codexServers(fuzzing::text(data, size));
    } catch (const Failure&) {
    }
    return 0;
}
