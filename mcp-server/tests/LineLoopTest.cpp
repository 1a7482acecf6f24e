// The line loop over descriptors inherited in non-blocking mode.
#include "mcp-server/LineLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace quillbay;

TEST(McpLineLoop, WaitsOnNonBlockingInputAndOutputInsteadOfStopping) {
    int in[2], out[2];
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    ::fcntl(in[0], F_SETFL, O_NONBLOCK);
    ::fcntl(out[1], F_SETFL, O_NONBLOCK);
    const std::string big(1 << 20, 'r');  // far more than a pipe holds
    ASSERT_EQ(::write(in[1], "first\n", 6), 6);
    std::thread loop([&] {
        serveLines(in[0], out[1], [&](std::string_view line) { return std::string(line) + big + "\n"; });
        ::close(out[1]);
    });
    std::string pending;
    auto readLine = [&] {
        std::size_t end;
        char chunk[65536];
        for (ssize_t n;
             (end = pending.find('\n')) == std::string::npos && (n = ::read(out[0], chunk, sizeof chunk)) > 0;)
            pending.append(chunk, static_cast<std::size_t>(n));
        std::string line = pending.substr(0, end);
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
    loop.join();
    ::close(in[0]);
    ::close(out[0]);
}

// Lines over the limit, whole in one read, split over many, or last without a line feed: each gets the
// refusal once, the handler never sees them, and the lines around them are answered in order.
TEST(McpLineLoop, RefusesLinesOverTheLimitWithoutKeepingThemAndServesOn) {
    int in[2], out[2];
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    constexpr std::size_t limit = 1000;
    std::vector<std::string> seen;
    std::thread loop([&] {
        serveLines(
            in[0], out[1],
            [&](std::string_view line) {
                seen.emplace_back(line);
                return std::string(line) + "\n";
            },
            limit, "too long\n");
        ::close(out[1]);
    });
    std::string output;
    std::thread drain([&] {
        char chunk[65536];
        for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) > 0;)
            output.append(chunk, static_cast<std::size_t>(n));
    });
    auto send = [&](const std::string& bytes) {
        ASSERT_EQ(::write(in[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    };
    send("a\n" + std::string(limit, 'x') + "\n" + std::string(limit + 1, 'y') + "\nb\n");
    for (int piece = 0; piece < 40; ++piece) send(std::string(700, 'z'));  // one line of 28,000 bytes
    send("\nc\n" + std::string(3 * limit, 'w'));                           // the last line, without a line feed
    ::close(in[1]);
    loop.join();
    drain.join();
    ::close(in[0]);
    ::close(out[0]);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", std::string(limit, 'x'), "b", "c"}));
    EXPECT_EQ(output, "a\n" + std::string(limit, 'x') + "\ntoo long\nb\ntoo long\nc\ntoo long\n");
}
