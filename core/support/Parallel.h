#pragma once

#include <cstddef>
#include <functional>

namespace quillbay {

// Calls body(begin, end) over consecutive ranges covering [0, count), on up to eight
// threads when there are at least `minimumPerThread` elements per thread, else on this one.
// The body must not throw; every range has been run when this returns.
void parallelRanges(std::size_t count, std::size_t minimumPerThread,
                    const std::function<void(std::size_t, std::size_t)>& body);

}  // namespace quillbay
