/*
 * Takes imports from the clone to the installed item and checks what stays on disk however they
 * end. A test publishes a repository in a private folder, builds a RepositoryImport with the
 * fixture's Git settings and host, and reads the choices offered; some tests call the discovery
 * directly on a plain folder, where no Git runs. The import owns its temporary folder, so its
 * choices can be installed while it lives and not after. The host's TMPDIR is a folder used by the
 * imports alone, which makes an empty listing there the proof of a full cleanup.
 */
#include "core/store/RepositoryImport.h"
#include "core/library/Library.h"
#include "core/support/Cancelled.h"
#include "core/support/Failure.h"
#include "core/support/Process.h"

#include "core/tests/LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace quillbay;
using namespace quillbay::testing;

namespace {

// These texts are compared whole, so a change of wording in the program must be made here too. A
// time limit that runs out has its own message; a missing program, a failing one and an absent
// repository share the download message.
const std::string cannotDownload =
    "Não foi possível baixar o repositório. Confira o endereço, o acesso público e a instalação do Git.";
const std::string tooSlow = "O GitHub demorou para responder. Tente de novo.";
const std::string noSkill = "Nenhum SKILL.md válido neste repositório.";
const std::string noServer = "Nenhum MCP compatível. Procure um comando ou URL no README e use a aba Comando ou URL.";

// The name goes in unchecked, so a test can also write a header that must be refused, such as
// "Bad_Name".
std::string skillText(const std::string& name, const std::string& description = "Faz algo.") {
    return "---\nname: " + name + "\ndescription: " + description + "\n---\n\nCorpo.\n";
}

// Real Git clones, never from the network: the program is a stand-in script that records how it was started, then
// runs /usr/bin/git with GitHub's address rewritten to bare repositories in a private folder.
class RepositoryImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(temp / "tmp");
        fs::create_directories(temp / "git-home");
        fs::create_directories(temp / "github");
        // This environment serves the Git commands that publish repositories. The import builds
        // its own, which the first test reads back.
        testEnvironment = currentEnvironment();
        // An inherited variable such as GIT_DIR, set when the tests run from a Git hook, would
        // send these commands to another repository. Erasing yields the next position, so the loop
        // has no step of its own.
        for (auto it = testEnvironment.begin(); it != testEnvironment.end();)
            it = it->first.starts_with("GIT_") ? testEnvironment.erase(it) : std::next(it);
        // Git looks for user configuration under both of these, so both point at the empty folder.
        // The third setting keeps the system's configuration out, and has to come after the loop
        // above, which would erase it.
        setVariable(testEnvironment, "HOME", (temp / "git-home").string());
        setVariable(testEnvironment, "XDG_CONFIG_HOME", (temp / "git-home").string());
        setVariable(testEnvironment, "GIT_CONFIG_NOSYSTEM", "1");
        git.program =
            script("git", "printf '%s\\n' \"$@\" > " + quoted((temp / "arguments").string()) + "\n" +
                              "tr '\\0' '\\n' < /proc/$$/environ > " + quoted((temp / "environment").string()) + "\n" +
                              "pwd > " + quoted((temp / "folder").string()) + "\n" +
                              "export GIT_ALLOW_PROTOCOL=file\n"
                              "exec /usr/bin/git -c " +
                              quoted("url.file://" + (temp / "github").string() + "/.insteadOf=https://github.com/") +
                              " \"$@\"\n");
    }

    // Scripts lie beside the "tmp" folder and not in it, so they do not show up among the
    // leftovers. The permissions add the execute bit, without which the program could not be
    // started.
    fs::path script(const std::string& name, const std::string& body) const {
        fs::path path = temp / name;
        writeText(path, "#!/bin/sh\n" + body);
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }

    void gitIn(const fs::path& folder, std::vector<std::string> words) const {
        Process process;
        process.program = "/usr/bin/git";
        // A commit needs an author, and the private home has no configuration to supply one. These
        // options must stand before the subcommand, so the caller's words are appended after them.
        process.arguments = {"-c", "user.name=Autor", "-c", "user.email=autor@localhost"};
        process.arguments.insert(process.arguments.end(), words.begin(), words.end());
        process.environment = testEnvironment;
        process.workingDirectory = folder;
        ProcessResult result = process.run();
        // Throwing ends the test at the step that failed, instead of letting it go on with a
        // half-published repository.
        if (!result.succeeded()) throw std::runtime_error("git failed: " + result.errorOutput);
    }

    // Publishes a repository `owner/name` whose one commit holds what `shape` writes.
    void publish(const std::string& repository, const std::function<void(const fs::path&)>& shape) const {
        // The ".git" ending and the place under "github" must match the address the script
        // rewrites.
        fs::path bare = temp / "github" / (repository + ".git");
        fs::create_directories(bare);
        // The branch is named so that the bare repository's HEAD points at the branch pushed
        // below; with another default branch, the clone would check out no files.
        gitIn(bare, {"init", "-q", "--bare", "-b", "main"});
        fs::path work = temp / "work" / repository;
        fs::create_directories(work);
        gitIn(work, {"init", "-q", "-b", "main"});
        shape(work);
        gitIn(work, {"add", "-A"});
        gitIn(work, {"commit", "-q", "-m", "primeiro"});
        gitIn(work, {"push", "-q", "--", bare.string(), "HEAD:refs/heads/main"});
    }

    // Keeps the order in which the import offers its choices, which the tests check along with the
    // names.
    std::vector<std::string> names(const RepositoryImport& import) const {
        std::vector<std::string> result;
        for (const ImportChoice& choice : import.choices()) result.push_back(choice.name());
        return result;
    }

    // What is left in the temporary folder the imports use.
    std::vector<std::string> leftovers() const { return listFolder(temp / "tmp"); }

    // Must stay the first member: the host below is built from its path, and members are
    // initialized in the order they are declared.
    TempFolder temp;
    Host host = Host::with({{"TMPDIR", (temp / "tmp").string()}});
    Environment testEnvironment;
    GitSettings git;
};

}  // namespace

