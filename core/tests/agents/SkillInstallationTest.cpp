/*
 * Checks how SkillInstallation::plan compares three things for each skill: the folder on disk, the
 * version recorded in the manifest and the version wanted now. From these it installs, updates,
 * removes, adopts, leaves alone or refuses. Tests place folders, build a manifest, and compare the
 * planned changes with digests computed separately by the fixture. Planning must leave the disk
 * untouched; its result is later copied into a ConnectionManifest by record. The final test covers
 * wantedSkills, which derives from the catalog a map of the shape that plan takes.
 */
#include "core/agents/SkillInstallation.h"
#include "core/agents/ConnectionManifest.h"

#include "core/tests/LibraryTestSupport.h"
#include "core/tests/agents/TemporaryLibrary.h"

#include "core/store/Files.h"

#include <algorithm>

using namespace quillbay;
using namespace quillbay::testing;

namespace {

// The two texts differ in content, so their trees have different digests. Both say "alpha" inside
// even when placed under another folder name, since the tests tell versions apart by digest.
const std::string textOne = "---\nname: alpha\ndescription: First\n---\n\nOne.\n";
const std::string textTwo = "---\nname: alpha\ndescription: Second\n---\n\nTwo.\n";
const std::string nameRule = "Use até 64 letras minúsculas, números e hífens. Verifique nomes reservados.";

// Used for both recorded and wanted versions, where none means the skill has no entry. It comes
// first so that an empty {} in the case table means none.
enum class Version { none, one, two };
enum class Folder { absent, one, two, edited, link, file };
// The two failures correspond to different messages: a folder whose content blocks the plan, and a
// path that is not a real folder.
enum class Fails { no, changedByHand, notAFolder };

// Everything under `path` as text (names, kinds, link targets, contents), without following links.
std::string snapshot(const fs::path& path) {
    std::string out;
    // Uses symlink_status so that a link is described as a link, with its target, and not as
    // whatever it points to.
    auto add = [&](const fs::path& entry) {
        fs::file_status status = fs::symlink_status(entry);
        out += entry.string() + " " + std::to_string(static_cast<int>(status.type()));
        if (fs::is_symlink(status)) out += " -> " + fs::read_symlink(entry).string();
        else if (fs::is_regular_file(status)) out += " = " + readText(entry);
        out += "\n";
    };
    // Checking the link's own status means a dangling link still counts as present.
    if (!fs::exists(fs::symlink_status(path))) return "absent";
    add(path);
    // A root that is itself a link is recorded but not walked. The recursive iterator does not
    // enter linked directories by default either.
    if (fs::is_directory(fs::symlink_status(path)))
        for (const auto& entry : fs::recursive_directory_iterator(path)) add(entry.path());
    return out;
}

}  // namespace

class SkillInstallationTest : public TemporaryLibrary {
protected:
    void SetUp() override {
        // The base setup runs first because byHand writes its scratch files under the temporary
        // folder.
        TemporaryLibrary::SetUp();
        one = byHand({{"SKILL.md", textOne}});
        two = byHand({{"SKILL.md", textTwo}});
    }

    // The tree digest of files (tree path, content) given in UTF-16 order, from records built by hand
    // and hashed by sha256sum: ["<path>",false,"<sha256 of content>"] per file, concatenated.
    std::string byHand(const std::vector<std::pair<std::string, std::string>>& files) {
        // Paths are inserted without JSON escaping, so they must be plain names. Records are
        // joined with no separator in the order given, so the caller is responsible for the
        // sorting.
        std::string records;
        for (const auto& [path, content] : files)
            records += "[\"" + path + "\",false,\"" + sha256sumOf(content, folder / "scratch") + "\"]";
        return sha256sumOf(records, folder / "records");
    }

    // Maps none to an empty optional, the form Change uses for "no folder" before or after.
    // Callers that dereference the result must rule out none first.
    std::optional<std::string> digestOf(Version version) const {
        if (version == Version::none) return std::nullopt;
        return version == Version::one ? one : two;
    }

    // The installation target that plan receives; source gives the library folder that a change
    // refers to.
    fs::path skills() const { return folder / "user" / ".claude" / "skills"; }
    fs::path source(const std::string& name) const { return folder / "home" / "library" / "skills" / name; }

