// The program over real pipes: framing, damaged input, long lines, a closed output.
#include "mcp-server/tests/Child.h"

#include "core/support/Json.h"
#include "core/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/resource.h>
#include <thread>

using namespace quillbay;
using namespace quillbay::testing;

namespace {

// Each test gets its own home folder, passed to the server with --home, so nothing one test saves
// can reach another.
class McpStream : public ::testing::Test {
protected:
    Finished run(std::string_view input, std::vector<std::string> arguments = {}) {
        arguments.insert(arguments.begin(), QUILLBAY_MCP_BINARY);
        arguments.push_back("--home");
        arguments.push_back(home.path().string());
        Child child(arguments);
        return child.finish(input);
    }
    // Cuts the output at line feeds and parses each piece, so "{}\n{}\n" gives two values: the
    // first line ends at 2, the second runs from 3 to 5, and start then equals the size. Empty
    // output gives an empty list. An unterminated tail records a failure but still returns the
    // replies before it, since a fatal assertion cannot be used in a function that returns a
    // value. A blank line or other non-JSON text makes json::parse throw.
    static std::vector<json> replies(const std::string& out) {
        std::vector<json> all;
        for (std::size_t start = 0; start < out.size();) {
            std::size_t end = out.find('\n', start);
            if (end == std::string::npos) {
                ADD_FAILURE() << "reply without a line feed";
                break;
            }
            all.push_back(json::parse(out.substr(start, end - start)));
            start = end + 1;
        }
        return all;
    }

    TempFolder home;
};

// The id is null because no id could be taken from the line. Tests compare the whole object, so an
// extra or missing field also fails.
const json parseError = {
    {"jsonrpc", "2.0"}, {"id", nullptr}, {"error", {{"code", -32700}, {"message", "Parse error"}}}};

}  // namespace

TEST_F(McpStream, AnswersEachLineInOrderIncludingALastLineWithoutABreak) {
    // Six lines go in and five replies come out: the notification gets none, while the empty line
    // and the array each get a parse error. The carriage return before a line feed does no harm.
    Finished done = run("{\"id\":1,\"method\":\"ping\"}\n"
                        "\n"
                        "{\"method\":\"notifications/initialized\"}\n"
                        "{\"id\":2,\"method\":\"ping\"}\r\n"
                        "[1]\n"
                        "{\"id\":3,\"method\":\"ping\"}");
    EXPECT_TRUE(done.exited(0)) << done.status;
    EXPECT_EQ(done.err, "");
    std::vector<json> all = replies(done.out);
    ASSERT_EQ(all.size(), 5u) << done.out;
    EXPECT_EQ(all[0]["id"], 1);
    EXPECT_EQ(all[1], parseError);
    EXPECT_EQ(all[2]["id"], 2);
    EXPECT_EQ(all[3], parseError);
    EXPECT_EQ(all[4]["id"], 3);
}

TEST_F(McpStream, ReplacesInvalidUtf8BeforeParsing) {
    // Inside a string, \xff and the cut-off sequence \xc3 each become one U+FFFD, and the "("
    // after \xc3 survives. After the closing brace the replacement character is stray text, so
    // that line fails to parse. A leading byte order mark is accepted.
    Finished done = run("{\"id\":\"a\xff\xc3(b\",\"method\":\"ping\"}\n"
                        "{\"id\":1,\"method\":\"ping\"}\xfe\n"
                        "\xef\xbb\xbf{\"id\":2,\"method\":\"ping\"}\n");
    EXPECT_TRUE(done.exited(0));
    EXPECT_EQ(done.err, "");
    std::vector<json> all = replies(done.out);
    ASSERT_EQ(all.size(), 3u) << done.out;
    EXPECT_EQ(all[0]["id"], "a\uFFFD\uFFFD(b");
    EXPECT_EQ(all[1], parseError);
    EXPECT_EQ(all[2]["id"], 2);
}

