// The JSON reader: any bytes either read or give JsonSyntaxError; what it reads writes back
// to text that reads as the same value. The keeping reader writes back text that reads as
// the same value as the input, number texts included.
#include "core/support/Failure.h"
#include "core/support/Json.h"
#include "fuzz/FuzzInput.h"

#include <cstdlib>

using namespace quillbay;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = fuzzing::text(data, size);
    for (JsonTop top : {JsonTop::anyValue, JsonTop::container}) {
        json value;
        try {
            value = parseJson(input, top);
        } catch (const JsonSyntaxError&) {
            try {
                parseJsonKeeping(input, top);
            } catch (const JsonSyntaxError&) {
                continue;
            }
            std::abort();  // both readers judge the same text alike
        }
        if (parseJson(compactJson(value), top) != value) std::abort();
        if (parseJson(prettyJson(value), top) != value) std::abort();
        KeptJson kept = parseJsonKeeping(input, top);
        if (kept.repeatedKey) continue;
        if (parseJson(prettyJsonKeeping(kept.value, kept), top) != value) std::abort();
    }
    return 0;
}
