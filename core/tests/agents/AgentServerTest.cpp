/*
 * Checks how a server definition becomes an agent's own configuration entry, and when an existing
 * entry counts as the same server. makeServer is compared with fixture files, and its result is
 * then fed to equivalent, which ties the two functions together. A table of handwritten entries
 * covers the differences that equivalent accepts or refuses for Claude Code and Codex. The last
 * test covers the comparison beneath this: values parsed from TOML against values parsed from
 * JSON.
 */
#include "core/agents/AgentServer.h"
#include "core/agents/CodexServers.h"
#include "core/tests/agents/EditorFixtures.h"

using namespace quillbay;
using namespace quillbay::testing;
using nlohmann::json;

namespace {

// The parameter is a case name from editorCases, which fixture() turns into that case's files.
class MakeServerCase : public ::testing::TestWithParam<std::string> {};

// json::parse throws on malformed text, so a damaged fixture ends the test with an exception
// instead of giving a value to compare.
json fixture(const std::string& name, const std::string& file) {
    return json::parse(caseFile("make-server", name, file).value());
}

}  // namespace

// Each case: definition.json and the entries expected for Claude Code and for Codex.
TEST_P(MakeServerCase, BuildsEachAgentsEntry) {
    json definition = fixture(GetParam(), "definition.json");
    // Both sides are parsed values, so spacing and line breaks in the fixture files have no effect
    // on the result.
    EXPECT_EQ(makeServer(definition, Agent::claude), fixture(GetParam(), "claude.json"));
    EXPECT_EQ(makeServer(definition, Agent::codex), fixture(GetParam(), "codex.json"));
    // What this system writes always counts as the same server.
    for (Agent agent : allAgents) EXPECT_TRUE(equivalent(makeServer(definition, agent), definition, agent));
}

INSTANTIATE_TEST_SUITE_P(Editors, MakeServerCase, ::testing::ValuesIn(editorCases("make-server")), caseTestName);

