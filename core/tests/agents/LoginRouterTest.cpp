/*
 * Writes access policies and agent manifests into a temporary library, calls loginRoutes, and
 * checks where each server's login ends up. A server can be shared through the gateway, logged in
 * directly by an agent, or left out of both, and a shared one may also get a client that can run
 * its login. The outcome depends on the policy, the manifest on disk, the catalog items and the
 * map of client paths together. Files are rewritten between calls within one test, and the next
 * call is expected to reflect them. The last test covers files that must make the whole call fail.
 */
#include "core/agents/LoginRoutes.h"

#include "core/support/Failure.h"
#include "core/tests/LibraryTestSupport.h"
#include "core/tests/agents/TemporaryLibrary.h"

#include <gtest/gtest.h>

using namespace quillbay;
using quillbay::testing::failureOf;

namespace {

// The same text plays two roles: this is the catalog's current definition, while notionConfig is
// what a manifest recorded at connection time. A server is shared while the two still agree.
const std::string notionBody = R"({"type":"http","url":"https://mcp.notion.com/mcp"})";
const std::string notionConfig = R"({"type":"http","url":"https://mcp.notion.com/mcp"})";

// Fields not set here keep their value-initialized defaults. Passing another kind with the same
// body shows that the kind matters on its own.
Item server(const std::string& name, const std::string& body, Kind kind = Kind::mcps) {
    Item item{};
    item.kind = kind;
    item.name = name;
    item.title = name;
    item.body = body;
    return item;
}

// disabledServers is pasted in as raw JSON, so it must be a complete array: policy(false,
// R"(["notion"])") yields "gateway":false and "disabledServers":["notion"].
std::string policy(bool gateway, const std::string& disabledServers = "[]") {
    return std::string(R"({"gateway":)") + (gateway ? "true" : "false") + R"(,"disabledSkills":[],"disabledServers":)" +
           disabledServers + R"(,"denied":{},"cacheSeconds":0})";
}

std::vector<std::string> names(const std::vector<Item>& items) {
    std::vector<std::string> result;
    for (const Item& item : items) result.push_back(item.name);
    return result;
}

}  // namespace

