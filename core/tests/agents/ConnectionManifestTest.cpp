#include "core/agents/ConnectionManifest.h"
#include "core/agents/Change.h"
#include "core/support/Failure.h"
#include "core/tests/agents/TemporaryLibrary.h"

using namespace quillbay;

TEST(Agents, CasesAndRawValues) {
    ASSERT_EQ(allAgents.size(), 2u);
    EXPECT_EQ(allAgents[0], Agent::claude);
    EXPECT_EQ(allAgents[1], Agent::codex);
    EXPECT_EQ(id(Agent::claude), "claude");
    EXPECT_EQ(title(Agent::claude), "Claude Code");
    EXPECT_EQ(title(Agent::codex), "Codex");
    for (Agent agent : allAgents) EXPECT_EQ(agentFromRawValue(id(agent)), agent);
    for (const char* raw : {"Claude", "CODEX", "", " claude", "gemini"})
        EXPECT_EQ(agentFromRawValue(raw), std::nullopt) << raw;
}

TEST(Agents, ChangeIsAPlainValue) {
    // A removal holds the digest of the file as it was and no digest for afterwards.
    Change removal{"/x/a.json", std::string(64, 'a'), std::nullopt, std::nullopt, std::nullopt};
    Change copy = removal;
    EXPECT_EQ(copy, removal);
    copy.after = std::string(64, 'b');
    EXPECT_NE(copy, removal);
}

using ConnectionRecords = TemporaryLibrary;

TEST_F(ConnectionRecords, ManifestPathsAreInTheHome) {
    EXPECT_EQ(library->manifestPath(Agent::claude), folder / "home" / "claude.json");
    EXPECT_EQ(library->manifestPath(Agent::codex), folder / "home" / "codex.json");
}

TEST_F(ConnectionRecords, ConnectedWhenAnythingIsAtTheManifestPath) {
    EXPECT_FALSE(library->connected(Agent::claude));  // not even the home exists yet

    // The content is never parsed for this answer, so even a broken manifest counts as a
    // connection.
    write(library->manifestPath(Agent::claude), "not JSON at all");
    EXPECT_TRUE(library->connected(Agent::claude));
    EXPECT_FALSE(library->connected(Agent::codex));

    // A link to nothing counts as absent; a link to a file or a folder as present.
    std::filesystem::create_symlink(folder / "missing", library->manifestPath(Agent::codex));
    EXPECT_FALSE(library->connected(Agent::codex));
    // Each step first clears the path, because creating a link or a folder fails where something
    // already stands.
    std::filesystem::remove(library->manifestPath(Agent::codex));
    std::filesystem::create_directory(library->manifestPath(Agent::codex));
    EXPECT_TRUE(library->connected(Agent::codex));
    std::filesystem::remove(library->manifestPath(Agent::codex));
    std::filesystem::create_symlink(library->manifestPath(Agent::claude), library->manifestPath(Agent::codex));
    EXPECT_TRUE(library->connected(Agent::codex));
}

TEST(ConnectionManifestValues, RecordedValuesOfAnotherShapeReadAsNotRecorded) {
    json written = parseJson(R"({"instructions":"/u/CLAUDE.md","guide":"g","toml":"t",
        "servers":{"a":{"command":"x"}},"gatewayServers":{"b":{"url":"https://b"}},"gatewayCLIDigest":"d",
        "preserved":["own"],"managed":["quillbay"],"skills":{"s":"v"},"adopted":["s"]})");
    ConnectionManifest manifest(written);
    EXPECT_TRUE(manifest.object);
    EXPECT_EQ(manifest.instructions, "/u/CLAUDE.md");
    EXPECT_EQ(manifest.sharedServers(), written["gatewayServers"]);
    EXPECT_EQ(manifest.recordedServers(), written["servers"]);
    EXPECT_EQ(manifest.skills, (std::map<std::string, std::string>{{"s", "v"}}));
    EXPECT_EQ(manifest.encoded(), written) << "what is read is written back unchanged";

    // One bad entry voids its whole collection: "own" is lost because 2 stands beside it, and "s"
    // because "t" holds 3.
    ConnectionManifest odd(parseJson(R"({"instructions":1,"servers":{"a":1},"gatewayServers":{},
        "gatewayCLIDigest":[],"preserved":["own",2],"skills":{"s":"v","t":3},"adopted":"s"})"));
    EXPECT_FALSE(odd.instructions);
    EXPECT_EQ(odd.recordedServers(), json::object());
    EXPECT_FALSE(odd.sharedServers()) << "an empty object records no shared server";
    EXPECT_TRUE(odd.gatewayServers) << "yet marks gateway mode";
    EXPECT_FALSE(odd.gatewayCLIDigest);
    EXPECT_TRUE(odd.preserved.empty());
    EXPECT_TRUE(odd.skills.empty());
    EXPECT_TRUE(odd.adopted.empty());

    EXPECT_FALSE(ConnectionManifest(json::array()).object);
    // With `container` a bare scalar already fails as a syntax error; with `anyValue` it parses,
    // and only `object` tells that it is no manifest.
    EXPECT_THROW(ConnectionManifest::parse("3", JsonTop::container), JsonSyntaxError);
    EXPECT_FALSE(ConnectionManifest::parse("3", JsonTop::anyValue).object);
}
