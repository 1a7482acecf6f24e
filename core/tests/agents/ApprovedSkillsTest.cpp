/*
 * Checks which skills Library::approvedSkills returns for an agent, and in what order. The tests
 * write skill folders, an agent's manifest and sometimes access.json under a temporary home, then
 * call the library and compare names. A skill is returned when the manifest records the digest of
 * its present files and the agent's policy does not disable it. Faulty skills are skipped one by
 * one, whereas an unreadable manifest, faulty policies or a busy lock fail the whole call.
 */
#include "core/tests/LiveLock.h"
#include "core/tests/agents/TemporaryLibrary.h"

#include "core/agents/AgentAccess.h"
#include "core/support/Failure.h"

#include <fcntl.h>
#include <sys/stat.h>

using namespace quillbay;

namespace {

// Tree digests of the skills below, computed with sha256sum: the digest of
// ["SKILL.md",false,"<sha256 of the file>"] in compact JSON.
const std::string alphaVersion = "b578dbc711468e0ce4e871e89ac77827e8418d49ad55958cfaea3e3c951eec43";
const std::string betaVersion = "51197b90387e9fc98522fc8cc914e90ba630e507f26fadfd26069089b84dad21";
const std::string gammaVersion = "a2a5415cf27e1520ab0f16f1a69176585aa201d2b45dfda827f3aae3f888e48e";

// The digests above are computed from these exact bytes. Changing one character here means
// computing all three again, or the skills count as edited and drop out of the results.
std::string skillText(const std::string& name) {
    return "---\nname: " + name + "\ndescription: Does " + name + " things\n---\n\nBody.\n";
}

// Keeps the order of the items, so one comparison checks both membership and sorting.
std::vector<std::string> names(const std::vector<Item>& items) {
    std::vector<std::string> result;
    for (const auto& item : items) result.push_back(item.name);
    return result;
}

}  // namespace

class ApprovedSkills : public TemporaryLibrary {
protected:
    fs::path home() const { return folder / "home"; }

    // Writes a skill whose SKILL.md carries the given modification time.
    void skill(const std::string& name, time_t modified) {
        fs::path file = home() / "library" / "skills" / name / "SKILL.md";
        write(file, skillText(name));
        ::chmod(file.c_str(), 0600);
        // The two entries are access time and modification time. They are set last, since writing
        // the file would move its modification time to the present.
        timespec times[2] = {{modified, 0}, {modified, 0}};
        // A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    }

    // The skills text is inserted as raw JSON, so callers pass a complete value such as
    // {"alpha":"<digest>"}.
    void manifest(Agent agent, const std::string& skills) {
        write(library->manifestPath(agent),
              R"({"instructions":"/x","managed":["quillbay"],"skills":)" + skills + R"(,"guide":"","adopted":[]})");
    }
};

// A skill in the library without a manifest for the agent gives an empty list, not a failure.
TEST_F(ApprovedSkills, NoManifestNoSkills) {
    skill("alpha", 1000);
    EXPECT_TRUE(library->approvedSkills(Agent::claude).empty());
}

TEST_F(ApprovedSkills, OnlyUnchangedRecordedSkillsNewestFirst) {
    skill("alpha", 1000);
    skill("beta", 2000);
    skill("gamma", 3000);
    skill("delta", 4000);  // in the library, never recorded
    // Recorded in the reverse of the expected order: times 1000, 2000 and 3000 must give gamma,
    // beta, alpha. If delta were let in, its 4000 would put it first.
    manifest(Agent::claude, R"({"alpha":")" + alphaVersion + R"(","beta":")" + betaVersion + R"(","gamma":")" +
                                gammaVersion + R"("})");
    EXPECT_EQ(names(library->approvedSkills(Agent::claude)), (std::vector<std::string>{"gamma", "beta", "alpha"}));
    // Approval belongs to one agent: Codex has no manifest here, so Claude's gives it nothing.
    EXPECT_TRUE(library->approvedSkills(Agent::codex).empty());

    // Editing any file of a skill withdraws it until the connection is applied again.
    write(home() / "library" / "skills" / "gamma" / "notes.txt", "more");
    // Rewritten with the same text, beta keeps its digest and stays approved. Gamma gains a file
    // and alpha a new body, so neither matches its record any more.
    skill("beta", 2000);
    write(home() / "library" / "skills" / "alpha" / "SKILL.md",
          "---\nname: alpha\ndescription: Does alpha things\n---\n\nEdited.\n");
    EXPECT_EQ(names(library->approvedSkills(Agent::claude)), (std::vector<std::string>{"beta"}));
}

TEST_F(ApprovedSkills, EqualDatesInNameOrder) {
    skill("gamma", 5000);
    skill("alpha", 5000);
    skill("beta", 5000);
    // All three times are 5000, so the name decides, not the order in the manifest.
    manifest(Agent::codex, R"({"gamma":")" + gammaVersion + R"(","beta":")" + betaVersion + R"(","alpha":")" +
                               alphaVersion + R"("})");
    EXPECT_EQ(names(library->approvedSkills(Agent::codex)), (std::vector<std::string>{"alpha", "beta", "gamma"}));
}