TEST(OAuthEndpointTest, OnlyValidHttpServersWithoutATokenVariableHaveOne) {
    struct Case {
        Kind kind;
        std::string body;
        std::optional<std::string> endpoint;
    };
    // The last case repeats the first body under another kind, so the missing endpoint there can
    // come from nothing but the kind.
    const std::vector<Case> cases{
        {Kind::mcps, notionBody, "https://mcp.notion.com/mcp"},
        {Kind::mcps, R"({"type":"http","url":"https://api.example.com/mcp","tokenEnv":"EXAMPLE_TOKEN"})", std::nullopt},
        {Kind::mcps, R"({"type":"stdio","command":"npx","args":["-y","server"],"env":{}})", std::nullopt},
        {Kind::mcps, R"({"type":"http","url":"ftp://example.com"})", std::nullopt},
        {Kind::mcps, "not json", std::nullopt},
        {Kind::memories, notionBody, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(server("s", c.body, c.kind).oauthEndpoint(), c.endpoint) << c.body;
}

class LoginRoutesTest : public TemporaryLibrary {
protected:
    // Each argument is a whole JSON value pasted in without checks, which lets a test give one
    // agent an invalid policy beside a valid one.
    void access(const std::string& claude, const std::string& codex) {
        write(library->accessPath(), R"({"claude":)" + claude + R"(,"codex":)" + codex + "}");
    }
    // Takes raw bytes so that lists, wrong field types and truncated JSON can be written as well
    // as valid manifests.
    void manifest(Agent agent, const std::string& bytes) { write(library->manifestPath(agent), bytes); }
    // Records one shared server under the fixed name "notion", so a catalog item needs that name
    // and an equal definition to match. The digest is placed inside quotes, while preserved is raw
    // JSON and must be an array.
    static std::string sharedManifest(const std::string& digest, const std::string& preserved = "[]") {
        return R"({"gatewayCLIDigest":")" + digest + R"(","gatewayServers":{"notion":)" + notionConfig +
               R"(},"preserved":)" + preserved + "}";
    }
};

TEST_F(LoginRoutesTest, NothingIsRoutedWithoutManifests) {
    // A client path alone creates no route; without a manifest the agent does not count as
    // connected.
    LoginRoutes routes = library->loginRoutes({server("notion", notionBody)}, {{Agent::claude, "/bin/quillbay"}});
    EXPECT_TRUE(routes.shared.empty());
    EXPECT_TRUE(routes.direct.empty());
    EXPECT_TRUE(routes.clients.empty());
    EXPECT_TRUE(LoginRoutes{}.shared.empty() && LoginRoutes{}.direct.empty() && LoginRoutes{}.clients.empty());
}

TEST_F(LoginRoutesTest, GatewayAgentsShareARecordedServerAndClaudeCodesToolRunsTheLogin) {
    access(policy(true), policy(true));
    // The two digests differ so that the checksum asserted below reveals which agent's manifest
    // supplied it.
    manifest(Agent::claude, sharedManifest(std::string(64, 'a')));
    manifest(Agent::codex, sharedManifest(std::string(64, 'b')));
    LoginRoutes routes = library->loginRoutes({server("notion", notionBody)}, {{Agent::claude, "/opt/claude/quillbay"},
                                                                               {Agent::codex, "/opt/codex/quillbay"}});

    EXPECT_EQ(routes.shared, (std::map<std::string, std::vector<Agent>>{{"notion", {Agent::claude, Agent::codex}}}));
    EXPECT_TRUE(routes.direct.empty());
    // Two agents share the server, yet there is one client entry for it, taken from Claude's path
    // and digest together.
    ASSERT_EQ(routes.clients.size(), 1u);
    const GatewayAuthentication& client = routes.clients.at("notion");
    EXPECT_EQ(client.path, "/opt/claude/quillbay");
    EXPECT_EQ(client.checksum, std::string(64, 'a'));
    EXPECT_EQ(client.library.home(), library->home());
}

TEST_F(LoginRoutesTest, TheClientComesFromTheFirstAgentWithBothAPathAndADigest) {
    access(policy(true), policy(true));
    manifest(Agent::claude, sharedManifest(std::string(64, 'a')));
    manifest(Agent::codex, sharedManifest(std::string(64, 'b')));
    // Claude has a digest but no path here, so the client falls through to Codex. Sharing is
    // unaffected: both agents are still listed.
    LoginRoutes routes = library->loginRoutes({server("notion", notionBody)}, {{Agent::codex, "/opt/codex/quillbay"}});
    EXPECT_EQ(routes.shared.at("notion"), (std::vector<Agent>{Agent::claude, Agent::codex}));
    EXPECT_EQ(routes.clients.at("notion").path, "/opt/codex/quillbay");
    EXPECT_EQ(routes.clients.at("notion").checksum, std::string(64, 'b'));

    // No path anywhere, or no digest recorded: shared, but nobody can run its login.
    EXPECT_TRUE(library->loginRoutes({server("notion", notionBody)}, {}).clients.empty());
    // Now both agents have paths but neither has a usable digest: Claude's key is absent and
    // Codex's is a number, which counts as none instead of failing the call.
    manifest(Agent::claude, R"({"gatewayServers":{"notion":)" + notionConfig + "}}");
    manifest(Agent::codex, R"({"gatewayCLIDigest":7,"gatewayServers":{"notion":)" + notionConfig + "}}");
    routes = library->loginRoutes({server("notion", notionBody)},
                                  {{Agent::claude, "/opt/claude/quillbay"}, {Agent::codex, "/opt/codex/quillbay"}});
    EXPECT_EQ(routes.shared.at("notion").size(), 2u);
    EXPECT_TRUE(routes.clients.empty());
}

TEST_F(LoginRoutesTest, AServerEditedSinceTheConnectionIsNeitherSharedNorDirect) {
    access(policy(true), policy(true));
    manifest(Agent::claude, sharedManifest(std::string(64, 'a')));
    // The manifest recorded a URL ending in /mcp and the catalog now says /v2. The mismatch ends
    // sharing, and under a gateway policy the server does not fall back to a direct login.
    LoginRoutes routes = library->loginRoutes(
        {server("notion", R"({"type":"http","url":"https://mcp.notion.com/v2"})")}, {{Agent::claude, "/x/quillbay"}});
    EXPECT_TRUE(routes.shared.empty());
    EXPECT_TRUE(routes.direct.empty());
    EXPECT_TRUE(routes.clients.empty());

    // The same definition written differently still counts as unchanged.
    routes = library->loginRoutes(
        {server("notion", "{ \"url\" : \"https://mcp.notion.com/mcp\", \"type\": \"http\" }\n")}, {});
    // Key order, spacing and the trailing newline differ from the recorded text, so the comparison
    // must work on parsed JSON and not on bytes.
    EXPECT_EQ(routes.shared.at("notion"), std::vector<Agent>{Agent::claude});
}

TEST_F(LoginRoutesTest, DirectAgentsAndPreservedNamesLogInByThemselvesInTheOrderGiven) {
    access(policy(false), policy(true));
    // A manifest without gatewayServers is enough to make a direct-policy agent count as
    // connected.
    manifest(Agent::claude, R"({"skills":{}})");
    // Codex uses the gateway, but "linear" is in its preserved list, so that server becomes a
    // direct login while "notion" stays shared.
    manifest(Agent::codex, sharedManifest(std::string(64, 'b'), R"(["linear"])"));
    std::vector<Item> items{server("linear", R"({"type":"http","url":"https://mcp.linear.app/mcp"})"),
                            server("notion", notionBody),
                            server("files", R"({"type":"stdio","command":"npx","args":[],"env":{}})"),
                            server("tokened", R"({"type":"http","url":"https://t.example","tokenEnv":"T"})"),
                            server("broken", R"({"type":"http"})"),
                            server("memo", notionBody, Kind::memories)};
    LoginRoutes routes = library->loginRoutes(items, {{Agent::codex, "/c/quillbay"}});

    EXPECT_EQ(names(routes.direct.at(Agent::claude)), (std::vector<std::string>{"linear", "notion"}));
    EXPECT_EQ(names(routes.direct.at(Agent::codex)), std::vector<std::string>{"linear"});
    // The route carries the whole item, equal to the one passed in, and not just its name.
    EXPECT_EQ(routes.direct.at(Agent::codex).front(), items.front());
    EXPECT_EQ(routes.shared, (std::map<std::string, std::vector<Agent>>{{"notion", {Agent::codex}}}));
    EXPECT_EQ(routes.clients.at("notion").path, "/c/quillbay");
}

TEST_F(LoginRoutesTest, DisabledServersAndUnusableManifestsRouteNothing) {
    // Disabling closes both ways in: Claude's direct login, and Codex's shared one even though its
    // manifest still records the server and a path is supplied.
    access(policy(false, R"(["notion"])"), policy(true, R"(["notion"])"));
    manifest(Agent::claude, R"({})");
    manifest(Agent::codex, sharedManifest(std::string(64, 'b')));
    LoginRoutes routes = library->loginRoutes({server("notion", notionBody)}, {{Agent::codex, "/c/quillbay"}});
    EXPECT_TRUE(routes.shared.empty());
    EXPECT_TRUE(routes.direct.empty());
    EXPECT_TRUE(routes.clients.empty());

    // No access.json: the default policy (direct). A manifest that is a list is skipped; odd fields count as none.
    std::filesystem::remove(library->accessPath());
    manifest(Agent::claude, R"([{"gatewayServers":{}}])");
    manifest(Agent::codex, R"({"gatewayServers":{"notion":"x"},"preserved":["notion",1]})");
    routes = library->loginRoutes({server("notion", notionBody)}, {});
    // Both agents are direct by default, so a size of one shows that Claude's list manifest was
    // skipped. Codex's recorded "x" is not a definition, so nothing shared is left to hold back
    // its direct login.
    EXPECT_EQ(routes.direct.size(), 1u);
    EXPECT_EQ(names(routes.direct.at(Agent::codex)), std::vector<std::string>{"notion"});
    EXPECT_TRUE(routes.shared.empty());

    // A direct policy whose manifest still records shared servers waits for a new review.
    manifest(Agent::codex, sharedManifest(std::string(64, 'b')));
    // Claude's manifest is still the skipped list, so this result rests on Codex alone.
    EXPECT_TRUE(library->loginRoutes({server("notion", notionBody)}, {}).direct.empty());
}

TEST_F(LoginRoutesTest, InvalidFilesFail) {
    // Claude's policy is valid; one bad entry is enough to fail the call for both agents.
    access(policy(true), R"({"gateway":"yes"})");
    EXPECT_EQ(failureOf([&] { library->loginRoutes({server("notion", notionBody)}, {}); }),
              "Preferências inválidas. Confira o arquivo access.json.");

    // The policies are made valid again so that the next failure can come only from the manifest,
    // here a directory standing where a file is expected. It fails even with no items to route.
    access(policy(true), policy(true));
    std::filesystem::create_directories(library->manifestPath(Agent::codex));
    EXPECT_EQ(failureOf([&] { library->loginRoutes({}, {}); }),
              "Arquivo inválido ou link em " + library->manifestPath(Agent::codex).string());

    // The directory has to go first, or its failure could hide the syntax error expected from
    // Claude's truncated manifest.
    std::filesystem::remove(library->manifestPath(Agent::codex));
    manifest(Agent::claude, R"({"gatewayServers":)");
    EXPECT_THROW(library->loginRoutes({}, {}), JsonSyntaxError);

    std::filesystem::remove(library->manifestPath(Agent::claude));
    // The link is created under a temporary name because creating it over the existing access.json
    // would fail. Renaming moves the link itself, not its target.
    std::filesystem::create_symlink(library->home() / "elsewhere.json", library->accessPath().string() + ".tmp");
    std::filesystem::remove(library->accessPath());
    std::filesystem::rename(library->accessPath().string() + ".tmp", library->accessPath());
    EXPECT_EQ(failureOf([&] { library->loginRoutes({}, {}); }),
              "Arquivo inválido ou link em " + library->accessPath().string());
}
