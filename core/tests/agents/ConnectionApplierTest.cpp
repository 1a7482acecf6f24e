/*
 * Takes connections through whole cycles on real files in a temporary folder: servers and skills
 * go into a library, a plan is made from them, the plan is applied, and the resulting files are
 * compared, often byte for byte. A plan carries the inputs it was made from and an ordered list of
 * changes, so tests edit the disk or the plan between planning and applying to choose where the
 * apply stops. Stale inputs must stop it before the first write, while a change that fails at its
 * own turn must undo the ones before it. The environment map decides where an agent's folders lie,
 * so it is set before planning. Disconnecting goes through the same plan and apply steps.
 */
#include "core/tests/agents/ConnectionFixture.h"

#include "core/support/Json.h"
#include "core/support/Text.h"

#include <gtest/gtest.h>

using namespace quillbay;
using namespace quillbay::testing;

namespace {

const std::string docs = R"({"type":"stdio","command":"npx","args":["-y","pkg/x"],"env":["API_KEY"]})";
// The refusal for a plan whose recorded inputs no longer match. A single change that finds its
// path altered at its own turn gives a different sentence, "Arquivo alterado", so the message
// tells which of the two checks stopped the apply.
const std::string filesChanged = "Os arquivos mudaram. Revise a conexão novamente.";

// Adds a skill text and access to the backups to the connection fixture. The fixture is built anew
// for each test, so counts of backup folders start from zero.
class Applier : public ConnectionFixture {
protected:
    // The name goes into the front matter, so it should match the name the skill is saved under.
    // Text appended to the result makes a new version of the same skill.
    static std::string skill(const std::string& name) {
        return "---\nname: " + name + "\ndescription: Does things\n---\nBody\n";
    }
    // A missing backups folder gives an empty list, because iterating over it would throw. The
    // iteration order is unspecified, so callers check that there is exactly one folder before
    // they use the first.
    std::vector<fs::path> backupFolders() const {
        std::vector<fs::path> folders;
        if (fs::exists(library.backupsPath()))
            for (const auto& entry : fs::directory_iterator(library.backupsPath())) folders.push_back(entry.path());
        return folders;
    }
    // Drops the leading slash, since joining an absolute path would discard the backup root:
    // "/tmp/x/CLAUDE.md" becomes "<root>/tmp/x/CLAUDE.md". The path must therefore be absolute.
    fs::path backupOf(const fs::path& backupRoot, const fs::path& path) const {
        return backupRoot / path.string().substr(1);
    }
};

TEST_F(Applier, FirstClaudeConnectionWritesThePlanAndReconnectsWithoutChanges) {
    server("docs", docs);
    AgentPlan plan = connect(Agent::claude);
    library.apply(plan);

    EXPECT_EQ(readText(user() / ".claude.json"), golden("claude-direct.claude.json"));
    EXPECT_EQ(readText(user() / ".claude/CLAUDE.md"), golden("claude-direct.CLAUDE.md"));
    EXPECT_EQ(readText(home() / "claude.json"), golden("claude-direct.manifest.json"));
    // All three files are new here, so there are no earlier modes to keep and they must be private
    // to the owner.
    for (const fs::path& file : {user() / ".claude.json", user() / ".claude/CLAUDE.md", home() / "claude.json"})
        EXPECT_EQ(mode(file), 0600u) << file;
    EXPECT_TRUE(backupFolders().empty());  // nothing was replaced
    EXPECT_TRUE(library.connected(Agent::claude));

    AgentPlan again = connect(Agent::claude);
    EXPECT_TRUE(again.changes.empty());
    EXPECT_TRUE(again.connected);
    EXPECT_EQ(again.previousGateway, false);
    // Applying a plan without changes must be accepted and must not leave an empty backup folder
    // behind.
    library.apply(again);
    EXPECT_TRUE(backupFolders().empty());

    // Claude Code rewrites its own keys all the time: with the recorded entries intact its file is left alone.
    json configuration = parseJson(readText(user() / ".claude.json"));
    // An unmanaged key, so the managed entries still match what the manifest recorded.
    configuration["numStartups"] = 3;
    writeText(user() / ".claude.json", prettyJson(configuration));
    AgentPlan touched = connect(Agent::claude);
    EXPECT_TRUE(touched.changes.empty());
    // The file stays an input with its present digest even though nothing will be written to it,
    // so an edit made after this plan would still be noticed.
    EXPECT_EQ(touched.inputs.at(user() / ".claude.json"), sha256sum(user() / ".claude.json"));

    // The first plan's inputs are gone now.
    auto before = snapshot(temp.path());
    // That plan was made while these files did not exist. The refusal comes before any write,
    // which the equal snapshots confirm.
    EXPECT_EQ(failureOf([&] { library.apply(plan); }), filesChanged);
    EXPECT_EQ(snapshot(temp.path()), before);
}

TEST_F(Applier, ConnectThenDisconnectRestoresTheUsersFiles) {
    // With this variable set, .claude.json and CLAUDE.md both lie in the one folder, instead of
    // the home folder and ~/.claude.
    environment["CLAUDE_CONFIG_DIR"] = (temp / "claude").string();
    server("docs", docs);
    server("web", R"({"type":"http","url":"https://example.com/mcp"})");
    // The entry "web" equals the library's own definition, so connecting keeps it as the user's
    // instead of reporting a conflict. The text already has the layout the writer produces, which
    // is what allows the exact comparison after disconnecting.
    const std::string configuration = "{\n  \"mcpServers\": {\n    \"web\": {\n      \"type\": \"http\",\n      "
                                      "\"url\": \"https://example.com/mcp\"\n"
                                      "    }\n  },\n  \"theme\": \"dark\"\n}\n";
    const std::string notes = "# My notes\nKeep it short.\n";
    writeText(temp / "claude/.claude.json", configuration);
    writeText(temp / "claude/CLAUDE.md", notes);

    AgentPlan plan = connect(Agent::claude);
    EXPECT_EQ(plan.preserved, std::vector<std::string>{"web"});
    library.apply(plan);
    json written = parseJson(readText(temp / "claude/.claude.json"));
    EXPECT_EQ(written["theme"], "dark");
    // The user's "web", the managed "docs" and the application's own "quillbay" entry.
    EXPECT_EQ(written["mcpServers"].size(), 3u);
    // The managed block is appended after the user's text, which stays untouched as a prefix.
    EXPECT_EQ(readText(temp / "claude/CLAUDE.md"), notes + golden("claude-direct.CLAUDE.md"));

    // One backup folder, holding the replaced files at their absolute paths.
    auto folders = backupFolders();
    ASSERT_EQ(folders.size(), 1u);
    // The folder name is an uppercase random UUID: the third group starts with version 4 and the
    // fourth with a variant digit, 8, 9, A or B.
    EXPECT_TRUE(text::matches(folders[0].filename().string(),
                              "[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}"));
    EXPECT_EQ(readText(backupOf(folders[0], temp / "claude/.claude.json")), configuration);
    EXPECT_EQ(readText(backupOf(folders[0], temp / "claude/CLAUDE.md")), notes);

    AgentPlan removal = disconnect(Agent::claude);
    EXPECT_EQ(removal.id(), "claude-remove");
    EXPECT_EQ(removal.preserved, std::vector<std::string>{});  // servers are judged only when connecting
    // The manifest is the last change of the plan, and a change without an "after" means that the
    // path is to be deleted.
    EXPECT_EQ(removal.changes.back().path, home() / "claude.json");
    EXPECT_FALSE(removal.changes.back().after.has_value());
    library.apply(removal);
    // "web" survives the removal because it was there before the connection and was never taken
    // over as a managed entry.
    EXPECT_EQ(readText(temp / "claude/.claude.json"), configuration);
    EXPECT_EQ(readText(temp / "claude/CLAUDE.md"), notes);
    EXPECT_FALSE(fs::exists(home() / "claude.json"));
    EXPECT_FALSE(library.connected(Agent::claude));
    // One folder for each apply that replaced files: the connection and the disconnection.
    EXPECT_EQ(backupFolders().size(), 2u);
}

// Every value outside the managed entries comes back as the user wrote it: the number text of
// numbers the JSON writer would change, and a leading byte order mark.
TEST_F(Applier, ClaudeConfigurationKeepsTheUsersNumbersAndByteOrderMark) {
    environment["CLAUDE_CONFIG_DIR"] = (temp / "claude").string();
    server("docs", docs);
    // The numbers are forms that a parse and rewrite would alter: 18446744073709551616 is one more
    // than an unsigned 64-bit integer holds, and 1E5, 1.50 and 6.0e4 would lose their spelling.
    // The last string holds an escaped control character and must also come back as it is.
    const std::string configuration =
        "\xEF\xBB\xBF{\n"
        "  \"big\": 123456789012345678901234567890,\n"
        "  \"forms\": [\n    1E5,\n    -0,\n    1.50,\n    1e-7,\n    0.1,\n    2,\n    -3,\n"
        "    18446744073709551616,\n    1.0\n  ],\n"
        "  \"mcpServers\": {\n"
        "    \"web\": {\n"
        "      \"timeout\": 6.0e4,\n"
        "      \"type\": \"http\",\n"
        "      \"url\": \"https://example.com/mcp\"\n"
        "    }\n"
        "  },\n"
        "  \"text\": \"\\u0001quillbay-number-0-0\"\n"
        "}\n";
    writeText(temp / "claude/.claude.json", configuration);

    library.apply(connect(Agent::claude));
    std::string written = readText(temp / "claude/.claude.json");
    // The byte order mark is part of the expected prefix, so losing it fails here as well as a
    // changed number.
    EXPECT_TRUE(written.starts_with("\xEF\xBB\xBF{\n  \"big\": 123456789012345678901234567890,\n")) << written;
    EXPECT_NE(written.find("\"forms\": [\n    1E5,\n    -0,\n    1.50,\n    1e-7,\n    0.1,\n    2,\n    -3,\n"
                           "    18446744073709551616,\n    1.0\n  ]"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("\"timeout\": 6.0e4,"), std::string::npos) << written;
    EXPECT_NE(written.find("\"text\": \"\\u0001quillbay-number-0-0\""), std::string::npos) << written;
    // Shows that the file really was rewritten with a managed entry; otherwise the checks above
    // would pass on an untouched file.
    EXPECT_NE(written.find("\"quillbay\""), std::string::npos);

    // Written in the writer's own form, the user's file comes back byte for byte.
    library.apply(disconnect(Agent::claude));
    EXPECT_EQ(readText(temp / "claude/.claude.json"), configuration);
}

// A key repeated in one object cannot be written back without losing one of its values.
TEST_F(Applier, ClaudeConfigurationWithARepeatedKeyIsRefused) {
    environment["CLAUDE_CONFIG_DIR"] = (temp / "claude").string();
    // The repeated key sits two levels down in a part of the file that the connection does not
    // manage, so the check has to cover the whole document.
    const std::string configuration = "{\"projects\": {\"a\": {\"x\": 1, \"x\": 2}}}\n";
    writeText(temp / "claude/.claude.json", configuration);
    // The refusal comes from planning itself, before there is a plan to apply, and names both the
    // file and the key.
    EXPECT_EQ(failureOf([&] { connect(Agent::claude); }), "Não é possível regravar " +
                                                              (temp / "claude/.claude.json").string() +
                                                              " sem perder um valor: a chave \"x\" aparece duas vezes "
                                                              "no mesmo objeto. Corrija o arquivo e tente de novo.");
    EXPECT_EQ(readText(temp / "claude/.claude.json"), configuration);
}

// One connection goes from gateway mode to direct mode and is then removed, with the stored access
// policy, the manifest and config.toml checked against each other on the way.
TEST_F(Applier, CodexGatewayModeConnectsSwitchesAndDisconnects) {
    environment["CODEX_HOME"] = (temp / "codex").string();
    server("alpha", R"({"type":"stdio","command":"a","args":[],"env":["A"]})");
    server("beta", R"({"type":"http","url":"https://example.com/mcp","tokenEnv":"T"})");
    // The comment and the user's own server table must survive both modes, since the managed part
    // is kept apart from them.
    const std::string original = "# my settings\nmodel = \"o3\"\n\n[mcp_servers.mine]\ncommand = \"mine\"\n";
    writeText(temp / "codex/config.toml", original);

    library.apply(connect(Agent::codex, gatewayDraft(Agent::codex)));
    // The golden text names the default ~/.codex folder, while this test moves it through
    // CODEX_HOME. The search restarts from the beginning after each replacement, so it ends only
    // because the new path does not contain the old one.
    std::string expected = golden("codex-gateway.config.toml");
    for (std::size_t at; (at = expected.find(user().string() + "/.codex")) != std::string::npos;)
        expected.replace(at, (user() / ".codex").string().size(), (temp / "codex").string());
    EXPECT_EQ(readText(temp / "codex/config.toml"), expected);
    // The draft's mode was stored by the apply, so the next plan needs no draft to arrive at the
    // same result.
    EXPECT_TRUE(library.access(Agent::codex, false).settings.gateway);
    EXPECT_TRUE(connect(Agent::codex).changes.empty());

    // The stored policy switched to direct mode behind the manifest's back.
    saveAccess(library, Agent::codex, AgentAccess());
    // Without a draft, a stored mode that disagrees with the connected one is refused rather than
    // switched silently.
    EXPECT_EQ(failureOf([&] { connect(Agent::codex); }),
              "O modo de conexão mudou. Revise os ajustes antes de aplicar.");
    // The same stored settings passed explicitly as a draft count as reviewed, so the switch is
    // now planned.
    AccessDraft direct = library.access(Agent::codex, false);
    AgentPlan switched = connect(Agent::codex, direct);
    // In direct mode the agent is given the helper program; in gateway mode the entry runs the
    // tool instead.
    EXPECT_EQ(switched.command, helper.string());
    library.apply(switched);
    std::string toml = readText(temp / "codex/config.toml");
    // Direct mode writes a table for each server, and the definition's "env" list of variable
    // names appears as "env_vars".
    EXPECT_NE(toml.find("[mcp_servers.alpha]\nargs = []\ncommand = \"a\"\nenv_vars = [\"A\"]"), std::string::npos)
        << toml;
    EXPECT_FALSE(parseJson(readText(home() / "codex.json")).contains("gatewayServers"));

    const std::string access = readText(home() / "access.json");
    AgentPlan removal = disconnect(Agent::codex);
    // A removal depends neither on the access policy nor on library item versions, so later edits
    // to those do not make its plan stale.
    EXPECT_EQ(removal.inputs.count(home() / "access.json"), 0u);
    EXPECT_TRUE(removal.versions.empty());
    library.apply(removal);
    EXPECT_EQ(readText(temp / "codex/config.toml"), original);
    // The connection created this file, yet disconnecting takes out only the block and leaves an
    // empty file.
    EXPECT_EQ(readText(temp / "codex/AGENTS.md"), "");
    // The access settings outlive the connection, unlike the manifest.
    EXPECT_EQ(readText(home() / "access.json"), access);
    EXPECT_FALSE(fs::exists(home() / "codex.json"));
}

TEST_F(Applier, GatewayModeForClaudeChecksTheToolAgain) {
    Item item = server("docs", docs);
    AgentPlan plan = connect(Agent::claude, gatewayDraft(Agent::claude));
    EXPECT_EQ(plan.servers, std::vector<std::string>{"docs · " + item.body});
    // Relies on the order of this plan, where the configuration is the second change. In the
    // direct plan of APathChangedBeforeItsTurnFailsAndUndoes the second change is the instructions
    // file.
    json servers = parseJson(*plan.changes[1].bytes)["mcpServers"];
    // Only the own entry, and no variable list: the gateway serves docs and Claude Code needs none.
    EXPECT_EQ(servers, parseJson(R"({"quillbay":{"type":"stdio","command":")" + tool.string() +
                                 R"(","args":["gateway","claude","--home",")" + home().string() + "\"]}}"));
    json manifest = parseJson(*plan.changes.back().bytes);
    // The keys come out in alphabetical order, so the expected list must stay sorted.
    std::vector<std::string> keys;
    for (const auto& [key, value] : manifest.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"adopted", "gatewayCLIDigest", "gatewayServers", "guide", "instructions",
                                              "managed", "servers", "skills"}));
    // The served definitions are recorded apart from "servers", which lists just what was written
    // into the agent's file.
    EXPECT_EQ(manifest["gatewayServers"], parseJson(R"({"docs":)" + docs + "}"));
    EXPECT_EQ(manifest["servers"], servers);
    // Neither a library item nor an agent file changes here, so the refusal shows that the tool's
    // content is itself an input of a gateway plan.
    writeText(tool, "#!/bin/sh\necho replaced\n");
    auto before = snapshot(temp.path());
    EXPECT_EQ(failureOf([&] { library.apply(plan); }), filesChanged);
    EXPECT_EQ(snapshot(temp.path()), before);
    // Planning again takes up the replaced tool, so the refusal is not permanent.
    library.apply(connect(Agent::claude, gatewayDraft(Agent::claude)));
    EXPECT_TRUE(library.connected(Agent::claude));
}

TEST_F(Applier, ChangesSincePlanningAreRefusedBeforeAnythingIsWritten) {
    server("docs", docs);
    writeText(user() / ".claude.json", "{}\n");
    struct Case {
        const char* name;
        std::function<void()> change;
        std::string message;
    };
    // Each case alters one thing the plan was made from, including files that were absent at
    // planning time and items added to the library since.
    std::vector<Case> cases = {
        {"configuration edited", [&] { writeText(user() / ".claude.json", "{\"theme\":1}\n"); }, filesChanged},
        {"instructions appeared", [&] { writeText(user() / ".claude/CLAUDE.md", "x"); }, filesChanged},
        {"configuration became a link",
         [&] {
             // The link's target does not exist. It must still be recognised as a link, with its
             // own message, instead of being read as a missing file.
             fs::remove(user() / ".claude.json");
             fs::create_symlink(temp / "elsewhere", user() / ".claude.json");
         },
         "Arquivo inválido ou link em " + (user() / ".claude.json").string()},
        {"server edited",
         [&] {
             // Saving over an existing item needs the version that was loaded; a new item passes
             // none.
             library.save(Kind::mcps, "docs", "", R"({"type":"stdio","command":"other","args":[],"env":[]})",
                          loaded(library, Kind::mcps, "docs")->version);
         },
         filesChanged},
        {"server added", [&] { server("more", R"({"type":"http","url":"https://more.example"})"); }, filesChanged},
        {"helper removed", [&] { fs::remove(helper); }, filesChanged},
    };
    for (const Case& test : cases) {
        AgentPlan plan = connect(Agent::claude);
        test.change();
        // Taken after the case's own change, so the comparison covers only what the apply did,
        // backups included.
        auto before = snapshot(temp.path());
        EXPECT_EQ(failureOf([&] { library.apply(plan); }), test.message) << test.name;
        EXPECT_EQ(snapshot(temp.path()), before) << test.name;
        // Put things back for the next case.
        fs::remove(user() / ".claude.json");
        // Removing a path that does not exist is not an error, so the same cleanup serves the
        // cases that never created it.
        fs::remove(user() / ".claude/CLAUDE.md");
        fs::remove(library.root() / "mcps/more.json");
        // Removed so that the call below saves "docs" as a new item, whichever version the case
        // left.
        fs::remove(library.root() / "mcps/docs.json");
        writeText(user() / ".claude.json", "{}\n");
        server("docs", docs);
        writeText(helper, "#!/bin/sh\nexit 0\n");
        ::chmod(helper.c_str(), 0755);
    }
}

TEST_F(Applier, APathChangedBeforeItsTurnFailsAndUndoes) {
    AgentPlan plan = connect(Agent::claude);
    // The recorded inputs stay correct, so the apply gets past its first check. The file is
    // absent, so an expected digest cannot match, and the failure falls on the second change after
    // .claude.json has been written.
    plan.changes[1].before = std::string(64, '0');  // the instructions file no longer holds what was planned
    EXPECT_EQ(failureOf([&] { library.apply(plan); }), "Arquivo alterado. Revise a conexão novamente.");
    EXPECT_FALSE(fs::exists(user() / ".claude.json"));  // the first change was undone
    EXPECT_FALSE(fs::exists(home() / "claude.json"));
}

TEST_F(Applier, AFailureInTheMiddleRestoresTheBackups) {
    server("docs", docs);
    const std::string configuration = "{\n  \"theme\": \"dark\"\n}\n";
    writeText(user() / ".claude.json", configuration);
    AgentPlan plan = connect(Agent::claude);
    // The agent's folder is replaced by a link after planning: the instructions cannot be written.
    fs::create_directories(temp / "elsewhere");
    // The link leads to an empty folder, so CLAUDE.md still looks absent, as planned. Only the
    // folder check made when writing it finds the problem, and by then .claude.json has been
    // replaced.
    fs::create_symlink(temp / "elsewhere", user() / ".claude");

    EXPECT_EQ(failureOf([&] { library.apply(plan); }), "Pasta inválida ou link em " + (user() / ".claude").string());
    EXPECT_EQ(readText(user() / ".claude.json"), configuration);
    EXPECT_FALSE(fs::exists(home() / "claude.json"));
    // Nothing may be written through the link, not even for a moment that leaves a file behind.
    EXPECT_TRUE(fs::is_empty(temp / "elsewhere"));
    auto folders = backupFolders();
    // The backup stays after the undo, and its presence shows that the first change had really
    // begun.
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(readText(backupOf(folders[0], user() / ".claude.json")), configuration);
}

TEST_F(Applier, AFailedFirstBackupLeavesNewFilesRemoved) {
    // No configuration yet (a new file), an existing instructions file whose backup cannot be made.
    writeText(user() / ".claude/CLAUDE.md", "notes\n");
    AgentPlan plan = connect(Agent::claude);
    // A plain file here prevents any backup folder from being created. The first change makes a
    // new file and needs no backup, so the failure comes at the second, and undoing the first
    // means deleting the file.
    writeText(library.backupsPath(), "not a folder");
    EXPECT_ANY_THROW(library.apply(plan));
    EXPECT_FALSE(fs::exists(user() / ".claude.json"));
    EXPECT_EQ(readText(user() / ".claude/CLAUDE.md"), "notes\n");
    EXPECT_FALSE(fs::exists(home() / "claude.json"));
}

TEST_F(Applier, SkillFoldersAreCopiedInNameOrderAndRemovedOnDisconnect) {
    environment["CODEX_HOME"] = (temp / "codex").string();
    // Saved as "b" before "a", so the order in the plan cannot come from the order of saving.
    library.save(Kind::skills, "b", "", skill("b"), std::nullopt);
    library.save(Kind::skills, "a", "", skill("a"), std::nullopt);
    writeText(library.root() / "skills/a/run.sh", "#!/bin/sh\n");
    ::chmod((library.root() / "skills/a/run.sh").c_str(), 0755);
    // The agent already has an identical copy of "own": adopted, never copied or removed.
    library.save(Kind::skills, "own", "", skill("own"), std::nullopt);
    fs::create_directories(user() / ".agents/skills/own");
    writeText(user() / ".agents/skills/own/SKILL.md", readText(library.root() / "skills/own/SKILL.md"));

    AgentPlan plan = connect(Agent::codex);
    fs::path skills = user() / ".agents/skills";
    // Configuration, instructions, skills by name and the manifest last. The adopted "own" causes
    // no change, so its path is not listed.
    EXPECT_EQ(plan.paths(), (std::vector<std::string>{(temp / "codex/config.toml").string(),
                                                      (temp / "codex/AGENTS.md").string(), (skills / "a").string(),
                                                      (skills / "b").string(), (home() / "codex.json").string()}));
    EXPECT_EQ(plan.preserved, std::vector<std::string>{"Skill · own"});
    library.apply(plan);
    EXPECT_EQ(readText(skills / "a/SKILL.md"), readText(library.root() / "skills/a/SKILL.md"));
    EXPECT_EQ(mode(skills / "a/run.sh") & 0100, 0100u);  // the execute bit is part of the skill's version
    EXPECT_EQ(sha256sum(skills / "b/SKILL.md"), sha256sum(library.root() / "skills/b/SKILL.md"));
    json manifest = parseJson(readText(home() / "codex.json"));
    EXPECT_EQ(manifest["adopted"], json::array({"own"}));
    // "a", "b" and the adopted "own": the manifest records all three, and "adopted" marks the one
    // that a removal must leave alone.
    EXPECT_EQ(manifest["skills"].size(), 3u);
    EXPECT_FALSE(manifest.contains("preserved"));
    EXPECT_TRUE(connect(Agent::codex).changes.empty());

    library.apply(disconnect(Agent::codex));
    EXPECT_FALSE(fs::exists(skills / "a"));
    EXPECT_FALSE(fs::exists(skills / "b"));
    // Its content equals the library's copy, so only the adoption record keeps it from being
    // removed with the others.
    EXPECT_TRUE(fs::exists(skills / "own/SKILL.md"));
}

TEST_F(Applier, AFailureAtASkillFolderUndoesTheFilesAlreadyWritten) {
    environment["CODEX_HOME"] = (temp / "codex").string();
    library.save(Kind::skills, "a", "", skill("a"), std::nullopt);
    const std::string configuration = "model = \"o3\"\n";
    writeText(temp / "codex/config.toml", configuration);
    AgentPlan plan = connect(Agent::codex);
    // A file where the skills folder's parent should be: the skill's turn fails after two writes.
    writeText(user() / ".agents", "in the way");

    EXPECT_ANY_THROW(library.apply(plan));
    EXPECT_EQ(readText(temp / "codex/config.toml"), configuration);
    // Undoing a file the apply created means removing it, whereas config.toml above gets its
    // former bytes back.
    EXPECT_FALSE(fs::exists(temp / "codex/AGENTS.md"));
    EXPECT_FALSE(fs::exists(home() / "codex.json"));
    EXPECT_EQ(readText(user() / ".agents"), "in the way");
}

TEST_F(Applier, AFailureAtTheManifestRestoresEveryEarlierChange) {
    environment["CODEX_HOME"] = (temp / "codex").string();
    library.save(Kind::skills, "a", "", skill("a"), std::nullopt);
    library.apply(connect(Agent::codex));
    fs::path skills = user() / ".agents/skills";
    const std::string configuration = readText(temp / "codex/config.toml");
    const std::string manifest = readText(home() / "codex.json");
    const std::string installed = readText(skills / "a/SKILL.md");

    // The next plan updates a, installs b, adds a server to the configuration and rewrites the manifest.
    library.save(Kind::skills, "a", "", skill("a") + "More\n", loaded(library, Kind::skills, "a")->version);
    library.save(Kind::skills, "b", "", skill("b"), std::nullopt);
    server("docs", docs);
    AgentPlan plan = connect(Agent::codex);
    // The instructions file is missing from the list because its block is already up to date. This
    // must hold before going on, as the next step relies on the manifest being the last change.
    ASSERT_EQ(plan.paths(), (std::vector<std::string>{(temp / "codex/config.toml").string(), (skills / "a").string(),
                                                      (skills / "b").string(), (home() / "codex.json").string()}));
    // Failing the last change leaves the most to undo: a rewritten file, a replaced folder and a
    // new folder.
    plan.changes.back().before = std::string(64, '0');  // the last change's turn fails

    EXPECT_EQ(failureOf([&] { library.apply(plan); }), "Arquivo alterado. Revise a conexão novamente.");
    EXPECT_EQ(readText(temp / "codex/config.toml"), configuration);
    EXPECT_EQ(readText(skills / "a/SKILL.md"), installed);
    EXPECT_FALSE(fs::exists(skills / "b"));
    EXPECT_EQ(readText(home() / "codex.json"), manifest);
    auto folders = backupFolders();
    // The first connection replaced nothing, so this one folder belongs to the failed apply.
    ASSERT_EQ(folders.size(), 1u);
    // A replaced skill folder is backed up with its contents, under its absolute path like a
    // single file.
    EXPECT_EQ(readText(backupOf(folders[0], skills / "a/SKILL.md")), installed);
    EXPECT_EQ(readText(backupOf(folders[0], temp / "codex/config.toml")), configuration);
    EXPECT_EQ(connect(Agent::codex).paths(), plan.paths());  // as before the apply: the same plan again
}

TEST_F(Applier, APlanAppliedTwiceIsRefusedTheSecondTime) {
    environment["CODEX_HOME"] = (temp / "codex").string();
    library.save(Kind::skills, "a", "", skill("a"), std::nullopt);
    library.apply(connect(Agent::codex));
    fs::path copy = user() / ".agents/skills/a";

    // Only the deleted copy changes: the second apply is caught at the folder's own turn.
    fs::remove_all(copy);
    AgentPlan reinstall = connect(Agent::codex);
    // The manifest already describes this copy, so restoring the folder is the only change.
    ASSERT_EQ(reinstall.paths(), std::vector<std::string>{copy.string()});
    library.apply(reinstall);
    auto before = snapshot(temp.path());
    // The message is that of a single change: the copy is not covered by the check of inputs, so
    // its expected absence is what no longer holds.
    EXPECT_EQ(failureOf([&] { library.apply(reinstall); }), "Arquivo alterado. Revise a conexão novamente.");
    EXPECT_EQ(snapshot(temp.path()), before);

    AgentPlan removal = disconnect(Agent::codex);
    library.apply(removal);
    before = snapshot(temp.path());
    // Here the first removal altered files that are inputs of the plan, so the earlier check
    // refuses it.
    EXPECT_EQ(failureOf([&] { library.apply(removal); }), filesChanged);
    EXPECT_EQ(snapshot(temp.path()), before);
}

TEST_F(Applier, AConnectionEditedByHandIsNotPlannedOver) {
    server("docs", docs);
    library.apply(connect(Agent::claude));
    json configuration = parseJson(readText(user() / ".claude.json"));
    // Changes a managed entry, unlike an unmanaged key, so planning over it would discard the
    // user's edit.
    configuration["mcpServers"]["docs"]["command"] = "edited";
    writeText(user() / ".claude.json", prettyJson(configuration) + "\n");
    EXPECT_EQ(failureOf([&] { connect(Agent::claude); }), "MCP editado fora do app: docs");
    configuration["mcpServers"].erase("docs");
    writeText(user() / ".claude.json", prettyJson(configuration) + "\n");
    // A deleted entry counts as an edit too, and disconnecting is as strict as connecting.
    EXPECT_EQ(failureOf([&] { disconnect(Agent::claude); }), "MCP editado fora do app: docs");

    environment["CLAUDE_CONFIG_DIR"] = (temp / "moved").string();
    // The connection was recorded for the former folder. Planning for the new one would leave the
    // old entries behind, so it is refused.
    EXPECT_EQ(failureOf([&] { connect(Agent::claude); }), "O diretório do agente mudou. Revise a conexão anterior.");
}

TEST_F(Applier, CodexKeepsTheInstructionsFileItWasConnectedWith) {
    environment["CODEX_HOME"] = (temp / "codex").string();
    library.apply(connect(Agent::codex));
    // A new connection would choose this file, as shown further down, but the existing one stays
    // with the file that holds its block.
    writeText(temp / "codex/AGENTS.override.md", "Be brief.\n");
    AgentPlan plan = connect(Agent::codex);
    EXPECT_TRUE(plan.changes.empty());
    EXPECT_EQ(plan.inputs.count(temp / "codex/AGENTS.md"), 1u);
    library.apply(disconnect(Agent::codex));
    EXPECT_EQ(readText(temp / "codex/AGENTS.override.md"), "Be brief.\n");

    // Connected through the override file, it stays there even once the file holds only the block.
    library.apply(connect(Agent::codex));
    EXPECT_EQ(readText(temp / "codex/AGENTS.override.md"), "Be brief.\n" + golden("claude-direct.CLAUDE.md"));
    // Leaves nothing of the user's in the file, so the choice of file must come from the manifest
    // rather than from the content.
    writeText(temp / "codex/AGENTS.override.md", golden("claude-direct.CLAUDE.md"));
    AgentPlan removal = disconnect(Agent::codex);
    // The second path of a removal is the instructions file, after the configuration.
    EXPECT_EQ(removal.paths()[1], (temp / "codex/AGENTS.override.md").string());
    library.apply(removal);
    EXPECT_EQ(readText(temp / "codex/AGENTS.override.md"), "");
    EXPECT_EQ(readText(temp / "codex/AGENTS.md"), "");  // as the first disconnection left it
}

}  // namespace

namespace {

// Links at an agent's own folders are followed: the plan names the real locations, writing leaves
// the link in place, and a second plan and the disconnection arrive at the same paths.
TEST_F(Applier, ALinkedAgentFolderIsResolvedOnceAndWrittenThrough) {
    library.save(Kind::skills, "a", "", "---\nname: a\ndescription: Does things\n---\nBody\n", std::nullopt);
    const fs::path real = temp / "dotfiles";
    struct Case {
        const char* name;
        Agent agent;
        std::optional<const char*> variable;  // the agent folder variable, pointed at `link`
        fs::path link;
        fs::path target;                 // relative targets are read from the link's folder
        std::vector<fs::path> expected;  // the plan's paths but the manifest
    };
    // A link at ~/.claude does not move .claude.json, which lies beside that folder, while
    // CLAUDE_CONFIG_DIR moves all three paths. For Codex, the skills lie under ~/.agents, so a
    // link at ~/.codex leaves them where they are, and the reverse.
    const std::vector<Case> cases = {
        {"~/.claude",
         Agent::claude,
         std::nullopt,
         user() / ".claude",
         real / "claude",
         {user() / ".claude.json", real / "claude/CLAUDE.md", real / "claude/skills/a"}},
        {"CLAUDE_CONFIG_DIR, relative link",
         Agent::claude,
         "CLAUDE_CONFIG_DIR",
         temp / "config",
         "dotfiles/claude",
         {real / "claude/.claude.json", real / "claude/CLAUDE.md", real / "claude/skills/a"}},
        {"~/.codex",
         Agent::codex,
         std::nullopt,
         user() / ".codex",
         real / "codex",
         {real / "codex/config.toml", real / "codex/AGENTS.md", user() / ".agents/skills/a"}},
        {"CODEX_HOME",
         Agent::codex,
         "CODEX_HOME",
         temp / "codex",
         real / "codex",
         {real / "codex/config.toml", real / "codex/AGENTS.md", user() / ".agents/skills/a"}},
        {"~/.agents",
         Agent::codex,
         std::nullopt,
         user() / ".agents",
         real / "agents",
         {user() / ".codex/config.toml", user() / ".codex/AGENTS.md", real / "agents/skills/a"}},
        {"~/.agents/skills, through a chain of two links",
         Agent::codex,
         std::nullopt,
         user() / ".agents/skills",
         user() / ".agents/more",
         {user() / ".codex/config.toml", user() / ".codex/AGENTS.md", real / "skills/a"}},
    };
    for (const Case& test : cases) {
        fs::remove_all(real);
        // The links live under the user folder or are separate names in the temporary folder, so
        // clearing it leaves no link of one case in the path of another.
        fs::remove_all(user());
        fs::create_directories(user());
        fs::create_directories(real / "claude");
        fs::create_directories(real / "codex");
        fs::create_directories(real / "agents");
        fs::create_directories(real / "skills");
        fs::create_directories(test.link.parent_path());
        fs::create_symlink(test.target, test.link);
        // Supplies the second link of the chain: ~/.agents/skills leads to ~/.agents/more, which
        // leads to the real folder. The test follows links, so the "~/.agents" case gets this
        // extra link too, though its paths do not pass through it.
        if (fs::is_directory(user() / ".agents") && !fs::exists(user() / ".agents/more"))
            fs::create_symlink(real / "skills", user() / ".agents/more");
        // A variable set by an earlier case would otherwise still move the agent's folder.
        environment.clear();
        if (test.variable) environment[*test.variable] = test.link.string();

        AgentPlan plan = library.plan(test.agent, helper, false, std::nullopt, "");
        std::vector<std::string> expected;
        for (const fs::path& path : test.expected) expected.push_back(path.string());
        expected.push_back((home() / (test.agent == Agent::claude ? "claude.json" : "codex.json")).string());
        EXPECT_EQ(plan.paths(), expected) << test.name;
        library.apply(plan);
        // Replacing the link with a real folder would also make the files exist, so the link
        // itself has to be checked.
        EXPECT_TRUE(fs::is_symlink(test.link)) << test.name;
        for (const fs::path& path : test.expected) EXPECT_TRUE(fs::exists(path)) << test.name << ": " << path;
        EXPECT_TRUE(library.plan(test.agent, helper, false, std::nullopt, "").changes.empty()) << test.name;
        // Also deletes the manifest, so the next case does not start connected to the folders of
        // this one.
        library.apply(library.plan(test.agent, helper, true, std::nullopt, ""));
        // The last expected path is the skill folder in each case, which a removal deletes; the
        // configuration and instructions files may remain.
        EXPECT_FALSE(fs::exists(test.expected.back())) << test.name;
        EXPECT_TRUE(fs::is_symlink(test.link)) << test.name;
    }
}

TEST_F(Applier, LinksBelowTheAgentFoldersAndALinkedConfigurationStayRefused) {
    library.save(Kind::skills, "a", "", "---\nname: a\ndescription: Does things\n---\nBody\n", std::nullopt);
    fs::create_directories(temp / "elsewhere/skills");
    writeText(temp / "elsewhere/claude.json", "{}\n");

    fs::create_directories(user() / ".claude");
    // Only the agent's folder itself may be a link for Claude, so a linked "skills" inside it is
    // refused, although ~/.agents/skills may be linked for Codex.
    fs::create_symlink(temp / "elsewhere/skills", user() / ".claude/skills");
    auto before = snapshot(temp.path());
    // Planning and applying run together, and only the end of the message is compared, so the test
    // does not fix which step refuses.
    EXPECT_NE(failureOf([&] {
                  library.apply(connect(Agent::claude));
              }).find("link em " + (user() / ".claude/skills").string()),
              std::string::npos);
    EXPECT_EQ(snapshot(temp.path()), before);
    EXPECT_TRUE(fs::is_empty(temp / "elsewhere/skills"));

    // The first obstacle goes away, so the next refusal can come only from the linked
    // configuration.
    fs::remove(user() / ".claude/skills");
    fs::create_symlink(temp / "elsewhere/claude.json", user() / ".claude.json");
    EXPECT_EQ(failureOf([&] { connect(Agent::claude); }),
              "Arquivo inválido ou link em " + (user() / ".claude.json").string());

    // A link that leads back to itself is refused rather than followed forever.
    fs::create_symlink(user() / ".codex", user() / ".codex");
    EXPECT_EQ(failureOf([&] { connect(Agent::codex); }), "Pasta inválida ou link em " + (user() / ".codex").string());
}

}  // namespace
