#include "core/support/Parallel.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace quillbay {

void parallelRanges(std::size_t count, std::size_t minimumPerThread,
                    const std::function<void(std::size_t, std::size_t)>& body) {
    std::size_t workers = std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), 8);
    workers = std::min(workers, std::max<std::size_t>(1, count / std::max<std::size_t>(1, minimumPerThread)));
    if (workers <= 1) {
        body(0, count);
        return;
    }
    std::vector<std::thread> threads;
    threads.reserve(workers);
    // Rounded up so that at most `workers` ranges cover everything: 10 elements on 4 workers give
    // shares of 3, 3, 3 and 1.
    std::size_t share = (count + workers - 1) / workers;
    std::size_t begin = 0;
    try {
        // `begin` advances only after a thread has started, so on failure it marks the first
        // element not handed out.
        for (; begin < count; begin += share) threads.emplace_back(body, begin, std::min(count, begin + share));
    } catch (const std::system_error&) {
        // No thread to be had: run the rest here rather than abandon the started ones.
        body(begin, count);
    }
    for (std::thread& thread : threads) thread.join();
}

}  // namespace quillbay
