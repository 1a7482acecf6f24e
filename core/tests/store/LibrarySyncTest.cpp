#include "core/library/Library.h"
#include "core/store/GitRunner.h"
#include "core/store/SyncState.h"
#include "core/support/Cancelled.h"
#include "core/support/Failure.h"
#include "core/support/Process.h"
#include "core/tests/LiveLock.h"

#include "core/tests/LibraryTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quillbay;
using namespace quillbay::testing;

namespace {

const std::string gitMissing = "Git indisponível. Instale o pacote git.";
const std::string foreignTree = "Use um repositório exclusivo do Quillbay, sem links ou arquivos externos.";
const std::string refusedAddress = "Use um endereço SSH, HTTPS sem credenciais ou caminho absoluto.";
const std::string busy = "Biblioteca ocupada. Aguarde a outra operação e tente de novo.";

// Real Git against bare repositories in a private folder. Neither the library's runs nor the test's own read the
// user's Git configuration: HOME points into the folder.
class GitSyncTest : public ::testing::Test {
public:
    void SetUp() override {
        fs::create_directories(temp / "git-home");
        Environment environment = currentEnvironment();
        setVariable(environment, "HOME", (temp / "git-home").string());
        setVariable(environment, "XDG_CONFIG_HOME", (temp / "git-home").string());
        settings.environment = environment;
        setVariable(environment, "GIT_CONFIG_NOSYSTEM", "1");
        testEnvironment = environment;
    }

    // Runs the test's own Git command in `folder` and returns its output, trimmed.
    std::string gitIn(const fs::path& folder, std::vector<std::string> words) const {
        Process process;
        process.program = "/usr/bin/git";
        process.arguments = {"-c", "user.name=Autor",        "-c", "user.email=autor@localhost",
                             "-c", "init.defaultBranch=main"};
        process.arguments.insert(process.arguments.end(), words.begin(), words.end());
        process.environment = testEnvironment;
        process.workingDirectory = folder;
        ProcessResult result = process.run();
        if (!result.succeeded()) throw std::runtime_error("git failed: " + result.errorOutput);
        std::string output = result.output;
        while (!output.empty() && output.back() == '\n') output.pop_back();
        return output;
    }

    fs::path bare(const std::string& name) const {
        fs::path path = temp / name;
        fs::create_directories(path);
        gitIn(path, {"init", "-q", "--bare", "-b", "main"});
        return path;
    }

    // A plain repository whose commits the test shapes by hand, pushed to `remote`'s `branch`.
    void pushTree(const fs::path& remote, const std::function<void(const fs::path&)>& shape,
                  const std::string& branch = "main",
                  const std::function<void(const fs::path&)>& staged = nullptr) const {
        fs::path author = temp / ("author-" + remote.filename().string());
        fs::create_directories(author);
        gitIn(author, {"init", "-q", "-b", "main"});
        shape(author);
        gitIn(author, {"add", "-A"});
        if (staged) staged(author);
        gitIn(author, {"commit", "-q", "-m", "autor"});
        gitIn(author, {"push", "-q", "--", remote.string(), "HEAD:refs/heads/" + branch});
    }

    static void writeMemory(const Library& library, const std::string& name, const std::string& body) {
        writeText(library.root() / "memories" / (name + ".md"), "# " + name + "\n\n" + body + "\n");
    }

    std::string head(const Library& library) const { return gitIn(library.root(), {"rev-parse", "HEAD"}); }
    std::string remoteMain(const fs::path& remote) const { return gitIn(remote, {"rev-parse", "main"}); }
    bool merging(const Library& library) const { return fs::exists(library.root() / ".git" / "MERGE_HEAD"); }

