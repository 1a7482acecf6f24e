/*
 * Installs skill folders and server definitions into a library, first on the real disk and then on
 * an in-memory one whose calls can be made to fail. Choices go to Library::install or importSkill,
 * and one test drives Installation itself: stage each choice, then place them, all under the
 * library lock. The failure tests share a pattern: record the library, provoke an error, then
 * check that the library is unchanged and that its home holds no leftovers.
 */
#include "core/library/Library.h"
#include "core/store/Installation.h"
#include "core/store/SkillFolder.h"
#include "core/support/Failure.h"

#include "core/tests/LibraryTestSupport.h"
#include "core/tests/MemoryDisk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <system_error>

using namespace quillbay;
using namespace quillbay::testing;

namespace {

const std::string busy = "Biblioteca ocupada. Aguarde a outra operação e tente de novo.";
const std::string notSkillFolder = "Selecione uma pasta com SKILL.md em UTF-8.";
// Only the beginning of the sentence; the tests append the identifier that clashed, as in clash +
// "alpha".
const std::string clash = "Identificador duplicado ou já adicionado: ";
// Expected in two situations: the header name differs from the one chosen, or the chosen folder
// contains the library home.
const std::string changed = "A skill mudou durante a importação.";

// The name goes in unchecked, so a test can also build a document with an invalid one, such as
// "Bad_Name".
std::string skillText(const std::string& name, const std::string& description = "Faz algo.") {
    return "---\nname: " + name + "\ndescription: " + description + "\n---\n\n# " + name + "\n";
}

// Everything under a folder with each regular file's bytes, for before/after comparisons.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    // A missing folder yields the same empty map as an empty one, so comparing snapshots alone
    // does not tell the two apart.
    if (!fs::exists(folder)) return entries;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        // Keys are relative to the folder, which lets an installed skill be compared with its
        // source elsewhere on the disk.
        std::string relative = fs::relative(it->path(), folder).string();
        // is_regular_file follows links, hence the second check. Folders, links and other entries
        // are recorded by name only, as in "<scripts>", so a link's target and permission bits go
        // uncompared; modes need checks of their own.
        entries[relative] = it->is_regular_file() && !it->is_symlink() ? readText(it->path()) : "<" + relative + ">";
    }
    return entries;
}

class LibraryImportTest : public ::testing::Test {
protected:
    void SetUp() override { library.initialize(); }

    // A skill folder outside the library, with a SKILL.md and a script.
    fs::path skillFolder(const std::string& folderName, const std::string& name) const {
        // The folder's name and the header's name are separate so that tests can make them differ,
        // or give two folders the same header name.
        fs::path folder = temp / "outside" / folderName;
        writeText(folder / "SKILL.md", skillText(name));
        writeText(folder / "scripts" / "run.sh", "#!/bin/sh\necho " + name + "\n");
        fs::permissions(folder / "scripts" / "run.sh", fs::perms::owner_exec, fs::perm_options::add);
        return folder;
    }

    static ServerDefinition server(const std::string& name) {
        // The raw strings close around the name: "alpha" gives {"mcpServers": {"alpha":
        // {"command": "npx"}}}. at(0) throws if discovery finds nothing, so a broken helper cannot
        // go unnoticed.
        auto found = ServerDefinition::discover(R"({"mcpServers": {")" + name + R"(": {"command": "npx"}}})");
        return found.at(0);
    }

    // The library home holds nothing but the library folder: no staging folder, no lock.
    void expectNoStaging() const {
        // Call this only once the lock is released, because a held lock is an entry in the home
        // too and would fail the comparison.
        std::vector<std::string> names = listFolder(library.home());
        EXPECT_EQ(names, std::vector<std::string>{"library"});
    }

    // Must stay above library, whose initializer reads it; members are also destroyed in reverse
    // order, so the folder outlives the library.
    TempFolder temp;
    Library library{temp / "home", temp / "user"};
};

}  // namespace

