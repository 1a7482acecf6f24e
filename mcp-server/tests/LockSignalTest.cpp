// A process killed while it holds the library lock removes its own lock file, never another's.
#include "mcp-server/tests/Child.h"

#include "core/tests/LiveLock.h"
#include "core/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

using namespace quillbay::testing;

TEST(HeldLockOnSignal, AHolderKilledBySignalLeavesNoLock) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        TempFolder home;
        Child holder({QUILLBAY_LOCK_HOLDER, home.path().string()});
        ASSERT_EQ(holder.readLine(), "locked") << signal;
        ASSERT_EQ(readText(home / ".lock"), std::to_string(holder.pid()));
        ASSERT_EQ(::kill(holder.pid(), signal), 0);
        int status = holder.wait();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal << " status " << status;
        EXPECT_FALSE(fs::exists(home / ".lock")) << signal;
    }
}

TEST(HeldLockOnSignal, AProcessThatFoundTheLockBusyLeavesItInPlace) {
    TempFolder home;
    LiveLock held(home.path(), "999");
    Child holder({QUILLBAY_LOCK_HOLDER, home.path().string()});
    ASSERT_EQ(holder.readLine(), "busy");
    ::kill(holder.pid(), SIGTERM);
    holder.wait();
    EXPECT_EQ(readText(home / ".lock"), "999");

    // The server itself, after a tool call refused as busy.
    Child server({QUILLBAY_MCP_BINARY, "--home", home.path().string()});
    ASSERT_TRUE(server.write(R"({"id":1,"method":"tools/call","params":{"name":"search_memories"}})"
                             "\n"));
    std::optional<std::string> reply = server.readLine();
    ASSERT_TRUE(reply);
    EXPECT_NE(reply->find("Biblioteca ocupada."), std::string::npos) << *reply;
    ::kill(server.pid(), SIGTERM);
    int status = server.wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(readText(home / ".lock"), "999");
}

TEST(HeldLockOnSignal, AProcessThatReleasedTheLockLeavesALaterOneInPlace) {
    TempFolder home;
    Child holder({QUILLBAY_LOCK_HOLDER, "--release", home.path().string()});
    ASSERT_EQ(holder.readLine(), "released");
    EXPECT_FALSE(fs::exists(home / ".lock"));
    writeText(home / ".lock", "999");  // another process's operation
    ::kill(holder.pid(), SIGTERM);
    holder.wait();
    EXPECT_EQ(readText(home / ".lock"), "999");
}

// The server ended by SIGTERM at many moments of a run of saves: never a lock left behind.
// QUILLBAY_SIGTERM_RUNS sets the number of runs for a longer measure by hand.
TEST(HeldLockOnSignal, AServerKilledMidSaveLeavesNoLock) {
    const char* asked = std::getenv("QUILLBAY_SIGTERM_RUNS");
    const int runs = asked ? std::atoi(asked) : 40;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(asked ? 3600 : 4);
    std::string saves;
    for (int i = 0; i < 300; ++i)
        saves += R"({"id":)" + std::to_string(i) +
                 R"(,"method":"tools/call","params":{"name":"save_memory",)"
                 R"("arguments":{"id":"note-)" +
                 std::to_string(i) +
                 R"(","title":"T","body":"B"}}})"
                 "\n";
    int stale = 0, run = 0;
    for (; run < runs && std::chrono::steady_clock::now() < deadline; ++run) {
        TempFolder home;
        Child server({QUILLBAY_MCP_BINARY, "--home", home.path().string()});
        ASSERT_TRUE(server.write(saves));
        ASSERT_TRUE(server.readLine());  // saving has begun
        // A different moment of the run each time, a few hundred microseconds apart.
        std::this_thread::sleep_for(std::chrono::microseconds(137 * (run % 23)));
        ::kill(server.pid(), SIGTERM);
        server.wait();
        if (fs::exists(home / ".lock")) ++stale;
    }
    EXPECT_EQ(stale, 0) << "stale locks after " << run << " runs";
}
