#include "core/agents/CodexServers.h"
#include "core/agents/AgentServer.h"
#include "core/agents/ManagedBlock.h"
#include "core/support/Failure.h"
#include "core/tests/agents/EditorFixtures.h"

using namespace quillbay;
using namespace quillbay::testing;
using nlohmann::json;

namespace {

ServerEntries entries(const std::string& jsonText) {
    json parsed = json::parse(jsonText);
    ServerEntries servers;
    for (const auto& [name, entry] : parsed.items()) servers[name] = entry;
    return servers;
}

class CodexTablesCase : public ::testing::TestWithParam<std::string> {};
class CodexServersCase : public ::testing::TestWithParam<std::string> {};

}  // namespace

// Each case: servers.json (name -> entry) and the exact expected.toml.
TEST_P(CodexTablesCase, WritesGoldenTextThatReadsBack) {
    ServerEntries servers = entries(caseFile("toml", GetParam(), "servers.json").value());
    std::string written = toml(servers);
    EXPECT_EQ(written, caseFile("toml", GetParam(), "expected.toml").value());
    // What is written must read back as the same servers, as the planner checks.
    EXPECT_EQ(codexServers(written), servers);
}

INSTANTIATE_TEST_SUITE_P(Editors, CodexTablesCase, ::testing::ValuesIn(editorCases("toml")), caseTestName);

// Each case: config.toml and either servers.json or the failure sentence.
TEST_P(CodexServersCase, ReadsGoldenServers) {
    std::string text = caseFile("codex-servers", GetParam(), "config.toml").value();
    if (auto failure = caseFile("codex-servers", GetParam(), "failure")) {
        try {
            codexServers(text);
            FAIL() << "expected the config.toml message";
        } catch (const Failure& error) {
            EXPECT_EQ(error.what(), *failure);
        }
        return;
    }
    EXPECT_EQ(codexServers(text), entries(caseFile("codex-servers", GetParam(), "servers.json").value()));
}

INSTANTIATE_TEST_SUITE_P(Editors, CodexServersCase, ::testing::ValuesIn(editorCases("codex-servers")), caseTestName);

TEST(CodexServers, TextThatIsNotUtf8CannotBeWritten) {
    ServerEntries servers{{"a", {{"command", "\xff"}}}};
    EXPECT_THROW(toml(servers), json::type_error);
}

// The planner's path: entries built for Codex, placed in the user's file inside the block,
// read back among the user's own servers.
TEST(CodexServers, ManagedTablesReadBackBesideTheUserTables) {
    std::string user = "# meu\nmodel = \"o3\"\n\n[mcp_servers.mine]\ncommand = \"npx\" # fica\n";
    json definition = {{"type", "stdio"}, {"command", "/usr/bin/node"}, {"args", {"a b", "c/d"}}, {"env", {"K"}}};
    ServerEntries managed{
        {"notes", makeServer(definition, Agent::codex)},
        {"web", makeServer({{"type", "http"}, {"url", "https://w.example/mcp"}, {"tokenEnv", "T"}}, Agent::codex)}};
    Section written = section(user, std::nullopt, toml(managed), false);
    EXPECT_TRUE(written.text.starts_with(user));

    ServerEntries read = codexServers(written.text);
    EXPECT_EQ(read.size(), 3u);
    EXPECT_EQ(read.at("notes"), managed.at("notes"));
    EXPECT_EQ(read.at("web"), managed.at("web"));
    EXPECT_TRUE(equivalent(read.at("notes"), definition, Agent::codex));

    // Removing the block leaves only the user's server, and the user's bytes.
    Section removed = section(written.text, written.block, std::nullopt, false);
    EXPECT_EQ(removed.text, user);
    EXPECT_EQ(codexServers(removed.text).size(), 1u);
}

// Texts the TOML reader assumes never happen (an unreachable branch, failed assertions,
// depending on how it was built) are refused before it reads them; TOML around them still reads.
TEST(CodexServers, TextTheReaderAssumesAwayIsRefusedFirst) {
    const std::string refused[] = {
        "é = 1",
        "[té]",
        "a = 1 é",
        " é",
        "a = [ é ]",
        "a = {é=1}",
        "a = 19é",
        "a=1\xC2\xA0",
        "a = 1\xFF",
        "[#",
        "[[#",
        "[ #",
        "[=",
        "[.",
        "[\n",
        "a = [}]",
        "a = [1,}]",
        "a = [ # c\n }]",
        "a = [[}]]",
        "a = {b=[}]}",
        "[a]\n[b.[c]]",
        "a = 9x\"é\"",
        "a = tru'é'",
        "\"a\"\"é\" = 1",
        "a\"é\" = 1",
        "a = 3[b.\"é\"]",
        "a = [1x\"é\"]",
        "a = {b = 2.\"é\"}",
        "a = \"\"\"\\é\"\"\"",
        "a = \"\"\"\\ é\"\"\"",
        "[a.\"\"\"\\é\"]",
        "[\"\"\"a\"\"\"]",
        "\"\"\"a\"\"\" = 1",
        "a = {'\'\'b\'\'\' = 1}",
        "a = 1979-05-27 7 ",
        "a = [1979-05-27 1]",
        "a = 1_979-05-27 1,",
        "a = 1979-05-27 12 ",
    };
    for (const std::string& text : refused) {
        try {
            codexServers(text);
            ADD_FAILURE() << "read: " << text;
        } catch (const Failure& error) {
            EXPECT_STREQ(error.what(), "Conflito no config.toml. Verifique nomes duplicados no Codex.") << text;
        }
    }

    const std::string read = "\xEF\xBB\xBF# comentário é\n"
                             "title = \"é \\\" ] } [ #\"\n"
                             "lit = 'ação ]'\n"
                             "ml = \"\"\"\nlinha é \"\" ]\n[x]\n\\\"\"\" é\"\"\"\"\n"
                             "mll = '''\n[#\n''''\n"
                             "list = [\n  1, # é\n  [2, 3],\n  { k = \"}\" },\n]\n"
                             "[\"tabela é\".sub]\n"
                             "quando = 1979-05-27 07:32:00\ndia = 1979-05-27 # só o dia\n"
                             "[[ lista ]]\r\n"
                             "[mcp_servers.\"s é\"]\n"
                             "command = \"npx\" # fica é\n"
                             "description = \"\"\"\\\n   é\\\n\t\U0001F600 fim\"\"\"\n";
    ServerEntries servers = codexServers(read);
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers.at("s é").at("command"), "npx");
    // After a line-ending backslash the text goes on as written.
    EXPECT_EQ(servers.at("s é").at("description"), "é\U0001F600 fim");
}
