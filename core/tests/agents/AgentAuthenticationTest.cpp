/*
 * Tests how the login state of HTTP servers is learnt from the agents' command-line tools and how
 * a direct login is run through them. Shell scripts placed in a temporary home act as the tools
 * and append each run to a log, so the tests can check the commands as well as the results. A
 * status request runs the tool's query and interprets its output; a login first makes the same
 * query and starts the login command only if the state allows it. Time limits, stop requests and
 * the tools' ways of ending decide which status, message or exception comes out.
 */
#include "core/agents/AgentAuthentication.h"
#include "core/support/Cancelled.h"

#include "core/tests/LibraryTestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace quillbay;
using quillbay::testing::failureOf;
namespace fs = std::filesystem;

namespace {

// The braces value-initialise the fields that are not set here.
Item item(Kind kind, const std::string& name, const std::string& body) {
    Item result{};
    result.kind = kind;
    result.name = name;
    result.body = body;
    return result;
}
Item server(const std::string& name, const std::string& body) { return item(Kind::mcps, name, body); }
// The body names no token variable, which makes it a server that logs in through OAuth and so
// appears in the statuses.
Item http(const std::string& name, const std::string& url) {
    return server(name, R"({"type":"http","url":")" + url + R"("})");
}

// A private folder holding the user's home and stand-ins for the agents' tools, which log every run.
class AgentAuthenticationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs a mutable buffer, and the
        // folder name is only known afterwards.
        std::string pattern = (fs::temp_directory_path() / "quillbay-logins-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
        user = folder / "user";
        fs::create_directories(user / ".local/bin");
        // Built last, once the folders it is given have been created or named; this is why the
        // member is optional.
        library.emplace(folder / "home", user);
    }
    void TearDown() override {
        // The error code overload keeps a failed removal from throwing out of the teardown.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    static void writeFile(const fs::path& file, const std::string& bytes, mode_t mode) {
        fs::create_directories(file.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement.
        // That matters for scripts: Linux refuses to execute a file still open for writing.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    }

    // A stand-in tool in the first search folder: logs its arguments, working folder, PATH and NO_COLOR, then runs
    // `query` for "mcp get"/"mcp list" and `login` for "mcp login".
    AgentAuthentication tool(Agent agent, const std::string& query, const std::string& login = "exit 0") {
        // The script is named after the agent and replaces the one from an earlier call for the
        // same agent. Runners made before then start the new script too, so a test must finish
        // with one runner before it prepares the next. The script logs before it branches, so runs
        // that fail or hang are recorded as well.
        writeFile(user / ".local/bin" / std::string(id(agent)),
                  "#!/bin/sh\n"
                  "echo \"$* | $(pwd) | $PATH | $NO_COLOR\" >> '" +
                      (folder / "runs").string() +
                      "'\n"
                      "if [ \"$2\" = login ]; then\n" +
                      login + "\nelse\n" + query + "\nfi\n",
                  0700);
        // The environment holds only these two variables, which keeps the developer's own settings
        // out of the runs.
        AgentAuthentication runner(agent, *library, Environment{{"PATH", "/usr/bin:/bin"}, {"HOME", user.string()}});
        runner.grace = std::chrono::milliseconds(100);
        return runner;
    }

    // Returns an empty list if no tool has run yet, because the log file does not exist then.
    std::vector<std::string> runs() const {
        std::vector<std::string> lines;
        std::ifstream in(folder / "runs");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // The logged arguments of every run.
    std::vector<std::string> commands() const {
        std::vector<std::string> result;
        // The log separates its columns with " | "; the text before the first one is the argument
        // list, for example "mcp get srv".
        for (const std::string& line : runs()) result.push_back(line.substr(0, line.find(" | ")));
        return result;
    }

    fs::path folder;
    fs::path user;
    std::optional<Library> library;
};

using Status = AuthenticationStatus;

TEST(AuthenticationStatusTest, LabelsAndAbilities) {
    struct Case {
        Status status;
        const char* label;
        bool authenticated;
        bool login;
    };
    // Being authenticated does not rule out a new login, and an unknown state allows one too. A
    // check that failed does not, unlike one that succeeded without telling the state.
    const Case cases[] = {
        {Status::pending, "Aplique em Agentes", false, false},
        {Status::signedOut, "Login necessário", false, true},
        {Status::oauth, "OAuth configurado", true, true},
        {Status::connected, "Conectado", true, true},
        {Status::unknown, "OAuth não informado", false, true},
        {Status::unavailable, "CLI não encontrada", false, false},
        {Status::failed, "Não foi possível verificar", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(label(c.status), c.label);
        EXPECT_EQ(isAuthenticated(c.status), c.authenticated) << c.label;
        EXPECT_EQ(canLogin(c.status), c.login) << c.label;
    }
}

TEST_F(AgentAuthenticationTest, SearchPathTakesTheFixedFoldersThenOnlyAbsolutePathEntries) {
    // The entries bin and ./x are relative and two are empty; these would resolve against the
    // working folder, so they are dropped. The repeated /opt/a is kept, in its original position.
    AgentAuthentication runner(Agent::codex, *library, Environment{{"PATH", "bin::/opt/a:./x:/opt/b::/opt/a"}});
    EXPECT_EQ(runner.path, user.string() + "/.local/bin:/home/linuxbrew/.linuxbrew/bin:/usr/local/bin:" +
                               user.string() + "/.volta/bin:/opt/a:/opt/b:/opt/a");
    EXPECT_EQ(runner.directory, user);
    // An empty PATH leaves just the four fixed folders.
    EXPECT_EQ(AgentAuthentication::searchFolders(user, "").size(), 4u);
}

TEST_F(AgentAuthenticationTest, ToolIsTheFirstExecutableFileFollowingLinks) {
    // The fixed folders are searched before those from PATH, so a real tool there would be found
    // first and spoil the expected result.
    for (const char* fixed : {"/home/linuxbrew/.linuxbrew/bin/claude", "/usr/local/bin/claude"})
        if (::access(fixed, X_OK) == 0) GTEST_SKIP() << "a real tool sits in a fixed folder: " << fixed;
    // Candidates are laid out in search order: a file without execute permission, a folder, a
    // dangling link, then a link to a real script. The third folder also has a valid tool, which
    // must lose to the earlier one.
    fs::path first = folder / "first", second = folder / "second", third = folder / "third";
    writeFile(user / ".local/bin/claude", "#!/bin/sh\n", 0600);  // not executable
    fs::create_directories(user / ".volta/bin/claude");          // a folder
    fs::create_directories(first);
    fs::create_symlink(folder / "missing", first / "claude");  // a dangling link
    writeFile(folder / "real/claude", "#!/bin/sh\n", 0700);
    fs::create_directories(second);
    fs::create_symlink(folder / "real/claude", second / "claude");
    writeFile(third / "claude", "#!/bin/sh\n", 0700);
    Environment environment{{"PATH", first.string() + ":" + second.string() + ":" + third.string()}};

    // The result is the path of the link, not of the file it points to.
    EXPECT_EQ(AgentAuthentication(Agent::claude, *library, environment).executable, second / "claude");
    EXPECT_EQ(AgentAuthentication(Agent::codex, *library, environment).executable, std::nullopt);
}

TEST_F(AgentAuthenticationTest, ClaudeStateFromTheServersUrlAndStatusLines) {
    const std::string url = "https://mcp.example.com/mcp";
    struct Case {
        const char* output;
        Status expected;
    };
    // The URL must match the whole value after trimming, so the longer address ending in /extra
    // leaves the server pending, even with a connected status. The status value ignores case, but
    // the key does not: a lowercase "status:" line is not recognised. The word connected inside
    // Disconnected must not count, nor may a later Connected line override it. Once the URL
    // matches, a status that cannot be interpreted gives unknown instead of pending.
    const Case cases[] = {
        {"srv:\n  Scope: User\n  Type: http\n  URL: https://mcp.example.com/mcp\n  Status: ✓ Connected\n",
         Status::connected},
        {"  URL: https://mcp.example.com/mcp  \r\n  Status: CONNECTED\r\n", Status::connected},
        {"URL: https://mcp.example.com/mcp\nStatus: ⚠ Needs authentication\n", Status::signedOut},
        {"URL: https://mcp.example.com/mcp\nStatus: ✗ Disconnected\nStatus: ✓ Connected\n", Status::unknown},
        {"URL: https://mcp.example.com/mcp\nstatus: connected\n", Status::unknown},
        {"URL: https://mcp.example.com/mcp\n\xff\xfe\n", Status::unknown},
        {"URL: https://other.example.com/mcp\nStatus: ✓ Connected\n", Status::pending},
        {"URL: https://mcp.example.com/mcp/extra\nStatus: ✓ Connected\n", Status::pending},
        {"No MCP server found with name: srv\n", Status::pending},
    };
    for (const Case& c : cases) {
        // The output goes through a file and cat so that invalid bytes and carriage returns reach
        // the reader without shell quoting altering them.
        writeFile(folder / "answer", c.output, 0600);
        AgentAuthentication runner = tool(Agent::claude, "cat '" + (folder / "answer").string() + "'");
        EXPECT_EQ(runner.statuses({http("srv", url)}), (std::map<std::string, Status>{{"srv", c.expected}}))
            << c.output;
    }
    // Each query named its server, ran in the home folder with the search path and without colours.
    AgentAuthentication runner = tool(Agent::claude, "exit 0");
    // This runner only supplies the expected path and runs nothing; the last log line comes from
    // the final row above. The 1 is the value of NO_COLOR.
    EXPECT_EQ(runs().back(), "mcp get srv | " + user.string() + " | " + runner.path + " | 1");
}

TEST_F(AgentAuthenticationTest, ClaudeQueryThatFailsOrOnlyWritesToStandardErrorIsPending) {
    // Taken alone this answer would mean connected, so each pending result below is caused by the
    // way the run ends or by the stream it uses.
    const std::string answer = "echo 'URL: https://a.example/mcp'; echo 'Status: ✓ Connected'";
    AgentAuthentication failing = tool(Agent::claude, answer + "; exit 1");
    EXPECT_EQ(failing.statuses({http("a", "https://a.example/mcp")}).at("a"), Status::pending);
    AgentAuthentication noisy = tool(Agent::claude, "{ " + answer + "; } >&2");
    EXPECT_EQ(noisy.statuses({http("a", "https://a.example/mcp")}).at("a"), Status::pending);
    // With exec the sleep takes over the shell's process, so ending that process leaves no
    // sleeping child behind.
    AgentAuthentication slow = tool(Agent::claude, answer + "; exec sleep 10");
    // Index 0 limits the query and index 1 the login. The full answer is already printed when the
    // time runs out, yet it is not used.
    slow.timeLimits[0] = std::chrono::milliseconds(200);
    EXPECT_EQ(slow.statuses({http("a", "https://a.example/mcp")}).at("a"), Status::pending);
}

TEST_F(AgentAuthenticationTest, CodexStatesFromOneListing) {
    // Only a boolean false disables an entry, so the text "no" does not, and o_auth is read like
    // oauth. The address counts only inside transport, which is why flat stays pending. The name
    // in is listed twice with opposite states, and the first entry wins. A state that is
    // unfamiliar or not text gives unknown.
    writeFile(folder / "list.json", R"([
        {"name": "off", "enabled": false, "transport": {"type": "streamable_http", "url": "https://off.example/mcp"}},
        {"name": "on", "enabled": "no", "transport": {"url": "https://on.example/mcp"}, "auth_status": "o_auth"},
        {"name": "moved", "transport": {"url": "https://elsewhere.example/mcp"}, "auth_status": "oauth"},
        {"name": "flat", "url": "https://flat.example/mcp", "auth_status": "oauth"},
        {"name": "out", "transport": {"url": "https://out.example/mcp"}, "auth_status": "not_logged_in"},
        {"name": "in", "transport": {"url": "https://in.example/mcp"}, "auth_status": "oauth"},
        {"name": "odd", "transport": {"url": "https://odd.example/mcp"}, "auth_status": "bearer_token"},
        {"name": "silent", "transport": {"url": "https://silent.example/mcp"}, "auth_status": 1},
        {"name": "in", "transport": {"url": "https://in.example/mcp"}, "auth_status": "not_logged_in"}
    ])",
              0600);
    AgentAuthentication runner = tool(Agent::codex, "cat '" + (folder / "list.json").string() + "'");
    // The last four items must be left out of the result: a server using a token variable, a local
    // command, a body that is not valid JSON, and a memory that shares its name and body with a
    // real server.
    std::vector<Item> items{
        http("off", "https://off.example/mcp"),
        http("on", "https://on.example/mcp"),
        http("moved", "https://moved.example/mcp"),
        http("flat", "https://flat.example/mcp"),
        http("out", "https://out.example/mcp"),
        http("in", "https://in.example/mcp"),
        http("odd", "https://odd.example/mcp"),
        http("silent", "https://silent.example/mcp"),
        http("absent", "https://absent.example/mcp"),
        server("token", R"({"type":"http","url":"https://in.example/mcp","tokenEnv":"TOKEN"})"),
        server("local", R"({"type":"stdio","command":"npx"})"),
        server("broken", "{"),
        item(Kind::memories, "in", R"({"type":"http","url":"https://in.example/mcp"})"),
    };
    // Servers that are not listed, are disabled or have another address are pending, since the
    // tool does not yet know them as configured here.
    EXPECT_EQ(runner.statuses(items), (std::map<std::string, Status>{
                                          {"off", Status::pending},
                                          {"on", Status::oauth},
                                          {"moved", Status::pending},
                                          {"flat", Status::pending},
                                          {"out", Status::signedOut},
                                          {"in", Status::oauth},
                                          {"odd", Status::unknown},
                                          {"silent", Status::unknown},
                                          {"absent", Status::pending},
                                      }));
    EXPECT_EQ(commands(), std::vector<std::string>{"mcp list --json"});  // one query for every server
}

TEST_F(AgentAuthenticationTest, CodexAnswerThatCannotBeReadFailsEveryServer) {
    const std::string listed =
        R"(echo '[{"name":"a","transport":{"url":"https://a.example/mcp"},"auth_status":"oauth"}]')";
    // The third answer has a sound entry for a beside a bare number, and the last two print a
    // sound listing but end badly. None of them may be used in part.
    const std::string answers[] = {
        "echo 'not json'",
        R"(echo '{"name":"a"}')",
        R"(echo '[{"name":"a","transport":{"url":"https://a.example/mcp"},"auth_status":"oauth"}, 3]')",
        listed + "; exit 3",
        listed + "; exec sleep 10",
    };
    for (const std::string& answer : answers) {
        AgentAuthentication runner = tool(Agent::codex, answer);
        runner.timeLimits[0] = std::chrono::milliseconds(200);
        // Had the listing been accepted, b would be pending as an unlisted server; failed for both
        // shows that the whole answer was rejected.
        EXPECT_EQ(runner.statuses({http("a", "https://a.example/mcp"), http("b", "https://b.example/mcp")}),
                  (std::map<std::string, Status>{{"a", Status::failed}, {"b", Status::failed}}))
            << answer;
    }
}

TEST_F(AgentAuthenticationTest, MissingToolMakesEveryOAuthServerUnavailable) {
    for (Agent agent : allAgents) {
        AgentAuthentication runner(agent, *library, Environment{});
        runner.executable.reset();  // a real tool in a fixed folder would otherwise answer
        // Only the OAuth server gets a status; the local one needs no login and is left out even
        // here.
        EXPECT_EQ(runner.statuses(
                      {http("a", "https://a.example/mcp"), server("local", R"({"type":"stdio","command":"npx"})")}),
                  (std::map<std::string, Status>{{"a", Status::unavailable}}));
        EXPECT_TRUE(runner.statuses({}).empty());
        // Without a tool the state does not allow a login, so the refusal is the same as for a
        // server the tool does not know.
        EXPECT_EQ(failureOf([&] { runner.login(http("a", "https://a.example/mcp")); }),
                  "Confira a conexão e o endereço do servidor em Agentes.");
    }
}

TEST_F(AgentAuthenticationTest, AStopRequestEndsTheQueryOrTheLoginAtOnce) {
    AgentAuthentication runner = tool(Agent::claude, "echo 'URL: https://a.example/mcp'", "sleep 30");
    runner.timeLimits = {std::chrono::seconds(10), std::chrono::seconds(10)};  // unheard, a stop ends as a Failure
    std::stop_source stopped;
    // Stopped before either call, so both must notice a request that is already there when they
    // begin.
    stopped.request_stop();
    EXPECT_THROW(runner.statuses({http("a", "https://a.example/mcp")}, stopped.get_token()), Cancelled);
    EXPECT_THROW(runner.login(http("a", "https://a.example/mcp"), stopped.get_token()), Cancelled);

    std::stop_source stop;
    // The second part stops a login that is under way: the script would sleep for 30 seconds and
    // the limit is 10, so the request after 300 milliseconds has to be what ends it.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop.request_stop();
    });
    EXPECT_THROW(runner.login(http("a", "https://a.example/mcp"), stop.get_token()), Cancelled);
    // The thread uses the stop source by reference and must be joined before either is destroyed;
    // destroying a joinable thread would terminate the program.
    stopper.join();
}

TEST_F(AgentAuthenticationTest, LoginRunsOnlyForAServerTheToolKnows) {
    AgentAuthentication runner =
        tool(Agent::claude, "echo 'URL: https://a.example/mcp'", "echo 'Opening browser'; exit 0");
    runner.login(http("a", "https://a.example/mcp"));  // unknown state: the login runs
    EXPECT_EQ(commands(), (std::vector<std::string>{"mcp get a", "mcp login a"}));
    EXPECT_EQ(runs().back(), "mcp login a | " + user.string() + " | " + runner.path + " | 1");

    // Clears the log so that the next check sees only the commands run from here on.
    fs::remove(folder / "runs");
    const std::string refused = "Confira a conexão e o endereço do servidor em Agentes.";
    // The script answers with the address of a whatever it is asked, so b counts as not configured
    // and the login command is never started.
    EXPECT_EQ(failureOf([&] { runner.login(http("b", "https://b.example/mcp")); }), refused);  // pending
    // A local server is refused without running the tool at all, as the single logged query for b
    // confirms.
    EXPECT_EQ(failureOf([&] { runner.login(server("local", R"({"type":"stdio","command":"npx"})")); }), refused);
    EXPECT_EQ(commands(), std::vector<std::string>{"mcp get b"});

    AgentAuthentication codex = tool(Agent::codex, "echo 'oops'");  // failed state
    EXPECT_EQ(failureOf([&] { codex.login(http("a", "https://a.example/mcp")); }), refused);
    // The new script replaces the failing one at the same path, and now reports a signed-out
    // server, a state that allows the login.
    codex = tool(Agent::codex,
                 R"(echo '[{"name":"a","transport":{"url":"https://a.example/mcp"},"auth_status":"not_logged_in"}]')");
    codex.login(http("a", "https://a.example/mcp"));
    // The log has grown since it was cleared: the refused login for b, the failed listing, then a
    // fresh listing and the login. Each login asks for the state again instead of relying on an
    // earlier answer.
    EXPECT_EQ(commands(), (std::vector<std::string>{"mcp get b", "mcp list --json", "mcp list --json", "mcp login a"}));
}

TEST_F(AgentAuthenticationTest, FailedLoginMessageComesFromTheToolsOutputAndEnding) {
    struct Case {
        Agent agent;
        std::string login;
        std::string message;
    };
    // The output is examined before the ending: "Login Cancelled" followed by a timeout is
    // reported as declined, whereas a timeout after harmless text is reported as interrupted. A
    // killed tool and the words TIMED OUT with exit code 1 also count as interrupted. Matching
    // ignores case and covers both output streams. Output with invalid UTF-8 or no known phrase
    // falls back to the general message, which names the command to run by hand. Endless output on
    // either stream is cut off at 4 MiB.
    const Case cases[] = {
        {Agent::claude, "echo \"error: unrecognized subcommand 'login'\" >&2; exit 2",
         "Atualize a CLI do Claude Code para usar mcp login ou ative o gateway em Agentes."},
        {Agent::codex, "echo 'Error: Unknown command login'; exit 1",
         "Atualize a CLI do Codex para usar mcp login ou ative o gateway em Agentes."},
        {Agent::codex, "echo 'OAuth error: ACCESS_DENIED' >&2; exit 1", "Autorização cancelada ou recusada no Codex."},
        {Agent::claude, "echo 'Login Cancelled'; exec sleep 10", "Autorização cancelada ou recusada no Claude Code."},
        {Agent::claude, "echo 'Waiting for the browser'; exec sleep 10",
         "Login interrompido. Tente novamente e conclua a autorização em até três minutos."},
        {Agent::codex, "kill -9 $$",
         "Login interrompido. Tente novamente e conclua a autorização em até três minutos."},
        {Agent::codex, "echo 'Request TIMED OUT'; exit 1",
         "Login interrompido. Tente novamente e conclua a autorização em até três minutos."},
        {Agent::claude, "printf 'bad \\377 bytes\\n' >&2; exit 1",
         "Falha no login direto. Para ver o diagnóstico local, execute claude mcp login a no Terminal."},
        {Agent::codex, "exit 1",
         "Falha no login direto. Para ver o diagnóstico local, execute codex mcp login a no Terminal."},
        {Agent::claude, "exec yes", "A CLI do Claude Code escreveu mais de 4 MiB e foi interrompida."},
        {Agent::codex, "exec yes >&2", "A CLI do Codex escreveu mais de 4 MiB e foi interrompida."},
    };
    // One script answers for both agents: the second argument is list for Codex and get for Claude
    // Code. Neither answer includes a login state, so it is unknown, which allows the login to
    // run.
    const std::string known =
        R"(if [ "$1" = list ] || [ "$2" = list ]; then echo '[{"name":"a","transport":{"url":"https://a.example/mcp"}}]'; )"
        R"(else echo 'URL: https://a.example/mcp'; fi)";
    for (const Case& c : cases) {
        AgentAuthentication runner = tool(c.agent, known, c.login);
        // Only the login is shortened, so the rows that sleep for ten seconds end after 300
        // milliseconds while the query keeps its normal limit.
        runner.timeLimits[1] = std::chrono::milliseconds(300);
        EXPECT_EQ(failureOf([&] { runner.login(http("a", "https://a.example/mcp")); }), c.message) << c.login;
    }
}

// Claude Code's login refuses to run unless its standard input is a terminal; Codex's works on the null device.
TEST_F(AgentAuthenticationTest, ClaudeLoginRunsOnATerminalAndCodexOnTheNullDevice) {
    // The first test fails the login if standard input is not a terminal. The shell evaluates the
    // last line from left to right, so it exits with 9 if either output stream is a terminal; that
    // would produce the general failure message, which no row expects.
    const std::string refusing =
        "if ! [ -t 0 ]; then\n"
        "  echo \"Couldn't complete authentication for \\\"$3\\\": this isn't an interactive terminal. Re-run in one — "
        "e.g. \\`ssh -t\\` — and paste the redirect URL when prompted.\" >&2; exit 1\nfi\n"
        "[ -t 1 ] || [ -t 2 ] && exit 9\n";  // its output still goes to the pipe
    const std::string known = "echo 'URL: https://a.example/mcp'";
    struct Case {
        std::string login;
        std::string message;
    };
    // In the last row the script waits for a line that never comes. On the null device the read
    // would hit the end of input at once and the login would fail with another message, so the
    // interruption shows that the terminal stays open and silent.
    const Case cases[] = {
        {refusing + "echo \"Authenticated with \\\"$3\\\". Its tools are now available in Claude Code.\"", ""},
        {refusing + "echo \"Couldn't complete authentication for \\\"$3\\\": OAuth error: access_denied - User "
                    "denied\" >&2; exit 1",
         "Autorização cancelada ou recusada no Claude Code."},
        {refusing + "read line", "Login interrompido. Tente novamente e conclua a autorização em até três minutos."},
    };
    for (const Case& c : cases) {
        AgentAuthentication runner = tool(Agent::claude, known, c.login);
        runner.timeLimits[1] = std::chrono::milliseconds(300);
        EXPECT_EQ(failureOf([&] { runner.login(http("a", "https://a.example/mcp")); }), c.message) << c.login;
    }

    // The script looks up its own standard input through /proc, using the shell's process number
    // because readlink runs as a separate process. Any other input exits with 1 and turns the
    // empty result into a failure message.
    AgentAuthentication codex =
        tool(Agent::codex, R"(echo '[{"name":"a","transport":{"url":"https://a.example/mcp"}}]')",
             "[ \"$(readlink /proc/$$/fd/0)\" = /dev/null ] || exit 1");
    EXPECT_EQ(failureOf([&] { codex.login(http("a", "https://a.example/mcp")); }), "");
}

// Claude Code waits for a server as long as its MCP_TIMEOUT says (30 s without it), then reports it unreachable.
TEST_F(AgentAuthenticationTest, ClaudeQueryWaitsForTheServerWithinTheQuerysLimit) {
    // Acts like a tool waiting for an unreachable server. It records the wait it was given, sleeps
    // that long unless the marker file exists, then reports the failed connection. The wait is in
    // milliseconds and sleep takes seconds, so 150 becomes 0.150; the three-digit padding keeps a
    // remainder of 5 from turning into .5.
    const std::string slow =
        "wait=${MCP_TIMEOUT:-30000}; echo \"$wait\" > '" + (folder / "wait").string() +
        "'\n"
        "[ -e '" +
        (folder / "answer at once").string() +
        "' ] || "
        "sleep \"$((wait / 1000)).$(printf %03d $((wait % 1000)))\"\n"
        "echo 'slow:'; echo '  URL: https://slow.example/mcp'; echo '  Status: ✘ Failed to connect'\n"
        "echo \"  Issue: MCP server \\\"slow\\\" connection timed out after ${wait}ms\"";
    auto waited = [&] {
        std::ifstream in(folder / "wait");
        std::string line;
        std::getline(in, line);
        return line;
    };

    AgentAuthentication runner = tool(Agent::claude, slow);
    runner.environment["MCP_TIMEOUT"] = "60000";  // the application's own is replaced
    // Longer than the 150 milliseconds set below but far shorter than the 60000 above. If the
    // application's value reached the tool, the query would be cut off and give pending instead of
    // unknown.
    runner.timeLimits[0] = std::chrono::seconds(3);
    runner.connectionWait = std::chrono::milliseconds(150);
    EXPECT_EQ(runner.statuses({http("slow", "https://slow.example/mcp")}).at("slow"), Status::unknown);
    EXPECT_EQ(waited(), "150");

    // The marker makes the script skip its sleep, so the default wait can be read from the file
    // without spending 15 seconds.
    writeFile(folder / "answer at once", "", 0600);
    AgentAuthentication standard = tool(Agent::claude, slow);
    EXPECT_EQ(standard.statuses({http("slow", "https://slow.example/mcp")}).at("slow"), Status::unknown);
    EXPECT_EQ(waited(), "15000");
    // The query limit is five seconds above the default wait of 15, which leaves the tool time to
    // report an unreachable server before it is stopped.
    EXPECT_EQ(AgentAuthentication::standardLimits[ToolRun::query], std::chrono::seconds(20));

    // Only Claude Code's state query is told: its login and Codex's runs keep what the application has.
    AgentAuthentication login = tool(Agent::claude, "echo 'URL: https://a.example/mcp'", slow);
    login.login(http("a", "https://a.example/mcp"));
    EXPECT_EQ(waited(), "30000");
    AgentAuthentication codex = tool(Agent::codex, slow + "; echo '[]'");
    // The returned statuses are ignored; only the wait recorded by the script matters.
    codex.statuses({http("a", "https://a.example/mcp")});
    EXPECT_EQ(waited(), "30000");
}

}  // namespace
