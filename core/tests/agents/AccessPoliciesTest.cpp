/*
 * Exercises reading and saving of the agents' access policies against real files in a temporary
 * library. Reading yields a draft with editable settings beside the original they started from,
 * and saving merges one agent's settings into access.json under the home folder. The tests follow
 * that path from a missing file through suggested defaults and stored entries to faulty content, a
 * wrong file type and a held lock. Refusals are compared by their full user-facing message.
 */
#include "core/tests/LibraryTestSupport.h"
#include "core/tests/LiveLock.h"
#include "core/tests/agents/TemporaryLibrary.h"

#include "core/agents/AccessDraft.h"
#include "core/support/Failure.h"

#include <fcntl.h>
#include <sys/stat.h>

using namespace quillbay;

using quillbay::testing::failureOf;
using quillbay::testing::saveAccess;

namespace {

const std::string invalid = "Preferências inválidas. Confira o arquivo access.json.";

}  // namespace

class LibraryAccess : public TemporaryLibrary {
protected:
    fs::path home() const { return folder / "home"; }
};

TEST_F(LibraryAccess, WithoutAFileBothAreDefaults) {
    for (Agent agent : allAgents) {
        AccessDraft draft = library->access(agent, false);
        EXPECT_EQ(draft.agent(), agent);
        EXPECT_EQ(draft.settings, AgentAccess());
        EXPECT_EQ(draft.original(), AgentAccess());
    }
    EXPECT_FALSE(fs::exists(home() / "access.json"));  // reading never writes it
    // Reading before the home exists must not leave a lock file behind either.
    EXPECT_FALSE(fs::exists(home() / ".lock"));
}

TEST_F(LibraryAccess, GatewayIsSuggestedOnlyToUnconnectedAgentsWithoutAnEntry) {
    AccessDraft fresh = library->access(Agent::claude, true);
    // The suggestion goes only into the settings, so the draft already differs from its original
    // and counts as an unsaved change.
    EXPECT_TRUE(fresh.settings.gateway);
    EXPECT_FALSE(fresh.original().gateway);
    EXPECT_NE(fresh.settings, fresh.original());

    // The presence of the manifest is what makes the agent connected; an empty object is enough.
    write(library->manifestPath(Agent::claude), "{}");
    EXPECT_FALSE(library->access(Agent::claude, true).settings.gateway);

    // A stored entry wins over the suggestion, even for an unconnected agent.
    write(home() / "access.json", Library::profilesData({{"codex", AgentAccess()}}));
    AccessDraft stored = library->access(Agent::codex, true);
    EXPECT_EQ(stored.settings, AgentAccess());
    EXPECT_EQ(stored.original(), AgentAccess());
}

TEST_F(LibraryAccess, SavedPoliciesReadBackAndEditsLeaveTheOriginal) {
    AgentAccess claude;
    claude.gateway = true;
    claude.denied["quillbay"] = {"save_memory"};
    claude.cacheSeconds = 300;
    AgentAccess codex;
    codex.disabledSkills = {"beta", "alpha"};
    library->locked([](const auto&) {});  // makes the home
    saveAccess(*library, Agent::claude, claude);
    saveAccess(*library, Agent::codex, codex);

    auto text = readFile(home() / "access.json");
    ASSERT_TRUE(text);
    // The second save must carry the first agent's entry over, so the file equals the writer's
    // output for both together.
    EXPECT_EQ(*text, Library::profilesData({{"claude", claude}, {"codex", codex}}));
    EXPECT_NE(text->back(), '\n');
    struct stat info {};
    ASSERT_EQ(::stat((home() / "access.json").c_str(), &info), 0);
    // The mask drops the file type bits, leaving owner read and write only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    AccessDraft draft = library->access(Agent::claude, true);
    EXPECT_EQ(draft.settings, claude);
    EXPECT_EQ(draft.original(), claude);
    draft.settings.disabledServers.push_back("github");
    EXPECT_EQ(draft.original(), claude);
    EXPECT_EQ(library->access(Agent::codex, false).settings, codex);
}

TEST_F(LibraryAccess, FaultyPoliciesAreRefusedAndLeftAlone) {
    // The claude entry lacks its five keys, yet asking for codex fails too: one faulty entry
    // spoils the whole file.
    write(home() / "access.json", R"({"claude":{}})");
    EXPECT_EQ(failureOf([&] { library->access(Agent::codex, true); }), invalid);
    EXPECT_EQ(failureOf([&] { saveAccess(*library, Agent::codex, AgentAccess()); }), invalid);
    EXPECT_EQ(readFile(home() / "access.json"), R"({"claude":{}})");

    AgentAccess bad;
    bad.disabledServers = {"quillbay"};
    // With the faulty file gone, the refusal can only come from the new settings, where quillbay
    // is not allowed as a disabled server.
    fs::remove(home() / "access.json");
    EXPECT_EQ(failureOf([&] { saveAccess(*library, Agent::codex, bad); }),
              "Use até 64 letras minúsculas, números e hífens. Verifique nomes reservados.");
    EXPECT_FALSE(fs::exists(home() / "access.json"));
}

TEST_F(LibraryAccess, AFolderOrLinkInPlaceOfTheFileIsRefused) {
    fs::create_directories(home() / "access.json");
    EXPECT_EQ(failureOf([&] { library->access(Agent::claude, false); }),
              "Arquivo inválido ou link em " + (home() / "access.json").string());
    fs::remove(home() / "access.json");
    // The link's target holds valid content, so the refusal is due to the link itself.
    write(folder / "elsewhere.json", "{}");
    fs::create_symlink(folder / "elsewhere.json", home() / "access.json");
    EXPECT_EQ(failureOf([&] { library->access(Agent::claude, false); }),
              "Arquivo inválido ou link em " + (home() / "access.json").string());
}

TEST_F(LibraryAccess, ABusyLockFailsAtOnce) {
    // Held until the end of the test; even a plain read needs the lock.
    quillbay::testing::LiveLock held(home());
    const std::string busy = "Biblioteca ocupada. Aguarde a outra operação e tente de novo.";
    EXPECT_EQ(failureOf([&] { library->access(Agent::claude, false); }), busy);
}
