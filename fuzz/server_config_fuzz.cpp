// A server file and a repository's JSON: a configuration, its Failure or the JSON error; what
// is accepted writes a file that reads back the same.
#include "core/store/ServerConfig.h"
#include "core/store/ServerDefinition.h"
#include "core/support/Failure.h"
#include "fuzz/FuzzInput.h"

#include <cstdlib>

using namespace quillbay;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = fuzzing::text(data, size);
    try {
        nlohmann::json config = serverConfig(input);
        if (serverConfig(serverFileText(config)) != config) std::abort();
    } catch (const Failure&) {
    } catch (const JsonSyntaxError&) {
    }
    ServerDefinition::discover(input);
    return 0;
}