TEST(AgentServer, Equivalence) {
    // A definition lists environment variables by name alone, while a Claude entry maps names to
    // values: ["K"] here corresponds to {"K":"..."} there.
    const json local = json::parse(R"({"type":"stdio","command":"/bin/srv","args":["a","b"],"env":["K"]})");
    const json twoNames = json::parse(R"({"type":"stdio","command":"/bin/srv","args":[],"env":["K","L"]})");
    const json bare = json::parse(R"({"type":"stdio","command":"/bin/srv","args":[],"env":[]})");
    const json http = json::parse(R"({"type":"http","url":"https://h.example/mcp"})");
    // tokenEnv names the variable that holds the token. For "T", a Claude entry must carry the
    // header Authorization: "Bearer ${T}", and a Codex entry must carry bearer_token_env_var: "T".
    const json token = json::parse(R"({"type":"http","url":"https://h.example/mcp","tokenEnv":"T"})");
    struct Case {
        const char* what;
        const char* existing;
        // A reference, so the definitions must outlive the table; they are locals declared before
        // it.
        const json& definition;
        Agent agent;
        bool expected;
    };
    // Argument order counts, variable order does not. Codex may name variables in two places, and
    // equivalent joins them as a set: env {"K":"v"} with env_vars ["L"] gives K and L, and
    // ["L","K","L"] gives the same two. Missing args equal an empty list. A key foreign to the
    // agent makes the entry different even when its value is harmless: "type" for Codex,
    // "env_vars" for Claude, and empty "headers" for Codex though not for Claude.
    const Case cases[] = {
        {"no type, env value ignored", R"({"command":"/bin/srv","args":["a","b"],"env":{"K":"literal"}})", local,
         Agent::claude, true},
        {"extra key", R"({"command":"/bin/srv","args":["a","b"],"env":{"K":"x"},"timeout":5})", local, Agent::claude,
         false},
        {"arguments reordered", R"({"command":"/bin/srv","args":["b","a"],"env":{"K":"x"}})", local, Agent::claude,
         false},
        {"variable missing", R"({"type":"stdio","command":"/bin/srv","args":["a","b"]})", local, Agent::claude, false},
        {"variable extra", R"({"command":"/bin/srv","args":["a","b"],"env":{"K":"1","M":"2"}})", local, Agent::claude,
         false},
        {"env not a map", R"({"command":"/bin/srv","args":["a","b"],"env":["K"]})", local, Agent::claude, false},
        {"other type", R"({"type":"sse","command":"/bin/srv","args":["a","b"],"env":{"K":""}})", local, Agent::claude,
         false},
        {"missing args as empty", R"({"command":"/bin/srv"})", bare, Agent::claude, true},
        {"missing args for codex", R"({"command":"/bin/srv"})", bare, Agent::codex, true},
        {"codex env table and env_vars", R"({"command":"/bin/srv","args":[],"env":{"K":"v"},"env_vars":["L"]})",
         twoNames, Agent::codex, true},
        {"codex names repeated", R"({"command":"/bin/srv","args":[],"env_vars":["L","K","L"]})", twoNames, Agent::codex,
         true},
        {"codex env_vars not texts", R"({"command":"/bin/srv","args":[],"env_vars":["K",1]})", twoNames, Agent::codex,
         false},
        {"codex type is extra", R"({"type":"stdio","command":"/bin/srv","args":[],"env_vars":[]})", bare, Agent::codex,
         false},
        {"claude env_vars is extra", R"({"command":"/bin/srv","args":[],"env":{},"env_vars":[]})", bare, Agent::claude,
         false},
        {"command differs", R"({"command":"/bin/other","args":[]})", bare, Agent::codex, false},
        {"http empty headers", R"({"type":"http","url":"https://h.example/mcp","headers":{}})", http, Agent::claude,
         true},
        {"http no type", R"({"url":"https://h.example/mcp"})", http, Agent::claude, true},
        {"http headers kept for codex", R"({"url":"https://h.example/mcp","headers":{}})", http, Agent::codex, false},
        {"http other header", R"({"url":"https://h.example/mcp","headers":{"X":"y"}})", http, Agent::claude, false},
        {"http token header", R"({"url":"https://h.example/mcp","headers":{"Authorization":"Bearer ${T}"}})", token,
         Agent::claude, true},
        {"http token missing", R"({"type":"http","url":"https://h.example/mcp"})", token, Agent::claude, false},
        {"codex bearer", R"({"url":"https://h.example/mcp","bearer_token_env_var":"T"})", token, Agent::codex, true},
        {"codex other bearer", R"({"url":"https://h.example/mcp","bearer_token_env_var":"U"})", token, Agent::codex,
         false},
        {"not an object", R"(["/bin/srv"])", bare, Agent::codex, false},
    };
    // The label is printed on failure, because the line number is the same for the whole table.
    for (const Case& c : cases)
        EXPECT_EQ(equivalent(json::parse(c.existing), c.definition, c.agent), c.expected) << c.what;
}

// Values read from Codex's file compare with JSON by value: an integer equals the same float,
// never a text or a Boolean.
TEST(AgentServer, TomlValuesCompareWithJsonByValue) {
    ServerEntry read = codexServers("[mcp_servers.s]\nn = 1\nf = 2.0\nt = \"3\"\nb = true\n").at("s");
    // The number kinds are crossed: TOML integer 1 meets JSON 1.0, and TOML float 2.0 meets JSON
    // 2.
    EXPECT_EQ(read, json::parse(R"({"n":1.0,"f":2,"t":"3","b":true})"));
    // Differs from the equal object in meaning at "t" alone, text "3" against number 3; the next
    // check does the same for "b", true against 1.
    EXPECT_NE(read, json::parse(R"({"n":1,"f":2,"t":3,"b":true})"));
    EXPECT_NE(read, json::parse(R"({"n":1,"f":2,"t":"3","b":1})"));
}