TEST_F(ApprovedSkills, DisabledSkillsAreLeftOut) {
    skill("alpha", 1000);
    skill("beta", 2000);
    manifest(Agent::claude, R"({"alpha":")" + alphaVersion + R"(","beta":")" + betaVersion + R"("})");
    AgentAccess claude;
    claude.disabledSkills = {"beta"};
    AgentAccess codex;
    codex.disabledSkills = {"alpha"};  // another agent's choice changes nothing here
    // One access.json holds the policies of both agents. Claude loses beta by its own choice and
    // keeps alpha, which only Codex disables.
    write(home() / "access.json", Library::profilesData({{"claude", claude}, {"codex", codex}}));
    EXPECT_EQ(names(library->approvedSkills(Agent::claude)), (std::vector<std::string>{"alpha"}));
}

TEST_F(ApprovedSkills, MissingOrUnreadableSkillsAreSkipped) {
    skill("alpha", 1000);
    write(home() / "library" / "skills" / "broken" / "SKILL.md", "no header");
    write(home() / "library" / "skills" / "refused" / "SKILL.md", skillText("refused"));
    write(home() / "library" / "skills" / "refused" / ".env", "SECRET=1");
    // One recorded entry has no folder, one has a SKILL.md without a header, one has a .env file
    // beside a well-formed SKILL.md, and two have keys unfit as skill names. None of them may stop
    // alpha from being returned.
    manifest(Agent::claude, R"({"alpha":")" + alphaVersion + R"(","gone":")" + betaVersion +
                                R"(","broken":"x","refused":"x","Bad Name":"x","../alpha":")" + alphaVersion + R"("})");
    EXPECT_EQ(names(library->approvedSkills(Agent::claude)), (std::vector<std::string>{"alpha"}));
}

TEST_F(ApprovedSkills, ManifestShapesWithoutSkills) {
    skill("alpha", 1000);
    // These parse as JSON but hold no usable skills object. In the last one, the number recorded
    // for beta discards the whole list, alpha included, although alpha's digest is right; a wrong
    // digest given as text costs just that one skill.
    const std::string shapes[] = {
        "[]",
        R"({"instructions":"/x"})",
        R"({"skills":[]})",
        R"({"skills":"alpha"})",
        R"({"skills":{"alpha":")" + alphaVersion + R"(","beta":1}})",
    };
    for (const auto& shape : shapes) {
        write(library->manifestPath(Agent::claude), shape);
        EXPECT_TRUE(library->approvedSkills(Agent::claude).empty()) << shape;
    }
}

TEST_F(ApprovedSkills, ManifestThatIsNotJsonFails) {
    write(library->manifestPath(Agent::claude), R"({"skills":)");
    EXPECT_THROW(library->approvedSkills(Agent::claude), JsonSyntaxError);
    write(library->manifestPath(Agent::claude), "\"skills\"");  // a bare value is not a manifest
    EXPECT_THROW(library->approvedSkills(Agent::claude), JsonSyntaxError);
    // Neither failed call may leave a lock file behind in the home folder.
    EXPECT_FALSE(fs::exists(home() / ".lock"));
}

TEST_F(ApprovedSkills, ManifestFolderIsRefused) {
    fs::create_directories(library->manifestPath(Agent::claude));
    try {
        library->approvedSkills(Agent::claude);
        // Reached when nothing was thrown. An exception of another type passes the catch and fails
        // the test too.
        ADD_FAILURE() << "a folder is not a manifest";
    } catch (const Failure& failure) {
        EXPECT_EQ(std::string(failure.what()),
                  "Arquivo inválido ou link em " + library->manifestPath(Agent::claude).string());
    }
}

TEST_F(ApprovedSkills, FaultyPoliciesOrABusyLockFail) {
    // The faulty policy is Claude's and the call is for Codex: the file is refused as a whole.
    write(home() / "access.json", R"({"claude":{}})");
    try {
        library->approvedSkills(Agent::codex);
        ADD_FAILURE() << "a faulty access.json blocks approved skills";
    } catch (const Failure& failure) {
        EXPECT_EQ(std::string(failure.what()), "Preferências inválidas. Confira o arquivo access.json.");
    }
    // Removed so that the next failure can come from the lock and not from the policies.
    fs::remove(home() / "access.json");
    // Holds the home's lock until the end of the test.
    quillbay::testing::LiveLock held(home());
    try {
        library->approvedSkills(Agent::claude);
        ADD_FAILURE() << "the lock is busy";
    } catch (const Failure& failure) {
        EXPECT_EQ(std::string(failure.what()), "Biblioteca ocupada. Aguarde a outra operação e tente de novo.");
    }
}