TEST_F(McpStream, HandlesLinesOfManyMegabytes) {
    // 12 << 20 is 12,582,912 bytes, used once inside a valid request and once as a bare line that
    // is not JSON.
    std::string huge(12 << 20, 'x');
    std::string input =
        R"({"id":1,"method":"ping","params":{"pad":")" + huge + "\"}}\n" + huge + "\n" +
        R"({"id":2,"method":"tools/call","params":{"name":"save_memory","arguments":{"id":"big","title":"T","body":")" +
        std::string(300000, 'y') + "\"}}}\n" + R"({"id":3,"method":"ping"})";
    Finished done = run(input);
    EXPECT_TRUE(done.exited(0)) << done.status;
    EXPECT_EQ(done.err, "");
    std::vector<json> all = replies(done.out);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0]["result"], json::object());
    EXPECT_EQ(all[1], parseError);
    // The 300,000 character body breaks the tool's own limit of 200,000, so the refusal comes as a
    // result with isError, not as a JSON-RPC error.
    EXPECT_EQ(all[2]["result"]["isError"], true);
    EXPECT_EQ(all[2]["result"]["content"][0]["text"],
              "Informe o título em uma linha (até 160 caracteres) e o texto da memória (até 200 mil).");
    EXPECT_EQ(all[3]["id"], 3);
}

// A line of 200 MiB is refused as it streams in, without being kept, and the next request is answered.
TEST_F(McpStream, RefusesALineOverTheLimitWithoutKeepingItAndServesOn) {
    // Started before the input is made, so its peak memory counts only its own.
    Child child({QUILLBAY_MCP_BINARY, "--home", home.path().string()});
    std::string input = R"({"id":1,"method":"ping"})"
                        "\n" +
                        std::string(200 << 20, '[') + "\n" +
                        R"({"id":2,"method":"ping"})"
                        "\n";
    Finished done = child.finish(input);
    input.clear();
    // RUSAGE_CHILDREN covers only children that have ended and been waited for, so this must
    // follow finish(). ru_maxrss is the peak of the largest such child in this test process, not a
    // sum.
    input.shrink_to_fit();
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    EXPECT_TRUE(done.exited(0)) << done.status;
    std::vector<json> all = replies(done.out);
    ASSERT_EQ(all.size(), 3u) << done.out.substr(0, 500);
    EXPECT_EQ(all[0]["id"], 1);
    EXPECT_EQ(
        all[1],
        (json{{"jsonrpc", "2.0"}, {"id", nullptr}, {"error", {{"code", -32600}, {"message", "Request too large"}}}}));
    EXPECT_EQ(all[2]["id"], 2);
    // On Linux the unit is kilobytes: 128 << 10 is 131,072, or 128 MiB, against a line of 200 MiB.
    EXPECT_LT(usage.ru_maxrss, 128 << 10) << "peak kilobytes of the server, below the line it was sent";
}

TEST_F(McpStream, EndsQuietlyWhenItsOutputIsClosed) {
    Child child({QUILLBAY_MCP_BINARY, "--home", home.path().string()});
    ASSERT_TRUE(child.write("{\"id\":1,\"method\":\"ping\"}\n"));
    // Reading this reply first shows that the server is up and answering before its output is
    // closed.
    ASSERT_EQ(child.readLine(), R"({"id":1,"jsonrpc":"2.0","result":{}})");
    child.closeOutput();
    // Input stays open: the failed write alone must end the program.
    child.write("{\"id\":2,\"method\":\"ping\"}\n");
    Finished done = child.finish();
    // Writing to a pipe with no reader raises SIGPIPE, which by default kills the process, so a
    // normal exit with status 0 means the server took the failed write as its end.
    EXPECT_TRUE(done.exited(0)) << done.status;
    EXPECT_EQ(done.err, "");
}

TEST_F(McpStream, AnswersAsRequestsArriveWithoutWaitingForMore) {
    Child child({QUILLBAY_MCP_BINARY, "--agent", "claude", "--home", home.path().string()});
    // Each request is sent only after the previous reply has been read, so a server that held back
    // replies until more input came would never get past the first round.
    for (int id = 1; id <= 3; ++id) {
        ASSERT_TRUE(child.write(R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
                                R"(,"method":"tools/list"})"
                                "\n"));
        std::optional<std::string> line = child.readLine();
        ASSERT_TRUE(line);
        json reply = json::parse(*line);
        EXPECT_EQ(reply["id"], id);
        EXPECT_EQ(reply["result"]["tools"].size(), 4u);
    }
    ASSERT_TRUE(child.write(R"({"id":"s","method":"server/discover"})"
                            "\n"));
    EXPECT_EQ(child.readLine(), R"({"error":{"code":-32601,"message":"Method not found"},"id":"s","jsonrpc":"2.0"})");
    Finished done = child.finish();
    EXPECT_TRUE(done.exited(0));
    // readLine() has already taken the four replies, so anything left here would be output nobody
    // asked for.
    EXPECT_EQ(done.out, "");
    EXPECT_EQ(done.err, "");
}