TEST_F(RepositoryImportTest, OffersTheValidSkillsOfARepository) {
    // The user's own files, which a link in the clone points at: removing the clone must leave them.
    fs::path keep = temp / "keep";
    writeText(keep / "notes.md", "minhas notas\n");
    publish("owner/skills", [&](const fs::path& work) {
        writeText(work / "SKILL.md", skillText("top", "O repositório inteiro."));
        writeText(work / "skills" / "zeta" / "SKILL.md", skillText("zeta"));
        // Two folders with the same name in their headers: the choice is named by the header, not
        // by the folder, so "beta" comes up twice.
        writeText(work / "skills" / "alpha" / "SKILL.md", skillText("beta", "Primeira."));
        writeText(work / "skills" / "beta" / "SKILL.md", skillText("beta", "Segunda."));
        // A skill inside another one's folder: the walk goes on below a folder that already counts
        // as a skill, so "inner" is offered separately as well.
        writeText(work / "skills" / "zeta" / "inner" / "SKILL.md", skillText("inner"));
        // A leading dot alone does not exclude a folder; this one is offered, unlike what lies in
        // node_modules.
        writeText(work / ".hidden" / "SKILL.md", skillText("hidden"));
        // Passed over silently: bad headers and names, modules, a link and a differently cased name.
        writeText(work / "skills" / "no-header" / "SKILL.md", "# Sem cabeçalho\n");
        writeText(work / "skills" / "bad-name" / "SKILL.md", skillText("Bad_Name"));
        writeText(work / "skills" / "latin1" / "SKILL.md", "---\nname: latin\ndescription: caf\xe9\n---\n");
        writeText(work / "node_modules" / "pkg" / "SKILL.md", skillText("module"));
        writeText(work / "skills" / "node_modules" / "SKILL.md", skillText("nested-module"));
        writeText(work / "skills" / "lower" / "skill.md", skillText("lower"));
        fs::create_directories(work / "skills" / "linked");
        // The target is relative to the link's own folder, so it reaches a valid file: the entry
        // is passed over for being a link, not for being broken.
        fs::create_symlink("../zeta/SKILL.md", work / "skills" / "linked" / "SKILL.md");
        fs::create_directory_symlink("skills/zeta", work / "zeta-link");
        fs::create_directory_symlink(keep, work / "keep-link");
    });

    // Declared outside the block, so the path can still be checked once the import is gone.
    fs::path temporary;
    {
        // A whole install command is accepted as the source. Its "-s zeta" is kept as the
        // requested name and does not narrow the list: six choices are offered below.
        RepositoryImport import(GitHubSource("npx skills add https://github.com/owner/skills -s zeta"), Kind::skills,
                                {}, git, {}, host);
        temporary = import.temporary();
        EXPECT_EQ(import.source().repository(), "owner/skills");
        EXPECT_EQ(import.source().requested(), std::set<std::string>{"zeta"});
        EXPECT_EQ(names(import), (std::vector<std::string>{"beta", "beta", "hidden", "inner", "top", "zeta"}));
        // Equal names keep the walk's order.
        EXPECT_EQ(import.choices()[0].detail(), "Primeira.");
        EXPECT_EQ(import.choices()[1].detail(), "Segunda.");
        const ImportChoice& top = import.choices()[4];
        EXPECT_EQ(top.skill()->folder(), temporary / "source") << "a SKILL.md at the top makes the clone the skill";
        EXPECT_EQ(top.id(), "skills/top");
        EXPECT_EQ(top.kind(), Kind::skills);
        EXPECT_EQ(top.detail(), "O repositório inteiro.");

        EXPECT_EQ(temporary.parent_path(), temp / "tmp");
        // Open to the owner alone, so other users of the machine cannot read or change the clone
        // while it is in use.
        EXPECT_EQ(mode(temporary), 0700u);
        EXPECT_FALSE(fileType(temporary / "source" / ".git")) << "the clone's Git data is removed";
        EXPECT_TRUE(fileType(temporary / "source" / "skills" / "zeta" / "SKILL.md"));
        EXPECT_EQ(fileType(temporary / "source" / "keep-link"), FileType::link);

        // One fixed command line in the temporary folder, with exactly five variables.
        EXPECT_EQ(readText(temp / "arguments"),
                  "-c\ncore.hooksPath=/dev/null\nclone\n--depth=1\n--no-tags\n--no-recurse-submodules\n--\n"
                  "https://github.com/owner/skills.git\nsource\n");
        // HOME is the import's own folder, so the user's Git configuration plays no part. The text
        // is compared whole, so the order of the variables counts too.
        EXPECT_EQ(readText(temp / "environment"), "GIT_ALLOW_PROTOCOL=https\nGIT_CONFIG_NOSYSTEM=1\n"
                                                  "GIT_TERMINAL_PROMPT=0\nHOME=" +
                                                      temporary.string() + "\nPATH=/usr/bin:/bin\n");
        EXPECT_EQ(readText(temp / "folder"), temporary.string() + "\n");

        // Installing takes the choices while the import is alive.
        Library library(temp / "home", temp / "user");
        // By the sorted list above, index 2 is "hidden" and index 5 is "zeta"; the latter brings
        // its nested "inner" folder along.
        library.install({import.choices()[2], import.choices()[5]});
        EXPECT_TRUE(loaded(library, Kind::skills, "hidden"));
        EXPECT_TRUE(loaded(library, Kind::skills, "zeta"));
        EXPECT_TRUE(fileType(library.location(Kind::skills, "zeta") / "inner" / "SKILL.md"));

        // Two skills of one name in one list: neither is installed.
        EXPECT_EQ(failureOf([&] {
                      library.install({import.choices()[0], import.choices()[1]});
                  }),
                  "Identificador duplicado ou já adicionado: beta");
        EXPECT_FALSE(loaded(library, Kind::skills, "beta"));
    }
    EXPECT_FALSE(fileType(temporary)) << "releasing the import removes its folder";
    EXPECT_TRUE(leftovers().empty());
    EXPECT_EQ(readText(keep / "notes.md"), "minhas notas\n") << "a link in the clone is removed, not followed";
}