    // Adds files without clearing what is already at the target, so callers that reuse a path must
    // remove it first.
    void place(Folder state, const fs::path& target) {
        switch (state) {
        case Folder::absent: break;
        case Folder::one: write(target / "SKILL.md", textOne); break;
        case Folder::two: write(target / "SKILL.md", textTwo); break;
        // SKILL.md still matches version one; the extra file alone makes the tree differ from it.
        case Folder::edited:
            write(target / "SKILL.md", textOne);
            write(target / "notes.txt", "mine");
            break;
        case Folder::link:  // to a copy identical to the library's skill
            write(folder / "elsewhere" / "SKILL.md", textTwo);
            // Creating a link does not create its parent directories, so they are made beforehand.
            fs::create_directories(target.parent_path());
            fs::create_directory_symlink(folder / "elsewhere", target);
            break;
        case Folder::file: write(target, textTwo); break;
        }
    }

    // The source is filled in for removals too, where after is empty; the fourth field stays empty
    // in all expected changes.
    Change change(const std::string& name, std::optional<std::string> before, std::optional<std::string> after) const {
        return Change{skills() / name, std::move(before), std::move(after), std::nullopt, source(name)};
    }

    std::string one, two;
};

TEST_F(SkillInstallationTest, DecidesEachSkillFromItsFolderRecordAndLibraryVersion) {
    struct Case {
        std::string what;
        Folder folder;
        Version recorded;
        bool adoptedBefore;
        Version wanted;
        Fails fails;
        Version before, after;  // the one change expected; none and none: no change
        // These are separate because an adopted folder that is no longer wanted leaves the adopted
        // list yet is still reported as preserved.
        bool stillAdopted, preserved;
    };
    using V = Version;
    using F = Folder;
    // For example, with folder one, recorded one and wanted two, the copy is untouched and the
    // plan is one to two. If the folder already holds two, nothing changes despite the old record.
    // An edited folder matches neither digest and is refused. Adoption alters the first example:
    // the same three versions now fail, because an adopted folder is not updated.
    const std::vector<Case> cases = {
        {"new library skill", F::absent, V::none, false, V::two, Fails::no, V::none, V::two, false, false},
        {"installed copy unchanged", F::two, V::two, false, V::two, Fails::no, V::none, V::none, false, false},
        {"library updated, copy untouched", F::one, V::one, false, V::two, Fails::no, V::one, V::two, false, false},
        {"copy already holds the new version", F::two, V::one, false, V::two, Fails::no, V::none, V::none, false,
         false},
        {"copy edited by hand", F::edited, V::one, false, V::two, Fails::changedByHand, {}, {}, false, false},
        {"copy edited by hand, skill disabled",
         F::edited,
         V::one,
         false,
         V::none,
         Fails::changedByHand,
         {},
         {},
         false,
         false},
        {"removed or disabled, copy untouched", F::one, V::one, false, V::none, Fails::no, V::one, V::none, false,
         false},
        {"copy deleted, still wanted", F::absent, V::one, false, V::two, Fails::no, V::none, V::two, false, false},
        {"copy deleted, no longer wanted", F::absent, V::one, false, V::none, Fails::no, V::none, V::none, false,
         false},
        {"identical folder found: adopted", F::two, V::none, false, V::two, Fails::no, V::none, V::none, true, true},
        {"adopted folder still identical", F::two, V::two, true, V::two, Fails::no, V::none, V::none, true, true},
        {"library changed behind adopted folder",
         F::one,
         V::one,
         true,
         V::two,
         Fails::changedByHand,
         {},
         {},
         false,
         false},
        {"adopted folder missing, still wanted",
         F::absent,
         V::two,
         true,
         V::two,
         Fails::changedByHand,
         {},
         {},
         false,
         false},
        {"adopted, no longer wanted: left alone", F::two, V::two, true, V::none, Fails::no, V::none, V::none, false,
         true},
        {"adopted and edited, no longer wanted: left alone", F::edited, V::two, true, V::none, Fails::no, V::none,
         V::none, false, true},
        {"foreign folder differs", F::one, V::none, false, V::two, Fails::changedByHand, {}, {}, false, false},
        {"link to an identical folder", F::link, V::none, false, V::two, Fails::notAFolder, {}, {}, false, false},
        {"file in place of an installed folder",
         F::file,
         V::one,
         false,
         V::two,
         Fails::notAFolder,
         {},
         {},
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share the same paths, so leftovers would leak into the next one. The link's
        // target lives outside "user" and has to be removed separately.
        fs::remove_all(folder / "user");
        fs::remove_all(folder / "elsewhere");
        const fs::path target = skills() / "alpha";
        place(c.folder, target);
        const std::string before = snapshot(skills());

        json manifest = {{"instructions", "/x"}, {"skills", json::object()}, {"adopted", json::array()}};
        // A none version leaves the key out entirely, as opposed to storing an empty value.
        if (c.recorded != V::none) manifest["skills"]["alpha"] = *digestOf(c.recorded);
        if (c.adoptedBefore) manifest["adopted"].push_back("alpha");
        std::map<std::string, std::string> wanted;
        if (c.wanted != V::none) wanted["alpha"] = *digestOf(c.wanted);

        // Filled only if plan returns, so it may be dereferenced only after the switch below has
        // dealt with the failing cases.
        std::optional<SkillInstallation> result;
        std::string failure =
            failureOf([&] { result = SkillInstallation::plan(*library, skills(), wanted, manifest); });
        EXPECT_EQ(snapshot(skills()), before);  // planning writes nothing
        switch (c.fails) {
        // Here continue moves on to the next case, skipping the result checks, while break in the
        // last branch merely leaves the switch.
        case Fails::changedByHand: EXPECT_EQ(failure, "Skill local diferente em " + target.string()); continue;
        case Fails::notAFolder: EXPECT_EQ(failure, "Pasta inválida em " + target.string()); continue;
        case Fails::no: ASSERT_EQ(failure, ""); break;
        }

        std::vector<Change> changes;
        // With none on both sides no change is expected at all, rather than a change with two
        // empty versions.
        if (c.before != V::none || c.after != V::none)
            changes.push_back(change("alpha", digestOf(c.before), digestOf(c.after)));
        EXPECT_EQ(result->changes, changes);
        // The new record equals the wanted map even when no change is planned, so a copy already
        // holding version two stops being recorded as one.
        EXPECT_EQ(result->skills, wanted);
        EXPECT_EQ(result->adopted, c.stillAdopted ? std::vector<std::string>{"alpha"} : std::vector<std::string>{});
        EXPECT_EQ(result->preserved,
                  c.preserved ? std::vector<std::string>{"Skill · alpha"} : std::vector<std::string>{});
    }
}

TEST_F(SkillInstallationTest, PlansInNameOrderAndDisconnectsKeepingAdoptedFolders) {
    // "beta" is listed first on purpose: the map orders by name, and the changes must come out as
    // alpha, then beta.
    std::map<std::string, std::string> wanted = {{"beta", two}, {"alpha", two}};
    SkillInstallation fresh = SkillInstallation::plan(*library, skills(), wanted, json::object());
    EXPECT_EQ(fresh.changes,
              (std::vector<Change>{change("alpha", std::nullopt, two), change("beta", std::nullopt, two)}));

    // Disconnecting: b and d were installed (d's copy since deleted), a and c adopted.
    place(Folder::two, skills() / "alpha");
    place(Folder::one, skills() / "beta");
    place(Folder::two, skills() / "gamma");
    // Only beta leads to a change: its folder matches its record and it is not adopted. Delta is
    // recorded but has no folder, so there is nothing to remove.
    json manifest = {{"skills", {{"alpha", two}, {"beta", one}, {"delta", one}, {"gamma", two}}},
                     {"adopted", {"gamma", "alpha"}}};
    // An empty wanted map is how disconnecting is expressed.
    SkillInstallation removal = SkillInstallation::plan(*library, skills(), {}, manifest);
    EXPECT_EQ(removal.changes, (std::vector<Change>{change("beta", one, std::nullopt)}));
    // The manifest lists gamma before alpha, so the preserved names are expected in name order and
    // not in recorded order.
    EXPECT_EQ(removal.preserved, (std::vector<std::string>{"Skill · alpha", "Skill · gamma"}));
    EXPECT_TRUE(removal.adopted.empty());
    EXPECT_TRUE(removal.skills.empty());

    ConnectionManifest written;
    // Both keys are written even when empty. Recording fresh into the same manifest afterwards
    // replaces these values.
    removal.record(written);
    EXPECT_EQ(compactJson(written.encoded()), R"({"adopted":[],"skills":{}})");
    fresh.record(written);
    EXPECT_EQ(compactJson(written.encoded()),
              R"({"adopted":[],"skills":{"alpha":")" + two + R"(","beta":")" + two + R"("}})");
}

TEST_F(SkillInstallationTest, TreeDigestCoversEveryFileOfTheFolder) {
    // A copy with a second file is compared as a whole tree: it is not the recorded version.
    write(skills() / "alpha" / "SKILL.md", textOne);
    write(skills() / "alpha" / "extra" / "notes.md", "n");
    // "SKILL.md" precedes "extra/notes.md" because uppercase S sorts before lowercase e; swapping
    // them would give another digest.
    const std::string whole = byHand({{"SKILL.md", textOne}, {"extra/notes.md", "n"}});
    json manifest = {{"skills", {{"alpha", whole}}}, {"adopted", json::array()}};
    SkillInstallation update = SkillInstallation::plan(*library, skills(), {{"alpha", two}}, manifest);
    // The update is allowed because the folder's digest equals the recorded whole. If only
    // SKILL.md were hashed, the folder would yield digest one, and the copy would look edited.
    EXPECT_EQ(update.changes, (std::vector<Change>{change("alpha", whole, two)}));
}

TEST_F(SkillInstallationTest, ManifestKeysOfAnotherShapeCountAsEmpty) {
    struct Case {
        std::string what;
        json manifest;
        Folder folder;
        std::vector<Change> changes;
        std::vector<std::string> adopted;
    };
    // Each case wants version two of alpha. A single wrong element discards the whole key: in
    // "adopted with a number" the valid "alpha" beside the 2 is ignored too. Had it counted, the
    // folder holding one would be an adopted copy behind the library, and plan would fail instead
    // of returning the change.
    const std::vector<Case> cases = {
        // Nothing recorded: an identical folder is adopted rather than managed.
        {"no keys", json::object(), Folder::two, {}, {"alpha"}},
        {"manifest not an object", json::array({1}), Folder::two, {}, {"alpha"}},
        {"skills a list", {{"skills", {"alpha"}}}, Folder::two, {}, {"alpha"}},
        {"skills with a number", {{"skills", {{"alpha", 1}}}}, Folder::two, {}, {"alpha"}},
        // Nothing adopted: the recorded copy is updated as this system's own.
        {"adopted a text",
         {{"skills", {{"alpha", one}}}, {"adopted", "alpha"}},
         Folder::one,
         {change("alpha", one, two)},
         {}},
        {"adopted with a number",
         {{"skills", {{"alpha", one}}}, {"adopted", {"alpha", 2}}},
         Folder::one,
         {change("alpha", one, two)},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder / "user");
        place(c.folder, skills() / "alpha");
        SkillInstallation result = SkillInstallation::plan(*library, skills(), {{"alpha", two}}, c.manifest);
        EXPECT_EQ(result.changes, c.changes);
        EXPECT_EQ(result.adopted, c.adopted);
    }
}

TEST_F(SkillInstallationTest, MalformedRecordedNameFailsBeforeAnyPathIsRead) {
    // This folder is what "../outside" would reach from the skills folder, and its content matches
    // the recorded digest. Without the name check it would pass for an untouched installed copy
    // due for removal.
    write(folder / "user" / ".claude" / "outside" / "SKILL.md", textOne);
    for (std::string name : {"../outside", "Alpha", "a_b", ""}) {
        SCOPED_TRACE(name);
        json manifest = {{"skills", {{name, one}}}, {"adopted", json::array()}};
        // The wanted map is empty, so the failure can only come from the recorded name.
        EXPECT_EQ(failureOf([&] { SkillInstallation::plan(*library, skills(), {}, manifest); }), nameRule);
    }
}

TEST(WantedSkills, EverySkillOfTheCatalogTheAgentDoesNotDisable) {
    auto item = [](Kind kind, const std::string& name, const std::string& version) {
        Item result{};
        result.kind = kind;
        result.name = name;
        result.version = version;
        return result;
    };
    std::vector<Item> catalog = {item(Kind::skills, "zeta", "v-zeta"), item(Kind::mcps, "server", "v-server"),
                                 item(Kind::skills, "beta", "v-beta"), item(Kind::skills, "alpha", "v-alpha")};
    AgentAccess access;
    // "server" is not a skill in the catalog, so its place in this list has no effect on the
    // result; its kind already excludes it.
    access.disabledSkills = {"beta", "server"};
    EXPECT_EQ(wantedSkills(catalog, access),
              (std::map<std::string, std::string>{{"alpha", "v-alpha"}, {"zeta", "v-zeta"}}));
    // With nothing disabled, the three skills remain out of four items, which shows the kind
    // filter working by itself.
    EXPECT_EQ(wantedSkills(catalog, AgentAccess()).size(), 3u);
    EXPECT_TRUE(wantedSkills({}, access).empty());
}
