#include "core/support/Parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace quillbay;

TEST(Parallel, CoversEveryIndexExactlyOnce) {
    for (std::size_t count : {0u, 1u, 31u, 32u, 257u, 10001u}) {
        // The counters are atomic because ranges may run on several threads at once.
        std::vector<std::atomic<int>> seen(count);
        parallelRanges(count, 32, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) seen[i]++;
        });
        for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(seen[i].load(), 1) << count << " at " << i;
    }
}