TEST_F(RepositoryImportTest, OffersTheServersOfARepository) {
    publish("owner/servers", [](const fs::path& work) {
        // Each server becomes a choice, not each file: the two here and the one in server.json
        // make three, sorted by name across files.
        writeText(work / ".mcp.json", R"({"mcpServers": {"remote": {"url": "https://x.dev/mcp"},
                                                       "local": {"command": "npx", "args": ["-y", "@x/y"]}}})");
        writeText(work / "pkg" / "server.json", R"({"mcpServers": {"pkg": {"command": "node"}}})");
        // A file that does not parse is passed over and does not fail the import.
        writeText(work / "broken" / "mcp.json", "{ não é JSON");
        writeText(work / "node_modules" / "dep" / "mcp.json", R"({"mcpServers": {"dep": {"command": "node"}}})");
        fs::create_directories(work / "folder" / "mcp.json");
        // This link leads to a valid file; if it were followed, "local" and "remote" would be
        // offered twice.
        fs::create_symlink("../.mcp.json", work / "pkg" / "mcp.json");
    });
    std::vector<std::string> steps;
    RepositoryImport import(
        GitHubSource("owner/servers"), Kind::mcps, {}, git, [&](std::string_view step) { steps.emplace_back(step); },
        host);
    EXPECT_EQ(steps, std::vector<std::string>{"clone"});
    ASSERT_EQ(names(import), (std::vector<std::string>{"local", "pkg", "remote"}));
    EXPECT_EQ(import.choices()[0].id(), "mcps/local");
    EXPECT_EQ(import.choices()[0].kind(), Kind::mcps);
    EXPECT_EQ(import.choices()[2].detail(), "https://x.dev/mcp");
    EXPECT_EQ(import.choices()[2].detail(), import.choices()[2].server()->summary());

    // The same repository has no skill to offer.
    EXPECT_EQ(failureOf([&] { RepositoryImport(GitHubSource("owner/servers"), Kind::skills, {}, git, {}, host); }),
              noSkill);
    // The first import is still alive and keeps its folder, while the second threw and must have
    // removed its own.
    EXPECT_EQ(leftovers().size(), 1u) << "only the live import's folder";
}

