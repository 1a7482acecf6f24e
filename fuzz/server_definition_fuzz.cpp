// Pasted server definitions: input, identifier and variables separated by NUL bytes.
#include "core/store/ServerDefinition.h"
#include "core/support/Failure.h"
#include "fuzz/FuzzInput.h"

using namespace quillbay;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto part = fuzzing::parts(fuzzing::text(data, size), 3);
    try {
        ServerDefinition definition(part[0], part[1], part[2]);
    } catch (const Failure&) {
    } catch (const JsonSyntaxError&) {
    }
    ServerDefinition::slug(part[0]);
    return 0;
}
