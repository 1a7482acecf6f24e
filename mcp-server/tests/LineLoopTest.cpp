// The line loop over descriptors inherited in non-blocking mode.
#include "LineLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace quillbay;

// Only the loop's own ends are non-blocking. The test's ends still block, so its reads wait for
// the loop.
TEST(McpLineLoop, WaitsOnNonBlockingInputAndOutputInsteadOfStopping) {
    int in[2], out[2];
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    ::fcntl(in[0], F_SETFL, O_NONBLOCK);
    ::fcntl(out[1], F_SETFL, O_NONBLOCK);
    const std::string big(1 << 20, 'r');  // far more than a pipe holds
    ASSERT_EQ(::write(in[1], "first\n", 6), 6);
    // Closing the write end when the loop returns lets a waiting readLine() see end of output
    // instead of hanging.
    std::thread loop([&] {
        serveLines(in[0], out[1], [&](std::string_view line) { return std::string(line) + big + "\n"; });
        ::close(out[1]);
    });
    std::string pending;
    auto readLine = [&] {
        std::size_t end;
        char chunk[65536];
        for (ssize_t n; (end = pending.find('\n')) == std::string::npos && (n = ::read(out[0], chunk, sizeof chunk)) > 0;)
            pending.append(chunk, static_cast<std::size_t>(n));
        std::string line = pending.substr(0, end);
        // At end of output `end` is npos, and npos + 1 would wrap to 0 and erase nothing, so npos
        // is passed on to clear the rest.
        pending.erase(0, end == std::string::npos ? end : end + 1);
        return line;
    };
    std::string first = readLine();
    EXPECT_TRUE(first == "first" + big) << first.size() << " bytes";
    // The loop now finds its input empty before the next line arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(::write(in[1], "second\n", 7), 7);
    ::close(in[1]);
    std::string second = readLine();
    EXPECT_TRUE(second == "second" + big) << second.size() << " bytes";
    // The thread must be done before the descriptors it uses are closed.
    loop.join();
    ::close(in[0]);
    ::close(out[0]);
}