// Every case fails in the constructor, so there is no object whose destructor could clean up
// later; the folder must be gone by the time the exception arrives.
TEST_F(RepositoryImportTest, AFailedImportLeavesNothingBehind) {
    publish("owner/plain", [](const fs::path& work) {
        writeText(work / "README.md", "# Nada\n");
        writeText(work / "skills" / "bad" / "SKILL.md", skillText("Bad"));
        writeText(work / "node_modules" / "x" / "SKILL.md", skillText("module"));
        writeText(work / "node_modules" / "x" / ".mcp.json", R"({"mcpServers": {"x": {"command": "node"}}})");
    });
    GitSettings slow = git;
    // Sleeps for 5 seconds against a limit of 200 milliseconds, so the limit is what ends it.
    slow.program = script("slow-git", "sleep 5\n");
    slow.timeLimit = std::chrono::milliseconds(200);
    GitSettings failing = git;
    failing.program = script("failing-git", "exit 128\n");
    GitSettings missing = git;
    missing.program = temp / "no-such-git";
    // A Git that reports success without cloning leaves no clone to read.
    GitSettings empty = git;
    empty.program = script("empty-git", "exit 0\n");

    struct Case {
        std::string repository;
        Kind kind;
        // A reference, so the settings above must outlive the table; the failure output reads the
        // program's path through it.
        const GitSettings& settings;
        std::string message;
    };
    const Case cases[] = {
        {"owner/plain", Kind::skills, git, noSkill},
        {"owner/plain", Kind::mcps, git, noServer},
        {"owner/absent", Kind::skills, git, cannotDownload},
        {"owner/plain", Kind::skills, failing, cannotDownload},
        {"owner/plain", Kind::skills, missing, cannotDownload},
        {"owner/plain", Kind::skills, slow, tooSlow},
        {"owner/plain", Kind::skills, empty, "Não foi possível ler o repositório."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failureOf([&] { RepositoryImport(GitHubSource(c.repository), c.kind, {}, c.settings, {}, host); }),
                  c.message)
            << c.settings.program << " " << c.repository;
        // Checked after each case, so a folder left behind is blamed on the case that made it.
        EXPECT_TRUE(leftovers().empty()) << c.message;
    }
}

