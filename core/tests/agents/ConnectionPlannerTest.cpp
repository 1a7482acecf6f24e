#include "core/tests/agents/ConnectionFixture.h"

#include "core/support/Json.h"

#include <gtest/gtest.h>

using namespace quillbay;
using namespace quillbay::testing;

namespace {

// The library lists environment variables by name only; in Claude's configuration the same server
// has a map such as {"API_KEY":"${API_KEY}"}, which the planner has to treat as equivalent.
const std::string docs = R"({"type":"stdio","command":"npx","args":["-y","pkg/x"],"env":["API_KEY"]})";

class Planner : public ConnectionFixture {};

TEST_F(Planner, FirstClaudeConnectionInDirectMode) {
    Item item = server("docs", docs);
    AgentPlan plan = connect(Agent::claude);

    EXPECT_EQ(plan.id(), "claude-connect");
    EXPECT_EQ(plan.paths(),
              (std::vector<std::string>{(user() / ".claude.json").string(), (user() / ".claude/CLAUDE.md").string(),
                                        (home() / "claude.json").string()}));
    EXPECT_FALSE(plan.connected);
    EXPECT_FALSE(plan.previousGateway.has_value());
    EXPECT_EQ(plan.command, helper.string());
    EXPECT_FALSE(plan.commandDigest.has_value());
    EXPECT_EQ(plan.servers, std::vector<std::string>{"docs · " + item.body});
    EXPECT_TRUE(plan.preserved.empty());
    EXPECT_EQ(plan.versions,
              (std::map<std::string, std::string>{{"mcps/docs", sha256sum(library.root() / "mcps/docs.json")}}));
    EXPECT_EQ(plan.inputs, (std::map<fs::path, std::optional<std::string>>{{user() / ".claude.json", std::nullopt},
                                                                           {user() / ".claude/CLAUDE.md", std::nullopt},
                                                                           {home() / "claude.json", std::nullopt},
                                                                           {home() / "access.json", std::nullopt}}));
    ASSERT_EQ(plan.changes.size(), 3u);
    const char* names[] = {"claude-direct.claude.json", "claude-direct.CLAUDE.md", "claude-direct.manifest.json"};
    for (std::size_t i = 0; i < 3; ++i) {
        const Change& change = plan.changes[i];
        EXPECT_EQ(change.bytes, golden(names[i])) << names[i];
        EXPECT_FALSE(change.before.has_value());
        EXPECT_EQ(change.after, sha256sumOf(*change.bytes, temp / "scratch"));
        EXPECT_FALSE(change.source.has_value());
    }
    EXPECT_EQ(readText(home() / "claude.json"), "");  // planning writes nothing
    EXPECT_FALSE(fs::exists(user() / ".claude.json"));
}

TEST_F(Planner, AgentFoldersFollowTheirVariables) {
    environment["CLAUDE_CONFIG_DIR"] = (temp / "claude-folder").string();
    environment["CODEX_HOME"] = (temp / "codex-folder").string();
    EXPECT_EQ(connect(Agent::claude).paths(), (std::vector<std::string>{(temp / "claude-folder/.claude.json").string(),
                                                                        (temp / "claude-folder/CLAUDE.md").string(),
                                                                        (home() / "claude.json").string()}));
    EXPECT_EQ(connect(Agent::codex).paths(),
              (std::vector<std::string>{(temp / "codex-folder/config.toml").string(),
                                        (temp / "codex-folder/AGENTS.md").string(), (home() / "codex.json").string()}));
    environment["CLAUDE_CONFIG_DIR"] = "";
    EXPECT_EQ(connect(Agent::claude).paths()[0], (user() / ".claude.json").string());
}

TEST_F(Planner, CodexOverrideFileOnlyWhenNotBlankOnAFirstConnection) {
    environment["CODEX_HOME"] = (temp / "codex").string();
    // Spaces, tabs and line feeds alone count as blank, so AGENTS.md is still chosen.
    writeText(temp / "codex/AGENTS.override.md", " \n\t\n");
    EXPECT_EQ(connect(Agent::codex).paths()[1], (temp / "codex/AGENTS.md").string());
    writeText(temp / "codex/AGENTS.override.md", "Be brief.\n");
    AgentPlan plan = connect(Agent::codex);
    EXPECT_EQ(plan.paths()[1], (temp / "codex/AGENTS.override.md").string());
    // The user's own text stays in front and the guide is appended. It is the same guide text as
    // for Claude in direct mode.
    EXPECT_EQ(plan.changes[1].bytes, "Be brief.\n" + golden("claude-direct.CLAUDE.md"));
}

TEST_F(Planner, CodexGatewayModeRecordsTheProvidedServers) {
    server("alpha", R"({"type":"stdio","command":"a","args":[],"env":["A"]})");
    server("beta", R"({"type":"http","url":"https://example.com/mcp","tokenEnv":"T"})");
    writeText(user() / ".codex/config.toml",
              "# my settings\nmodel = \"o3\"\n\n[mcp_servers.mine]\ncommand = \"mine\"\n");
    AgentPlan plan = connect(Agent::codex, gatewayDraft(Agent::codex));

    EXPECT_EQ(plan.command, tool.string());
    EXPECT_EQ(plan.commandDigest, sha256sum(tool));
    EXPECT_EQ(plan.servers.size(), 2u);
    ASSERT_EQ(plan.paths().size(), 4u);
    EXPECT_EQ(plan.paths()[0], (home() / "access.json").string());
    EXPECT_EQ(plan.paths()[1], (user() / ".codex/config.toml").string());
    EXPECT_EQ(plan.changes[1].before, sha256sum(user() / ".codex/config.toml"));
    EXPECT_EQ(plan.changes[1].bytes, golden("codex-gateway.config.toml"));
    json manifest = parseJson(*plan.changes[3].bytes);
    EXPECT_EQ(manifest["gatewayCLIDigest"], sha256sum(tool));
    EXPECT_EQ(manifest["managed"], json::array({"quillbay"}));
    EXPECT_EQ(manifest["gatewayServers"]["beta"],
              parseJson(R"({"type":"http","url":"https://example.com/mcp","tokenEnv":"T"})"));
    std::vector<std::string> keys;
    for (const auto& [key, value] : manifest.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"adopted", "gatewayCLIDigest", "gatewayServers", "guide", "instructions",
                                              "managed", "skills", "toml"}));
    EXPECT_EQ(manifest["toml"].get<std::string>().substr(0, 16), "# Quillbay begin");
    EXPECT_EQ(parseJson(*plan.changes[0].bytes)["codex"]["gateway"], true);
}

// A server the agent already has under a library name is kept if equivalent and refused if
// different, but a disabled one is kept without comparison.
TEST_F(Planner, ExistingServersArePreservedOrRefused) {
    server("docs", docs);
    server("off", R"({"type":"http","url":"https://off.example"})");
    AgentAccess policy;
    policy.disabledServers = {"off"};
    saveAccess(library, Agent::claude, policy);
    // The agent's own copies: docs equivalent, off different but disabled so not compared.
    writeText(user() / ".claude.json",
              R"({"mcpServers":{"docs":{"command":"npx","args":["-y","pkg/x"],"env":{"API_KEY":"${API_KEY}"}},)"
              R"("off":{"type":"http","url":"https://other.example"}},"theme":"dark"})");
    AgentPlan plan = connect(Agent::claude);
    EXPECT_EQ(plan.preserved, (std::vector<std::string>{"docs", "off"}));
    // Nothing is left to provide: "docs" is already the agent's own and "off" is disabled.
    EXPECT_TRUE(plan.servers.empty());
    json configuration = parseJson(*plan.changes[0].bytes);
    // Settings unrelated to servers must survive the rewrite of the file.
    EXPECT_EQ(configuration["theme"], "dark");
    EXPECT_EQ(configuration["mcpServers"]["docs"]["command"], "npx");
    EXPECT_EQ(configuration["mcpServers"]["quillbay"]["args"][0], "--agent");
    json manifest = parseJson(*plan.changes[2].bytes);
    EXPECT_EQ(manifest["preserved"], json::array({"docs", "off"}));
    EXPECT_EQ(manifest["managed"], json::array({"quillbay"}));

    // The command "other" differs from the library's "npx", and "docs" is enabled, so the clash is
    // refused.
    writeText(user() / ".claude.json", R"({"mcpServers":{"docs":{"command":"other"}}})");
    EXPECT_EQ(failureOf([&] { connect(Agent::claude); }), "Já existe um MCP local diferente chamado docs");
}

TEST_F(Planner, RefusalsLeaveEverythingAsItWas) {
    auto refusal = [&](Agent agent, auto&& arrange) {
        arrange();
        auto before = snapshot(temp.path());
        std::string message = failureOf([&] { connect(agent); });
        EXPECT_EQ(snapshot(temp.path()), before);
        return message;
    };
    EXPECT_EQ(refusal(Agent::claude, [&] { writeText(user() / ".claude.json", R"({"mcpServers":{"quillbay":{}}})"); }),
              "O agente já possui um MCP chamado quillbay.");
    EXPECT_EQ(refusal(Agent::claude, [&] { writeText(user() / ".claude.json", R"({"mcpServers":[]})"); }),
              "Configuração do Claude inválida.");
    EXPECT_EQ(refusal(Agent::claude, [&] { writeText(user() / ".claude.json", "[]"); }),
              "Configuração do Claude inválida.");
    EXPECT_EQ(refusal(Agent::codex,
                      [&] { writeText(user() / ".codex/config.toml", "[mcp_servers.quillbay]\ncommand = \"x\"\n"); }),
              "O agente já possui um MCP chamado quillbay.");
    EXPECT_EQ(refusal(Agent::codex, [&] { writeText(user() / ".codex/config.toml", "a = \"\xff\"\n"); }),
              "Configuração fora de UTF-8.");
    EXPECT_EQ(refusal(Agent::codex, [&] { writeText(home() / "codex.json", "[]"); }), "Manifesto de conexão inválido.");
    EXPECT_EQ(failureOf([&] { disconnect(Agent::claude); }), "Manifesto de conexão inválido.");
    EXPECT_EQ(refusal(Agent::claude,
                      [&] {
                          fs::remove(user() / ".claude.json");
                          fs::remove(helper);
                      }),
              "Executável MCP ausente no app.");
}

TEST_F(Planner, DraftsMustMatchTheAgentAndTheStoredPolicy) {
    AccessDraft other = library.access(Agent::codex, false);
    EXPECT_EQ(failureOf([&] { connect(Agent::claude, other); }), "As permissões mudaram. Reabra os ajustes do agente.");
    AccessDraft draft = library.access(Agent::claude, false);
    AgentAccess changed;
    changed.cacheSeconds = 60;
    saveAccess(library, Agent::claude, changed);
    EXPECT_EQ(failureOf([&] { connect(Agent::claude, draft); }), "As permissões mudaram. Reabra os ajustes do agente.");
    draft = library.access(Agent::claude, false);
    draft.settings.cacheSeconds = 7;
    EXPECT_NE(failureOf([&] { connect(Agent::claude, draft); }), "");  // the policy's own validation
    // An unchanged draft whose policy is already stored changes nothing in access.json.
    EXPECT_EQ(connect(Agent::claude, library.access(Agent::claude, false)).paths()[0],
              (user() / ".claude.json").string());
    // A first draft for an agent without an entry writes it even when it is the default.
    EXPECT_EQ(connect(Agent::codex, library.access(Agent::codex, false)).paths()[0], (home() / "access.json").string());
}

}  // namespace