TEST_F(LibraryImportTest, SkillFolderNeedsARegularUtf8SkillDocumentWithAValidName) {
    fs::path good = skillFolder("folder-name", "header-name");
    SkillFolder skill(good);
    EXPECT_EQ(skill.folder(), good);
    EXPECT_EQ(skill.document().name(), "header-name") << "the header names the skill, not the folder";
    EXPECT_EQ(skill.document().description(), "Faz algo.");

    fs::path empty = temp / "empty";
    fs::create_directories(empty);
    fs::path notUtf8 = temp / "latin1";
    // The byte E9 is "é" in Latin-1, but in UTF-8 it opens a three-byte sequence, which the
    // newline after it breaks.
    writeText(notUtf8 / "SKILL.md", "---\nname: x\ndescription: caf\xe9\n---\n");
    fs::path linked = temp / "linked";
    fs::create_directories(linked);
    // The link leads to a perfectly good document, so only its being a link can cause the refusal.
    fs::create_symlink(good / "SKILL.md", linked / "SKILL.md");
    fs::path folderDocument = temp / "folder-document";
    fs::create_directories(folderDocument / "SKILL.md");
    fs::path linkToFolder = temp / "link-to-folder";
    fs::create_directory_symlink(good, linkToFolder);
    fs::path badName = temp / "bad-name";
    writeText(badName / "SKILL.md", skillText("Bad_Name"));

    // Two sentences divide the cases: a SKILL.md that exists but is a link or a folder is named by
    // its path, while an unusable folder, a missing document or bad encoding gets the general one.
    const std::pair<fs::path, std::string> cases[] = {
        {empty, notSkillFolder},
        {temp / "missing", notSkillFolder},
        {good / "SKILL.md", notSkillFolder},
        {linkToFolder, notSkillFolder},
        {notUtf8, notSkillFolder},
        {linked, "Arquivo inválido ou link em " + (linked / "SKILL.md").string()},
        {folderDocument, "Arquivo inválido ou link em " + (folderDocument / "SKILL.md").string()},
        {badName, failureOf([] { validateName("Bad_Name", Kind::skills); })},
    };
    // The init capture turns the structured binding into an ordinary reference, since some
    // compilers do not let a lambda capture a binding directly.
    for (const auto& [folder, message] : cases)
        EXPECT_EQ(failureOf([&folder = folder] { SkillFolder{folder}; }), message) << folder;
}

TEST_F(LibraryImportTest, InstallsSkillsAndServersInListOrder) {
    fs::path folder = skillFolder("some-folder", "writer");
    ServerDefinition definition = server("alpha");
    library.install({ImportChoice(SkillFolder(folder)), ImportChoice(definition)});

    fs::path skill = library.location(Kind::skills, "writer");
    EXPECT_EQ(snapshot(skill), snapshot(folder));
    // snapshot ignores modes, so they are checked here: group and others get nothing, whatever the
    // source folder allowed.
    EXPECT_EQ(mode(skill), 0700u);
    EXPECT_EQ(mode(skill / "scripts"), 0700u);
    EXPECT_EQ(mode(skill / "scripts" / "run.sh"), 0700u) << "the owner's execute bit is kept";
    EXPECT_EQ(mode(skill / "SKILL.md"), 0600u);
    fs::path file = library.location(Kind::mcps, "alpha");
    EXPECT_EQ(readText(file), definition.json());
    EXPECT_EQ(mode(file), 0600u);
    ASSERT_TRUE(loaded(library, Kind::mcps, "alpha"));
    ASSERT_TRUE(loaded(library, Kind::skills, "writer"));
    EXPECT_TRUE(fs::exists(folder / "SKILL.md")) << "the source stays";
    expectNoStaging();

    auto before = snapshot(library.root());
    // An empty list is valid and changes nothing.
    library.install({});
    EXPECT_EQ(snapshot(library.root()), before);
    expectNoStaging();
}

TEST_F(LibraryImportTest, RefusesNameClashesAndInstallsNothingOfTheList) {
    library.install({ImportChoice(server("alpha"))});
    // Written by hand and not installed, so the clash must be found from what is on the disk.
    writeText(library.location(Kind::skills, "taken") / "SKILL.md", skillText("taken", "Original."));
    auto before = snapshot(library.root());

    // The first two cases clash with the library, the last two within the list itself. Each puts a
    // usable choice first, which must not remain installed. The folders "c" and "d" differ, yet
    // both headers say "twin".
    const std::pair<std::vector<ImportChoice>, std::string> cases[] = {
        {{ImportChoice(server("beta")), ImportChoice(server("alpha"))}, clash + "alpha"},
        {{ImportChoice(SkillFolder(skillFolder("a", "fresh"))), ImportChoice(SkillFolder(skillFolder("b", "taken")))},
         clash + "taken"},
        {{ImportChoice(SkillFolder(skillFolder("c", "twin"))), ImportChoice(SkillFolder(skillFolder("d", "twin")))},
         clash + "twin"},
        {{ImportChoice(server("gamma")), ImportChoice(server("gamma"))}, clash + "gamma"},
    };
    for (const auto& [choices, message] : cases) {
        EXPECT_EQ(failureOf([&, &choices = choices] { library.install(choices); }), message);
        EXPECT_EQ(snapshot(library.root()), before) << message;
        expectNoStaging();
    }
    // A link at the target counts as taken, even when it leads nowhere.
    fs::create_symlink(temp / "nowhere", library.location(Kind::mcps, "dangling"));
    // A check that follows links would find nothing here and take the name for free.
    EXPECT_EQ(failureOf([&] { library.install({ImportChoice(server("dangling"))}); }), clash + "dangling");
}

