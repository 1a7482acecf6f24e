/*
 * Checks which argument lists the server accepts by running the built program, then calls the
 * parser directly for the values it extracts. runServer starts the program with a temporary home,
 * and Child::finish sends the input and collects status and output. A refused list must end with
 * status 64 and no output even though a request is waiting; an accepted one must answer a ping and
 * end with 0 when its input ends.
 */
#include "mcp-server/CommandLine.h"
#include "mcp-server/tests/Child.h"

#include "core/tests/TestSupport.h"

#include <gtest/gtest.h>

using namespace quillbay;
using namespace quillbay::testing;

namespace {

Finished runServer(std::vector<std::string> arguments, const fs::path& home, std::string_view input = {}) {
    // The program path goes first because Child spawns the first element of the command.
    arguments.insert(arguments.begin(), QUILLBAY_MCP_BINARY);
    Child child(arguments, {"QUILLBAY_HOME=" + home.string()});
    return child.finish(input);
}

}  // namespace

TEST(McpCommandLine, RefusesEveryOtherShapeWithStatus64AndNoOutput) {
    TempFolder home;
    // Order matters too: --home before --agent is refused here, while the same pair the other way
    // round is accepted in the next test. Agent names must match in letter case.
    const std::vector<std::vector<std::string>> refused{
        {"--home", "relative/path"},
        {"--home"},
        {"--agent"},
        {"--agent", "gemini"},
        {"--agent", "Claude"},
        {"--agent", "CODEX"},
        {"--home", "/tmp/x", "--agent", "codex"},
        {"--agent", "claude", "--home"},
        {"--agent", "claude", "--home", "rel"},
        {"--agent", "claude", "--agent", "codex"},
        {"--agent", "claude", "extra"},
        {"--home", "/tmp/x", "extra"},
        {"--home", ""},
        {"--home=/tmp/x"},
        {"--verbose"},
        {"-h"},
        {""},
        {"claude"},
    };
    for (const auto& arguments : refused) {
        std::string shown;
        for (const auto& a : arguments) shown += "[" + a + "] ";
        // Input is given so that a wrongly accepted shape would answer it.
        Finished run = runServer(arguments, home.path(),
                                 R"({"jsonrpc":"2.0","id":1,"method":"ping"})"
                                 "\n");
        EXPECT_TRUE(run.exited(64)) << shown << " status " << run.status;
        EXPECT_EQ(run.out, "") << shown;
        EXPECT_EQ(run.err, "") << shown;
    }
}

TEST(McpCommandLine, RunsWithTheFourShapesAndExitsZeroAtEndOfInput) {
    TempFolder home;
    std::string other = (home / "other").string();
    const std::vector<std::vector<std::string>> accepted{
        {},
        {"--agent", "claude"},
        {"--home", other},
        {"--agent", "codex", "--home", other},
    };
    for (const auto& arguments : accepted) {
        // With no input, finish closes the pipe at once, so the server meets end of input before
        // any line and must stay silent.
        Finished silent = runServer(arguments, home.path());
        EXPECT_TRUE(silent.exited(0)) << arguments.size() << " status " << silent.status;
        EXPECT_EQ(silent.out, "");
        EXPECT_EQ(silent.err, "");

        Finished ping = runServer(arguments, home.path(),
                                  R"({"jsonrpc":"2.0","id":7,"method":"ping"})"
                                  "\n");
        EXPECT_TRUE(ping.exited(0));
        // The reply has its keys in alphabetical order, unlike the request, and is compared byte
        // for byte.
        EXPECT_EQ(ping.out, R"({"id":7,"jsonrpc":"2.0","result":{}})"
                            "\n");
        EXPECT_EQ(ping.err, "");
    }
}

TEST(McpCommandLine, ParsesAgentAndHome) {
    auto parse = [](std::vector<std::string_view> arguments) { return CommandLine::parse(arguments); };
    auto both = parse({"--agent", "codex", "--home", "/h"});
    ASSERT_TRUE(both);
    EXPECT_EQ(both->agent, Agent::codex);
    EXPECT_EQ(both->home, fs::path("/h"));
    auto none = parse({});
    // An empty list is a valid command line with both values unset, which differs from the empty
    // optional that stands for a refusal.
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->agent);
    EXPECT_FALSE(none->home);
}