TEST_F(RepositoryImportTest, ACancelledImportStopsGitAndRemovesItsFolder) {
    GitSettings hanging = git;
    // Makes the clone's folder before hanging, so that the cleanup has something inside the
    // temporary folder to remove. It clones nothing, which is why no repository is published in
    // this test.
    hanging.program = script("hanging-git", "mkdir source\nsleep 30\n");
    std::stop_source stop;
    // The constructor blocks this thread until Git ends, so the stop has to come from another one.
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop.request_stop();
    });
    auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(RepositoryImport(GitHubSource("owner/plain"), Kind::skills, stop.get_token(), hanging, {}, host),
                 Cancelled);
    // Reached even when the expectation above fails, since EXPECT_THROW does not leave the test;
    // destroying a thread that was not joined would end the whole program.
    canceller.join();
    // The script sleeps for 30 seconds, so returning within 5 shows that the import did not wait
    // for it to finish.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_TRUE(leftovers().empty());

    // A stop requested before the walk ends it at the first entry.
    TempFolder tree;
    // A valid skill, so without the stop the walk would return it instead of throwing.
    writeText(tree / "a" / "SKILL.md", skillText("a"));
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_THROW(RepositoryImport::discover(tree.path(), Kind::skills, stopped.get_token()), Cancelled);
}

TEST_F(RepositoryImportTest, DiscoveryNeverEntersGitDataOrModulesNorFollowsLinks) {
    TempFolder tree;
    // The ".git" folder lies below the top, so the name has to be recognized at any depth, not
    // just where a clone puts it.
    writeText(tree / "sub" / ".git" / "SKILL.md", skillText("in-git"));
    writeText(tree / "sub" / ".git" / "mcp.json", R"({"mcpServers": {"in-git": {"command": "node"}}})");
    writeText(tree / "deep" / "node_modules" / "a" / "SKILL.md", skillText("in-modules"));
    // Lies outside the walked tree and holds valid files, so they could turn up only through the
    // two links below.
    writeText(temp / "elsewhere" / "SKILL.md", skillText("elsewhere"));
    writeText(temp / "elsewhere" / "server.json", R"({"mcpServers": {"elsewhere": {"command": "node"}}})");
    fs::create_directory_symlink(temp / "elsewhere", tree / "outside");
    fs::create_symlink(temp / "elsewhere" / "server.json", tree / "server.json");
    writeText(tree / "ok" / "SKILL.md", skillText("ok"));

    auto skills = RepositoryImport::discover(tree.path(), Kind::skills);
    ASSERT_EQ(skills.size(), 1u);
    EXPECT_EQ(skills[0].name(), "ok");
    EXPECT_TRUE(RepositoryImport::discover(tree.path(), Kind::mcps).empty());
    // Finding nothing is an empty list here; it is the import's constructor that turns it into a
    // failure.
    EXPECT_TRUE(RepositoryImport::discover(tree.path(), Kind::memories).empty());
    EXPECT_EQ(failureOf([&] { RepositoryImport::discover(tree / "missing", Kind::skills); }),
              "Não foi possível ler o repositório.");
    // The starting folder itself may not be a link either, although this one leads to a folder
    // with a valid skill.
    EXPECT_EQ(failureOf([&] { RepositoryImport::discover(tree / "outside", Kind::skills); }),
              "Não foi possível ler o repositório.");
}

TEST_F(RepositoryImportTest, ASkillOfAReleasedImportCanNoLongerBeInstalled) {
    publish("owner/one", [](const fs::path& work) { writeText(work / "one" / "SKILL.md", skillText("one")); });
    // An optional lets the test release the import at a chosen moment while the choice taken from
    // it stays in scope.
    std::optional<RepositoryImport> import;
    import.emplace(GitHubSource("owner/one"), Kind::skills, std::stop_token{}, git, GitProgress{}, host);
    ImportChoice choice = import->choices().at(0);
    // Read before the release, because the expected message names this folder.
    fs::path folder = choice.skill()->folder();
    import.reset();
    Library library(temp / "home", temp / "user");
    // The choice still knows its folder but does not keep the files alive, so installing fails
    // with the path and adds nothing to the library.
    EXPECT_EQ(failureOf([&] { library.install({choice}); }), "Pasta inválida em " + folder.string());
    EXPECT_FALSE(loaded(library, Kind::skills, "one"));
}