TEST_F(LibraryImportTest, AFailureMidwayLeavesTheLibraryAsItWas) {
    auto before = snapshot(library.root());
    fs::path secret = skillFolder("secret", "secret");
    writeText(secret / ".env", "TOKEN=1\n");
    fs::path linking = skillFolder("linking", "linking");
    fs::create_symlink("/etc/passwd", linking / "scripts" / "passwd");
    fs::path fifo = skillFolder("fifo", "fifo");
    // Opening a pipe for reading normally blocks until a writer appears, so it has to be
    // recognised by its type before any attempt to read it.
    ASSERT_EQ(::mkfifo((fifo / "pipe").c_str(), 0600), 0);

    const std::pair<fs::path, std::string> cases[] = {
        {secret, "Remova o arquivo sensível ou local antes de importar: .env"},
        {linking, "Arquivo inválido ou link em " + (linking / "scripts" / "passwd").string()},
        {fifo, "Arquivo inválido ou link em " + (fifo / "pipe").string()},
    };
    // Each round reuses the server names "first" and "last", which works only because the round
    // before installed neither.
    for (const auto& [folder, message] : cases) {
        // The server before it is staged first, then dropped with the rest.
        EXPECT_EQ(failureOf([&, &folder = folder] {
                      library.install({ImportChoice(server("first")), ImportChoice(SkillFolder(folder)),
                                       ImportChoice(server("last"))});
                  }),
                  message);
        EXPECT_EQ(snapshot(library.root()), before) << folder;
        expectNoStaging();
    }
}

TEST_F(LibraryImportTest, AFailedMoveTakesBackWhatWasPlaced) {
    auto before = snapshot(library.root());
    library.locked([&](const LockedLibrary& held) {
        Installation installation(held.held());
        // Staging happens directly in the library home, which is why expectNoStaging looks for
        // leftovers there.
        EXPECT_EQ(installation.staging().parent_path(), library.home());
        EXPECT_EQ(mode(installation.staging()), 0700u);
        installation.stage(ImportChoice(SkillFolder(skillFolder("one", "one"))));
        installation.stage(ImportChoice(server("two")));
        installation.stage(ImportChoice(server("three")));
        // Taken after staging, as another program could: the second move must not replace it.
        writeText(library.location(Kind::mcps, "three"), "theirs");
        try {
            installation.place();
            // ADD_FAILURE records the problem without leaving the test, so the state of the
            // library is still checked afterwards.
            ADD_FAILURE() << "the move onto an existing file succeeded";
        } catch (const std::system_error& error) {
            // Comparing with std::errc goes through the portable error condition, so the
            // platform's own EEXIST code matches.
            EXPECT_EQ(error.code(), std::errc::file_exists);
        }
        EXPECT_FALSE(fileType(library.location(Kind::skills, "one")));
        EXPECT_FALSE(fileType(library.location(Kind::mcps, "two")));
        // Taking back must be limited to what this installation placed; the other program's file
        // keeps its bytes.
        EXPECT_EQ(readText(library.location(Kind::mcps, "three")), "theirs");
        // The foreign file was not in the first snapshot, so it has to go before the two can be
        // equal.
        fs::remove(library.location(Kind::mcps, "three"));
        EXPECT_EQ(snapshot(library.root()), before);
    });
    // Checked after the callback, when both the Installation and the lock are gone.
    expectNoStaging();
}

TEST_F(LibraryImportTest, InstallsASkillAsItWasWhenInstallationBegan) {
    fs::path folder = skillFolder("moving", "moving");
    SkillFolder skill(folder);
    // Changed after discovery but before the installation: the current state is installed.
    writeText(folder / "notes.md", "mais tarde\n");
    // The SkillFolder was built before notes.md existed, so the copy must list the folder anew and
    // not rely on what was seen at discovery.
    library.install({ImportChoice(skill)});
    EXPECT_EQ(readText(library.location(Kind::skills, "moving") / "notes.md"), "mais tarde\n");

    // A renamed skill is no longer the one chosen.
    fs::path renamed = skillFolder("renamed", "before");
    // The name "before" is read here; the rewrite on the next line makes the header say "after",
    // and the installation must notice the difference.
    SkillFolder chosen(renamed);
    writeText(renamed / "SKILL.md", skillText("after"));
    auto before = snapshot(library.root());
    EXPECT_EQ(failureOf([&] { library.install({ImportChoice(chosen)}); }), changed);
    EXPECT_EQ(snapshot(library.root()), before);
    expectNoStaging();

    // A folder gone since discovery fails without installing anything.
    fs::path gone = skillFolder("gone", "gone");
    SkillFolder vanished(gone);
    fs::remove_all(gone);
    // A folder missing at installation gets another sentence than one missing at discovery, which
    // ends in notSkillFolder.
    EXPECT_EQ(failureOf([&] { library.install({ImportChoice(vanished)}); }), "Pasta inválida em " + gone.string());
    EXPECT_EQ(snapshot(library.root()), before);
}