    TempFolder temp;
    GitSettings settings;
    Environment testEnvironment;
    Library one{temp / "one", temp / "user"};
    Library two{temp / "two", temp / "user"};
};

// A stand-in for Git: a shell script at `path`.
fs::path script(const fs::path& path, const std::string& body) {
    writeText(path, "#!/bin/sh\n" + body + "\n");
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

}  // namespace

TEST_F(GitSyncTest, AddressesAcceptedAndRefused) {
    for (std::string address :
         {"git@github.com:user/library.git", "ssh://git@github.com/user/library.git", "ssh://host:2222/library",
          "https://github.com/user/library.git", "/srv/git/library.git", "host:library"})
        EXPECT_EQ(failureOf([&] { Library::validateRemote(address); }), "") << address;

    for (std::string address : {"https://user@github.com/library.git",
                                "https://:secret@host/library",
                                "ssh://user:secret@host/library",
                                "https://host/library?x=1",
                                "https://host/library#f",
                                "http://host/library",
                                "file:///tmp/library",
                                "HTTPS://host/library",
                                "git@host:path://library",
                                "relative/library",
                                "-oProxyCommand=x",
                                "",
                                "/tmp/a b",
                                "/tmp/a\tb",
                                "/tmp/a\nb",
                                "/tmp/a\u2028b",
                                "ssh://-oProxyCommand=x/library",
                                "ssh://%2DoProxyCommand=x/library",
                                "ssh://-l@host/library",
                                "/tmp/\xff"})
        EXPECT_EQ(failureOf([&] { Library::validateRemote(address); }), refusedAddress) << address;
    EXPECT_EQ(failureOf([&] { Library::validateRemote(std::string("/tmp/a\0b", 8)); }), refusedAddress);
}

TEST_F(GitSyncTest, RunnerPassesFixedOptionsAndEnvironment) {
    one.initialize();
    settings.program = script(temp / "fake-git", "printf '%s\\n' \"$@\" > \"$0.args\"; env > \"$0.env\"; "
                                                 "pwd > \"$0.pwd\"; printf '\\n  out \\t\\n\\n'");
    settings.environment = Environment{{"PATH", "/usr/bin:/bin"},
                                       {"GIT_DIR", "/elsewhere"},
                                       {"GIT_TERMINAL_PROMPT", "1"},
                                       {"GITLESS", "kept"},
                                       {"git_lower", "kept"}};

    EXPECT_EQ(GitRunner(settings, Host()).command(one.root(), {"ls-remote", "--heads", "--", "/srv/x"}), "  out \t");
    EXPECT_EQ(readText(temp / "fake-git.args"),
              "-c\nuser.name=Quillbay\n-c\nuser.email=quillbay@localhost\n-c\ncommit.gpgSign=false\n-c\n"
              "core.hooksPath=/dev/null\nls-remote\n--heads\n--\n/srv/x\n");
    EXPECT_EQ(readText(temp / "fake-git.pwd"), one.root().string() + "\n");
    std::string environment = readText(temp / "fake-git.env");
    for (std::string line :
         {"GITLESS=kept\n", "git_lower=kept\n", "GIT_TERMINAL_PROMPT=0\n", "GIT_ALLOW_PROTOCOL=file:ssh:https\n",
          "GIT_SSH_COMMAND=ssh -o BatchMode=yes -o ConnectTimeout=15\n"})
        EXPECT_NE(environment.find(line), std::string::npos) << line;
    EXPECT_EQ(environment.find("GIT_DIR"), std::string::npos);
}

TEST_F(GitSyncTest, RunnerFailures) {
    one.initialize();
    struct Case {
        std::string body;
        std::string failure;
    };
    for (const Case& c : std::vector<Case>{
             {"echo '  fatal: nada  ' >&2; echo saída; exit 3", "fatal: nada"},
             {"exit 1", gitMissing},
             // Git explains a merge stopped by conflicts on standard output only.
             {"echo 'CONFLICT (content): Merge conflict in memories/a.md'; exit 1",
              "CONFLICT (content): Merge conflict in memories/a.md"},
             {"sleep 5", gitMissing},
             {"echo 'lento' >&2; sleep 5", "lento"},
             {"exec yes", "O Git escreveu mais de 4 MiB e foi interrompido."},
             {"exec yes >&2", "O Git escreveu mais de 4 MiB e foi interrompido."},
         }) {
        GitSettings fake = settings;
        fake.program = script(temp / "fake-git", c.body);
        fake.timeLimit = std::chrono::milliseconds(300);
        EXPECT_EQ(failureOf([&] { GitRunner(fake, Host()).command(one.root(), {"status"}); }), c.failure) << c.body;
    }

    GitSettings missing = settings;
    missing.program = temp / "no-git";
    EXPECT_EQ(failureOf([&] { GitRunner(missing, Host()).command(one.root(), {"status"}); }), gitMissing);
    EXPECT_EQ(failureOf([&] { one.sync(bare("remote.git").string(), missing); }), gitMissing);
    for (const auto& entry : fs::directory_iterator(one.home()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".sync-"));
}

TEST_F(GitSyncTest, ListingsOfTheLibraryMayPassTheLimitOfOtherOutput) {
    // A tree's listing grows with the library: about 50,000 files already pass 4 MiB.
    one.initialize();
    GitSettings fake = settings;
    fake.program = script(temp / "fake-git", "head -c 5000000 /dev/zero | tr '\\0' a");
    GitRunner runner(fake, Host());
    EXPECT_EQ(failureOf([&] { runner.command(one.root(), {"status"}); }),
              "O Git escreveu mais de 4 MiB e foi interrompido.");
    EXPECT_EQ(runner.command(one.root(), {"ls-tree"}, GitRunner::listingLimit), std::string(5000000, 'a'));
}

TEST_F(GitSyncTest, RecordedRemoteWithoutOrWithBadSyncJson) {
    GitSettings fake = settings;
    fake.program = script(temp / "fake-git", "touch \"$0.ran\"");
    EXPECT_EQ(one.remote(), "");
    EXPECT_FALSE(one.syncIfNeeded(fake));
    EXPECT_FALSE(fs::exists(temp / "fake-git.ran"));

    fs::create_directories(one.home());
    writeText(temp / "elsewhere.json", R"({"remote":"\/srv\/x","lastSync":"","revision":""})");
    fs::create_symlink(temp / "elsewhere.json", one.syncPath());
    std::string link = "Arquivo inválido ou link em " + one.syncPath().string();
    EXPECT_EQ(failureOf([&] { one.remote(); }), link);
    EXPECT_EQ(failureOf([&] { one.syncIfNeeded(fake); }), link);

    fs::remove(one.syncPath());
    writeText(one.syncPath(), R"({"remote":"\/srv\/x","lastSync":"","extra":1})");
    EXPECT_THROW(one.remote(), SyncStateError);
    writeText(one.syncPath(), "{");
    EXPECT_THROW(one.remote(), JsonSyntaxError);
    writeText(one.syncPath(), R"({"remote":"\/srv\/x","lastSync":"","revision":"","extra":1})");
    EXPECT_EQ(one.remote(), "/srv/x");
    EXPECT_FALSE(fs::exists(temp / "fake-git.ran"));
}

TEST_F(GitSyncTest, FirstSyncToEmptyRemote) {
    fs::path remote = bare("remote.git");
    writeMemory(one, "nota", "Primeira nota.");
    one.sync(remote.string(), settings);

    EXPECT_EQ(gitIn(remote, {"log", "--format=%s", "main"}), "Quillbay · sincronização\nQuillbay");
    EXPECT_EQ(gitIn(remote, {"show", "main:memories/nota.md"}), "# nota\n\nPrimeira nota.");
    EXPECT_EQ(gitIn(one.root(), {"branch", "--show-current"}), "main");
    EXPECT_EQ(gitIn(remote, {"log", "-1", "--format=%an <%ae> %cn <%ce>", "main"}),
              "Quillbay <quillbay@localhost> Quillbay <quillbay@localhost>");

    std::string data = readText(one.syncPath());
    SyncState state = SyncState::read(data);
    EXPECT_EQ(state.remote, remote.string());
    EXPECT_EQ(state.revision, remoteMain(remote));
    // gmock's POSIX expression rather than std::regex, whose GCC 12 headers warn under the sanitizers.
    EXPECT_THAT(state.lastSync, ::testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z"));
    EXPECT_EQ(data.find(' '), std::string::npos);
    EXPECT_EQ(data.find('\n'), std::string::npos);
    EXPECT_NE(data.find("\"remote\":\"\\/"), std::string::npos) << data;
    EXPECT_EQ(mode(one.syncPath()), 0600u);
    EXPECT_EQ(one.remote(), remote.string());
}

TEST_F(GitSyncTest, SecondLibraryMergesThenFirstFastForwardsThenNothingToDo) {
    fs::path remote = bare("remote.git");
    writeMemory(one, "a", "De um.");
    one.sync(remote.string(), settings);

    // Both sides hold commits the other lacks: one merge commit.
    writeMemory(two, "b", "De dois.");
    two.sync(remote.string(), settings);
    EXPECT_EQ(readText(two.root() / "memories" / "a.md"), "# a\n\nDe um.\n");
    EXPECT_EQ(gitIn(remote, {"log", "-1", "--format=%s", "main"}), "Quillbay · sincronização");
    EXPECT_EQ(gitIn(remote, {"rev-list", "--count", "--merges", "main"}), "1");
    EXPECT_EQ(head(two), remoteMain(remote));

    // Remote ahead, nothing local: a fast-forward that pushes nothing new.
    std::string merged = remoteMain(remote);
    EXPECT_TRUE(one.syncIfNeeded(settings));
    EXPECT_EQ(head(one), merged);
    EXPECT_EQ(remoteMain(remote), merged);
    EXPECT_EQ(readText(one.root() / "memories" / "b.md"), "# b\n\nDe dois.\n");
    EXPECT_EQ(SyncState::read(readText(one.syncPath())).revision, merged);

    GitSettings logged = settings;
    logged.program = script(temp / "logged-git", "echo \"$9\" >> \"$0.log\"; exec /usr/bin/git \"$@\"");
    EXPECT_FALSE(one.syncIfNeeded(logged));
    EXPECT_EQ(readText(temp / "logged-git.log"), "ls-remote\nstatus\nrev-parse\n");
}

TEST_F(GitSyncTest, SameLinesChangedOnBothSidesAbortsTheMerge) {
    fs::path remote = bare("remote.git");
    writeMemory(one, "a", "Original.");
    one.sync(remote.string(), settings);
    two.sync(remote.string(), settings);

    writeMemory(one, "a", "Versão um.");
    one.sync(remote.string(), settings);
    writeMemory(two, "a", "Versão dois.");
    std::string before = readText(two.syncPath());

    std::string failure = failureOf([&] { two.sync(remote.string(), settings); });
    EXPECT_NE(failure, "");
    EXPECT_NE(failure, gitMissing);
    EXPECT_FALSE(merging(two));
    EXPECT_EQ(readText(two.root() / "memories" / "a.md"), "# a\n\nVersão dois.\n");
    // HEAD is the local commit alone, with one parent: no merge commit.
    EXPECT_EQ(gitIn(two.root(), {"log", "-1", "--format=%p"}).find(' '), std::string::npos);
    EXPECT_EQ(gitIn(two.root(), {"status", "--porcelain"}), "");
    EXPECT_EQ(readText(two.syncPath()), before);
    // Left plain: the next attempt reaches the merge again.
    EXPECT_EQ(failureOf([&] { two.sync(remote.string(), settings); }), failure);
}

TEST_F(GitSyncTest, ForeignRemoteTreesAreNeverMerged) {
    struct Case {
        std::string name;
        std::function<void(GitSyncTest&, const fs::path&)> shape;
        std::function<void(GitSyncTest&, const fs::path&)> staged = nullptr;
    };
    std::vector<Case> cases{
        {"top-level", [](GitSyncTest&, const fs::path& a) { writeText(a / "README.md", "# x\n"); }},
        {"nested-memory", [](GitSyncTest&, const fs::path& a) { writeText(a / "memories/sub/x.md", "# x\n\nx\n"); }},
        {"gitattributes",
         [](GitSyncTest&, const fs::path& a) { writeText(a / "skills/s/.gitattributes", "* -text\n"); }},
        {"link",
         [](GitSyncTest&, const fs::path& a) {
             fs::create_directories(a / "skills/s");
             fs::create_symlink("/etc/passwd", a / "skills/s/SKILL.md");
         }},
        {"gitmodules", [](GitSyncTest&, const fs::path& a) { writeText(a / "skills/s/.GitModules", "x\n"); }},
        {"line-feed-then-foreign-path",
         [](GitSyncTest&, const fs::path& a) { writeText(a / "memories/x.md\nREADME", "x\n"); }},
        {"tab-in-a-top-level-name", [](GitSyncTest&, const fs::path& a) { writeText(a / "skills\tx", "x\n"); }},
        {"submodule", [](GitSyncTest&, const fs::path& a) { writeText(a / "memories/x.md", "# x\n\nx\n"); },
         [](GitSyncTest& test, const fs::path& a) {
             test.gitIn(a, {"update-index", "--add", "--cacheinfo",
                            "160000,0123456789abcdef0123456789abcdef01234567,skills/s/module"});
         }},
    };
    for (const Case& c : cases) {
        fs::path remote = bare(c.name + ".git");
        pushTree(
            remote, [&](const fs::path& author) { c.shape(*this, author); }, "main",
            c.staged ? std::function<void(const fs::path&)>([&](const fs::path& author) { c.staged(*this, author); })
                     : nullptr);
        Library library(temp / ("home-" + c.name), temp / "user");
        writeMemory(library, "local", "Local.");
        EXPECT_EQ(failureOf([&] { library.sync(remote.string(), settings); }), foreignTree) << c.name;
        EXPECT_EQ(gitIn(library.root(), {"log", "--format=%s"}), "Quillbay · sincronização\nQuillbay") << c.name;
        EXPECT_FALSE(merging(library));
        EXPECT_FALSE(fs::exists(library.syncPath()));
    }
}

// File names that import accepts, with a tab or a line feed, go to the remote and come back.
TEST_F(GitSyncTest, ASkillWithTabsAndLineFeedsInItsFileNamesSynchronisesBothWays) {
    fs::path remote = bare("remote.git");
    one.save(Kind::skills, "tool", "", "---\nname: tool\ndescription: Does things\n---\nBody\n", std::nullopt);
    writeText(one.root() / "skills/tool/a\tb.txt", "tab\n");
    writeText(one.root() / "skills/tool/notes/c\nd.txt", "line feed\n");
    one.sync(remote.string(), settings);

    two.sync(remote.string(), settings);
    EXPECT_EQ(readText(two.root() / "skills/tool/a\tb.txt"), "tab\n");
    EXPECT_EQ(readText(two.root() / "skills/tool/notes/c\nd.txt"), "line feed\n");
    writeText(two.root() / "skills/tool/notes/c\nd.txt", "changed\n");
    writeText(two.root() / "skills/tool/e\t\nf", "new\n");
    two.sync(remote.string(), settings);

    EXPECT_TRUE(one.syncIfNeeded(settings));
    EXPECT_EQ(readText(one.root() / "skills/tool/notes/c\nd.txt"), "changed\n");
    EXPECT_EQ(readText(one.root() / "skills/tool/e\t\nf"), "new\n");
    EXPECT_EQ(loaded(one, Kind::skills, "tool")->version, loaded(two, Kind::skills, "tool")->version);
}

TEST_F(GitSyncTest, RemoteWithoutMainIsRefused) {
    fs::path remote = bare("remote.git");
    pushTree(
        remote, [](const fs::path& a) { writeText(a / "memories/x.md", "# x\n\nx\n"); }, "trunk");
    pushTree(
        remote, [](const fs::path& a) { writeText(a / "memories/y.md", "# y\n\ny\n"); }, "x/refs/heads/main");
    writeMemory(one, "a", "Local.");
    EXPECT_EQ(failureOf([&] { one.sync(remote.string(), settings); }),
              "O remoto precisa ter a branch main ou estar vazio.");
    EXPECT_FALSE(fs::exists(one.syncPath()));
    EXPECT_EQ(gitIn(one.root(), {"log", "--format=%s"}), "Quillbay · sincronização\nQuillbay");
}

TEST_F(GitSyncTest, RemoteItemThatDoesNotLoadAbortsTheMerge) {
    fs::path remote = bare("remote.git");
    writeMemory(one, "a", "Local.");
    one.sync(remote.string(), settings);
    pushTree(remote, [&](const fs::path& author) {
        gitIn(author, {"pull", "-q", "--", remote.string(), "main"});
        writeText(author / "mcps/broken.json", "{");
    });
    std::string before = head(one);

    EXPECT_ANY_THROW(one.sync(remote.string(), settings));
    EXPECT_FALSE(merging(one));
    EXPECT_EQ(head(one), before);
    EXPECT_FALSE(fs::exists(one.root() / "mcps" / "broken.json"));
    EXPECT_TRUE(fs::is_directory(one.root() / "mcps"));
}

TEST_F(GitSyncTest, WorkingCopyMustBePlainMain) {
    fs::path remote = bare("remote.git");
    one.sync(remote.string(), settings);
    std::string failure = "Conclua a operação Git pendente e volte à branch main em " + one.root().string();

    gitIn(one.root(), {"checkout", "-q", "-b", "other"});
    EXPECT_EQ(failureOf([&] { one.sync(remote.string(), settings); }), failure);
    gitIn(one.root(), {"checkout", "-q", "--detach", "main"});
    EXPECT_EQ(failureOf([&] { one.sync(remote.string(), settings); }), failure);
    gitIn(one.root(), {"checkout", "-q", "main"});
    writeText(one.root() / ".git" / "MERGE_HEAD", head(one) + "\n");
    EXPECT_EQ(failureOf([&] { one.sync(remote.string(), settings); }), failure);
}

TEST_F(GitSyncTest, LocalFilesOutsideTheLayoutAreNeverCommitted) {
    fs::path remote = bare("remote.git");
    one.sync(remote.string(), settings);
    std::string before = head(one);
    writeText(one.root() / "memories" / ".DS_Store", "x");
    EXPECT_EQ(failureOf([&] { one.syncIfNeeded(settings); }), foreignTree);
    EXPECT_EQ(head(one), before);
}

TEST_F(GitSyncTest, IgnoredMemoryWrittenElsewhereIsSynchronised) {
    fs::path remote = bare("remote.git");
    one.sync(remote.string(), settings);
    writeText(one.root() / ".git" / "info" / "exclude", "*.md\n");
    writeMemory(one, "nova", "Escrita por outro programa.");
    EXPECT_TRUE(one.syncIfNeeded(settings));
    EXPECT_EQ(gitIn(remote, {"show", "main:memories/nova.md"}), "# nova\n\nEscrita por outro programa.");
}

TEST_F(GitSyncTest, BusyLockFailsAtOnce) {
    fs::path remote = bare("remote.git");
    one.sync(remote.string(), settings);
    writeMemory(one, "a", "Pendente.");
    LiveLock held(one.home());
    EXPECT_EQ(failureOf([&] { one.sync(remote.string(), settings); }), busy);
    EXPECT_EQ(failureOf([&] { one.syncIfNeeded(settings); }), busy);
    held.release();
    EXPECT_TRUE(one.syncIfNeeded(settings));
}

TEST_F(GitSyncTest, FailuresCarryTheirKind) {
    EXPECT_EQ(failureKindOf([&] { Library::validateRemote("relative/library"); }), FailureKind::invalidInput);
    GitSettings missing = settings;
    missing.program = temp / "no-git";
    EXPECT_EQ(failureKindOf([&] { one.sync(bare("remote.git").string(), missing); }), FailureKind::missingTool);
    LiveLock held(one.home());
    EXPECT_EQ(failureKindOf([&] { one.sync("/srv/x", settings); }), FailureKind::busy);
}

TEST_F(GitSyncTest, AStopRequestEndsTheRunningGitAndReleasesTheLock) {
    GitSettings hanging = settings;
    hanging.program = script(temp / "fake-git", "sleep 30");
    hanging.timeLimit = std::chrono::seconds(10);  // a stop that went unheard ends as a Failure instead
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(one.sync("/srv/x", hanging, stop.get_token()), Cancelled);
    EXPECT_FALSE(fs::exists(one.home() / ".lock"));

    writeText(one.syncPath(), R"({"remote":"\/srv\/x","lastSync":"","revision":""})");
    EXPECT_THROW(one.syncIfNeeded(hanging, stop.get_token()), Cancelled);
    EXPECT_FALSE(fs::exists(one.home() / ".lock"));
}

TEST_F(GitSyncTest, StepsAreReportedAndTheRecordTakesTheHostsClock) {
    using namespace std::chrono;
    const auto at = sys_days(year(2026) / 1 / 2) + hours(3) + minutes(4) + seconds(5);
    fs::path remote = bare("remote.git");
    writeMemory(one, "a", "De um.");
    std::vector<std::string> steps;
    auto record = [&](std::string_view step) { steps.emplace_back(step); };
    Library clocked(one.home(), one.user(), Host::with({}, at));
    clocked.sync(remote.string(), settings, {}, record);
    EXPECT_EQ(steps, (std::vector<std::string>{"commit", "push"}));
    EXPECT_EQ(SyncState::read(readText(one.syncPath())).lastSync, "2026-01-02T03:04:05Z");

    steps.clear();
    writeMemory(two, "b", "De dois.");
    two.sync(remote.string(), settings, {}, record);
    EXPECT_EQ(steps, (std::vector<std::string>{"commit", "fetch", "merge", "push"}));
}

TEST_F(GitSyncTest, ExecutableSkillFilesFromTheRemoteAreMerged) {
    fs::path remote = bare("remote.git");
    pushTree(remote, [](const fs::path& a) {
        writeText(a / "skills/ferramenta/SKILL.md", "---\nname: ferramenta\ndescription: Roda.\n---\nCorpo.\n");
        writeText(a / "skills/ferramenta/scripts/run.sh", "#!/bin/sh\n");
        fs::permissions(a / "skills/ferramenta/scripts/run.sh", fs::perms::owner_all);
    });
    one.sync(remote.string(), settings);
    EXPECT_TRUE(fs::exists(one.root() / "skills/ferramenta/scripts/run.sh"));
    EXPECT_EQ(head(one), remoteMain(remote));
}

TEST_F(GitSyncTest, RemoteChangedWhileAskingTheOldOneIsNotSynchronised) {
    fs::path remote = bare("remote.git");
    one.sync(remote.string(), settings);
    std::string before = remoteMain(remote);
    writeMemory(one, "a", "Pendente.");

    // The user records another remote while the old one is being asked for its main.
    std::string other = R"({"remote":"\/srv\/other","lastSync":"","revision":""})";
    writeText(temp / "other.json", other);
    GitSettings logged = settings;
    logged.program = script(temp / "logged-git", "echo \"$9\" >> \"$0.log\"; "
                                                 "if [ \"$9\" = ls-remote ]; then cp '" +
                                                     (temp / "other.json").string() + "' '" + one.syncPath().string() +
                                                     "'; fi; exec /usr/bin/git \"$@\"");
    EXPECT_FALSE(one.syncIfNeeded(logged));
    EXPECT_EQ(readText(temp / "logged-git.log"), "ls-remote\n");
    EXPECT_EQ(remoteMain(remote), before);
    EXPECT_EQ(readText(one.syncPath()), other);
}
