// The header of a SKILL.md: a document or its Failure.
#include "core/store/SkillDocument.h"
#include "core/support/Failure.h"
#include "fuzz/FuzzInput.h"

using namespace quillbay;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        SkillDocument document(fuzzing::text(data, size));
    } catch (const Failure&) {
    }
    return 0;
}