TEST_F(LibraryImportTest, RefusesAFolderHoldingTheLibraryHome) {
    // Chosen through a link, so only the disk can tell that the library lies inside it.
    writeText(temp / "SKILL.md", skillText("everything"));
    fs::create_directory_symlink(temp.path(), temp / "outside-link");
    // The trailing "." makes the path resolve to the folder behind the link. Without it the path
    // would name the link itself, which SkillFolder refuses with a different sentence.
    for (const fs::path& folder : {temp.path(), temp / "outside-link" / "."}) {
        // The staging folder would lie inside the folder being copied, so the copy would take in
        // its own output.
        EXPECT_EQ(failureOf([&] { library.importSkill(folder); }), changed) << folder;
        EXPECT_FALSE(fileType(library.location(Kind::skills, "everything")));
        expectNoStaging();
    }
}

TEST_F(LibraryImportTest, ImportsOneSkillFolderUnderItsHeaderName) {
    // Spaces and capitals in the folder's name do no harm, because the identifier comes from the
    // header.
    fs::path folder = skillFolder("Pasta Qualquer", "reviewer");
    EXPECT_EQ(library.importSkill(folder), "reviewer");
    EXPECT_EQ(snapshot(library.location(Kind::skills, "reviewer")), snapshot(folder));
    expectNoStaging();

    EXPECT_EQ(failureOf([&] { library.importSkill(folder); }), clash + "reviewer");
    // This folder only contains skill folders; without a SKILL.md of its own it is refused, and
    // its subfolders are not searched.
    EXPECT_EQ(failureOf([&] { library.importSkill(temp / "outside"); }), notSkillFolder);
    expectNoStaging();
}

TEST_F(LibraryImportTest, ABusyLibraryRefusesBeforeStaging) {
    fs::path folder = skillFolder("busy", "busy");
    library.locked([&](const auto&) {
        // The lock is held by this same thread, so waiting for it here would never end; the call
        // has to fail at once.
        EXPECT_EQ(failureOf([&] { library.install({ImportChoice(server("alpha"))}); }), busy);
        EXPECT_EQ(failureOf([&] { library.importSkill(folder); }), busy);
        EXPECT_EQ(listFolder(library.home()).size(), 2u) << "the lock and the library folder, no staging";
    });
    // The folder is read before the lock is taken: its own failure wins over a busy library.
    library.locked(
        [&](const auto&) { EXPECT_EQ(failureOf([&] { library.importSkill(temp / "missing"); }), notSkillFolder); });
    EXPECT_FALSE(fileType(library.location(Kind::skills, "busy")));
    EXPECT_FALSE(fileType(library.location(Kind::mcps, "alpha")));
}

namespace {

using Call = MemoryDisk::Call;

// An installation on an in-memory disk, the skill's folder on it too.
class InstallationOnAFailingDisk : public ::testing::Test, protected MemoryLibrary {
protected:
    const fs::path source = "/outside/writer";

    void SetUp() override {
        library.initialize();
        disk->file(source / "SKILL.md", skillText("writer"));
        // Mode 0755 is wider than what an installed script keeps, so the 0700 expected later shows
        // that the bits were narrowed.
        disk->file(source / "scripts" / "run.sh", "#!/bin/sh\n", 0755);
    }

    std::vector<ImportChoice> choices() const {
        // The skill folder is given the in-memory disk explicitly, since its source path exists
        // only there. The files written in SetUp must be in place first.
        auto server = ServerDefinition::discover(R"({"mcpServers": {"alpha": {"command": "npx"}}})");
        return {ImportChoice(SkillFolder(source, *disk)), ImportChoice(server.at(0))};
    }
};

// What an installation ended in: the Failure's sentence, or the platform's error number.
std::string endOf(const std::function<void()>& action) {
    // An action that succeeds gives an empty string, which never begins with a case's non-empty
    // expected end. Exceptions of other types pass through and fail the test.
    try {
        action();
    } catch (const Failure& failure) {
        return failure.what();
    } catch (const std::system_error& error) {
        return "errno " + std::to_string(error.code().value());
    }
    return "";
}

}  // namespace

