// A process killed while it holds the library lock removes its own lock file, never another's.
#include "Child.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>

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
    writeText(home / ".lock", "999");
    Child holder({QUILLBAY_LOCK_HOLDER, home.path().string()});
    ASSERT_EQ(holder.readLine(), "busy");
    ::kill(holder.pid(), SIGTERM);
    holder.wait();
    EXPECT_EQ(readText(home / ".lock"), "999");

    // The server itself, after a tool call refused as busy.
    Child server({QUILLBAY_MCP_BINARY, "--home", home.path().string()});
    ASSERT_TRUE(server.write(R"({"id":1,"method":"tools/call","params":{"name":"search_memories"}})" "\n"));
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