TEST_F(InstallationOnAFailingDisk, InstallsThroughTheLibrarysDiskAlone) {
    library.install(choices());
    const fs::path skill = library.location(Kind::skills, "writer");
    EXPECT_EQ(disk->bytes(skill / "scripts" / "run.sh"), "#!/bin/sh\n");
    FileStatus status;
    ASSERT_EQ(disk->status(skill / "scripts" / "run.sh", status), 0);
    EXPECT_EQ(status.mode, 0700u);
    EXPECT_TRUE(disk->bytes(library.location(Kind::mcps, "alpha")));
    EXPECT_THAT(disk->names(library.home()), ::testing::ElementsAre("library"));
    EXPECT_FALSE(fs::exists(tmp / "home" / "library")) << "nothing of the library on the real disk";
}

// Whichever step fails, with whatever error, the library is as it was and no staging folder is left.
TEST_F(InstallationOnAFailingDisk, AFailureAtAnyStepLeavesTheLibraryAsItWas) {
    // An empty path applies the fault wherever the call is made, needed where the staging folder's
    // name is not known beforehand. skip lets that many matching calls succeed first: with 1, the
    // skill is moved and the server's move fails, so a placed item must be taken back.
    struct Case {
        Call call;
        int error;
        std::optional<fs::path> at;
        int skip;
        std::string end;  // a sentence's beginning or the error number
    };
    const fs::path home = library.home();
    const Case cases[] = {
        {Call::makeFolder, EDQUOT, std::nullopt, 0, "errno " + std::to_string(EDQUOT)},  // the staging folder
        {Call::list, EIO, source / "scripts", 0, "errno " + std::to_string(EIO)},
        {Call::stream, EIO, source / "SKILL.md", 0, "errno " + std::to_string(EIO)},
        {Call::copyFile, ENOSPC, source / "scripts" / "run.sh", 0, "errno " + std::to_string(ENOSPC)},
        {Call::writeNew, ENOSPC, std::nullopt, 0, "Não foi possível escrever em " + home.string() + "/"},
        {Call::move, EXDEV, std::nullopt, 1, "errno " + std::to_string(EXDEV)},  // the server's, after the skill's
    };
    // Built once, before any fault is set, because reading the skill folder uses the same disk and
    // could otherwise fail outside the installation.
    const std::vector<ImportChoice> chosen = choices();
    for (const Case& c : cases) {
        const std::string label = std::to_string(static_cast<int>(c.call)) + " " + std::strerror(c.error);
        disk->fail(c.call, c.error, c.at, c.skip);
        EXPECT_TRUE(endOf([&] { library.install(chosen); }).starts_with(c.end)) << label;
        // Faults are lifted before the checks, whose own listing calls would otherwise be able to
        // hit them.
        disk->heal();
        for (Kind kind : allKinds) EXPECT_TRUE(disk->names(library.root() / std::string(id(kind))).empty()) << label;
        EXPECT_THAT(disk->names(home), ::testing::ElementsAre("library")) << label;
    }
    // The same choices now install, so no earlier round left a name taken or a lock held.
    library.install(chosen);
    EXPECT_TRUE(disk->exists(library.location(Kind::skills, "writer")));
}

// A staging folder that cannot be removed stays until the lock is next taken over from a dead process.
TEST_F(InstallationOnAFailingDisk, AStagingFolderThatCannotBeRemovedIsLeftForTheNextTakeOver) {
    disk->fail(Call::removeTree, EBUSY);
    // The installation still counts as successful: failing to clean up must not throw once the
    // items are in place.
    library.install(choices());
    disk->heal();
    // The two names are the library folder and the staging folder that could not be removed.
    EXPECT_EQ(disk->names(library.home()).size(), 2u);
    EXPECT_TRUE(disk->exists(library.location(Kind::mcps, "alpha")));
}

// The stand-in answers the walk up from the staging folder as the real disk does.
TEST_F(InstallationOnAFailingDisk, RefusesAFolderHoldingTheLibraryHome) {
    disk->file(tmp / "SKILL.md", skillText("everything"));
    EXPECT_EQ(failureOf([&] { library.importSkill(tmp.path()); }), changed);
    EXPECT_FALSE(disk->exists(library.location(Kind::skills, "everything")));
    EXPECT_THAT(disk->names(library.home()), ::testing::ElementsAre("library"));
}
