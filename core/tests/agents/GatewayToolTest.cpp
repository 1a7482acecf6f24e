/*
 * Checks how the gateway tool is found, described, prepared and digested, with small shell scripts
 * in temporary folders as the tool. ManagedGateway::described reads a Gateway folder into a path
 * and two versions, bundled does so for the resources of a Host, and prepare runs the tool and
 * turns its exit status into a text. Library builds on this: it suggests a path from a remembered
 * value, the shipped tool or a list of folders, and gatewayDigest hashes the file at a path after
 * applying its rules. Those rules keep the tool outside the library, links included.
 */
#include "core/agents/ManagedGateway.h"
#include "core/library/Library.h"

#include "core/support/Cancelled.h"
#include "core/support/Failure.h"
#include "core/tests/LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <system_error>

using namespace quillbay;
using namespace quillbay::testing;

namespace {

// The one text for the path rules of gatewayDigest, whether the path is empty, badly formed,
// inside the library, missing or not executable.
const std::string outsideLibrary = "Escolha o executável quillbay instalado fora da biblioteca local.";

// A stand-in tool: a shell script only this user may run.
void writeScript(const fs::path& path, const std::string& body, fs::perms mode = fs::perms::owner_all) {
    // Callers pass paths in folders that do not exist yet and rely on writeText to create them.
    // The mode is set afterwards and replaces the old one entirely, so owner_all ends as 0700.
    writeText(path, "#!/bin/sh\n" + body);
    fs::permissions(path, mode);
}

// Parent folders are made as well, and a folder that already exists is not an error.
void mkdir(const fs::path& path) { fs::create_directories(path); }

}  // namespace

TEST(ManagedGateway, DescriptionReadFromTheResourceFolder) {
    struct Case {
        const char* label;
        std::function<void(const fs::path& gateway)> setup;
        // None means that no description may come back at all.
        std::optional<std::pair<std::string, std::string>> versions;  // cliVersion, nodeVersion
    };
    // Builds the setup of a complete folder. The inner function copies both texts because it runs
    // after files has returned.
    auto files = [](std::string version, std::string node) {
        return [=](const fs::path& g) {
            writeScript(g / "quillbay", "exit 0\n");
            writeText(g / "version.txt", version);
            writeText(g / "node.txt", node);
        };
    };
    // Chains two setups, so a case can build a complete folder and then damage one thing in it.
    auto then = [](auto first, auto second) {
        return [=](const fs::path& g) {
            first(g);
            second(g);
        };
    };
    // The two version files follow different rules. The version is trimmed, even of a line
    // separator, and may end up empty. The node text is split at line feeds and its first
    // non-empty line is kept as it is: "\n\n v22.1.0\r\nv18\n" gives " v22.1.0\r", with the blank
    // and the carriage return. If no such line exists, there is no description.
    const Case cases[] = {
        {"complete", files("1.4.0\n", "v20.11.1\n"), std::pair{"1.4.0", "v20.11.1"}},
        {"version trimmed at both ends", files(" \t1.4.0\r\n\u2028", "v20.11.1"), std::pair{"1.4.0", "v20.11.1"}},
        {"node: first non-empty line, unchanged", files("1", "\n\n v22.1.0\r\nv18\n"), std::pair{"1", " v22.1.0\r"}},
        {"empty version is kept", files("\n", "v20"), std::pair{"", "v20"}},
        {"node of line feeds only", files("1", "\n\n\n"), std::nullopt},
        {"empty node", files("1", ""), std::nullopt},
        {"version not UTF-8", files("1.\xff", "v20"), std::nullopt},
        {"node not UTF-8", files("1", "v2\xc3"), std::nullopt},
        {"no Gateway folder", [](const fs::path&) {}, std::nullopt},
        {"tool missing", then(files("1", "v20"), [](const fs::path& g) { fs::remove(g / "quillbay"); }), std::nullopt},
        {"tool not executable",
         then(files("1", "v20"), [](const fs::path& g) { fs::permissions(g / "quillbay", fs::perms::owner_read); }),
         std::nullopt},
        {"tool is a folder",
         then(files("1", "v20"),
              [](const fs::path& g) {
                  fs::remove(g / "quillbay");
                  mkdir(g / "quillbay");
              }),
         std::nullopt},
        {"tool reached through a link",
         then(files("1", "v20"),
              [](const fs::path& g) {
                  // The link keeps the expected name, and the description is expected to hold the
                  // path of the link, not of its target.
                  fs::rename(g / "quillbay", g / "quillbay-real");
                  fs::create_symlink(g / "quillbay-real", g / "quillbay");
              }),
         std::pair{"1", "v20"}},
        {"version missing", then(files("1", "v20"), [](const fs::path& g) { fs::remove(g / "version.txt"); }),
         std::nullopt},
        {"node missing", then(files("1", "v20"), [](const fs::path& g) { fs::remove(g / "node.txt"); }), std::nullopt},
        {"version is a folder",
         then(files("1", "v20"),
              [](const fs::path& g) {
                  fs::remove(g / "version.txt");
                  mkdir(g / "version.txt");
              }),
         std::nullopt},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so nothing is left over from the one before.
        TempFolder resources;
        c.setup(resources / "Gateway");
        std::optional<ManagedGateway> gateway = ManagedGateway::described(resources.path());
        // Stops the test on a mismatch, since the lines below read c.versions and may do so only
        // when both sides have a value.
        ASSERT_EQ(gateway.has_value(), c.versions.has_value()) << c.label;
        if (!gateway) continue;
        EXPECT_EQ(gateway->path, (resources.path() / "Gateway" / "quillbay").string()) << c.label;
        EXPECT_EQ(gateway->cliVersion, c.versions->first) << c.label;
        EXPECT_EQ(gateway->nodeVersion, c.versions->second) << c.label;
    }

    // A resource folder named through "..": the tool's path comes out plain, so the digest check accepts it.
    TempFolder resources;
    files("1", "v20")(resources / "Gateway");
    mkdir(resources / "bin");
    // The name leads through bin and back to the resource folder. The result must lose the "..",
    // as gatewayDigest refuses a path with such a component.
    std::optional<ManagedGateway> named = ManagedGateway::described(resources / "bin/./..");
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(named->path, (resources / "Gateway/quillbay").lexically_normal().string());
    Library library(resources / "home", resources / "user");
    EXPECT_EQ(library.gatewayDigest(named->path), sha256sum(resources / "Gateway/quillbay"));
}

TEST(ManagedGateway, BundledComesFromTheHostsResources) {
    TempFolder resources;
    writeScript(resources / "Gateway/quillbay", "exit 0\n");
    writeText(resources / "Gateway/version.txt", "2.0.0\n");
    writeText(resources / "Gateway/node.txt", "v20.11.1\n");
    Host host;
    host.resources = resources.path();

    const std::optional<ManagedGateway> first = ManagedGateway::bundled(host);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->cliVersion, "2.0.0");
    // A default Host yields no description.
    EXPECT_EQ(ManagedGateway::bundled(Host()), std::nullopt);
    // The library is given the same host, and its description must equal the first in path and
    // versions.
    EXPECT_EQ(Library(resources / "home", resources / "user", host).bundledGateway(), first);

    // The application's own search: the shipped tool, then these folders in this order.
    GatewaySearch search = GatewaySearch::standard("/home/someone", host);
    EXPECT_EQ(search.shipped, first);
    // The first folder is built from the home passed to standard; the other two are fixed. Order
    // matters, because the first match is the one suggested.
    EXPECT_EQ(search.folders,
              (std::vector<fs::path>{"/home/someone/.local/bin", "/home/linuxbrew/.linuxbrew/bin", "/usr/local/bin"}));
}

TEST(ManagedGateway, PrepareMapsTheExitStatus) {
    struct Case {
        std::string script;
        std::string message;
    };
    // The statuses 70, 73 and 74 have texts of their own. The rest, here 1, 75 and death by a
    // signal, share one text about the installation. An empty message stands for a run without a
    // failure, and the script that sleeps for a second must be waited for to reach it.
    const Case cases[] = {
        {"exit 0\n", ""},
        {"sleep 1\nexit 0\n", ""},
        {"exit 70\n", "A CLI do app foi alterada. Reinstale o Quillbay."},
        {"exit 73\n",
         "Não foi possível baixar o Node.js de nodejs.org. Confira a conexão e tente novamente em Agentes."},
        {"exit 74\n", "O Node.js não corresponde à versão verificada pelo app. A instalação foi interrompida."},
        {"exit 1\n",
         "Não foi possível instalar o Node.js do Quillbay. Confira o espaço e as permissões em ~/.local/share."},
        {"exit 75\n",
         "Não foi possível instalar o Node.js do Quillbay. Confira o espaço e as permissões em ~/.local/share."},
        {"kill -KILL $$\n",
         "Não foi possível instalar o Node.js do Quillbay. Confira o espaço e as permissões em ~/.local/share."},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        writeScript(folder / "quillbay", c.script);
        ManagedGateway gateway{(folder / "quillbay").string(), "1", "v20"};
        EXPECT_EQ(failureOf([&] { gateway.prepare(); }), c.message) << c.script;
    }
}

TEST(ManagedGateway, PrepareStartsTheRuntimePreparation) {
    TempFolder folder;
    fs::path record = folder / "record";
    // The streams are read before the braces, because inside them the output already goes to the
    // record. $$ stays the process number of the script even within $( ), so the links show its
    // own streams and not the pipe of readlink. The argument count is printed first, which tells
    // one argument with spaces from several.
    writeScript(folder / "quillbay",
                "streams=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
                "{ echo \"$#\" \"$@\"; echo \"$streams\"; pwd; echo \"$QUILLBAY_GATEWAY_PROBE\"; } > " +
                    quoted(record.string()) + "\n");
    // The empty braces pass a token that never asks for a stop. The variable comes from the Host
    // given here, which shows that the tool gets that environment.
    ManagedGateway{(folder / "quillbay").string(), "1", "v20"}.prepare(
        {}, Host::with({{"QUILLBAY_GATEWAY_PROBE", "inherited"}}));
    EXPECT_EQ(readText(record),
              "1 --prepare-runtime\n/dev/null\n/dev/null\n/dev/null\n" + fs::current_path().string() + "\ninherited\n");
}

TEST(ManagedGateway, PrepareEndsAtOnceOnAStopRequest) {
    TempFolder folder;
    // If the stop went unheard, the script would end with 0 after 30 seconds and prepare would
    // return without throwing, so the test fails and does not hang.
    writeScript(folder / "quillbay", "sleep 30\n");
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(ManagedGateway({(folder / "quillbay").string(), "1", "v20"}).prepare(stop.get_token()), Cancelled);
}

TEST(ManagedGateway, PrepareLetsAStartErrorPass) {
    TempFolder folder;
    writeText(folder / "plain/quillbay", "not a program");
    // One path has no file and the other a file that is no program. Both fail at the start, before
    // there is an exit status to map.
    for (const fs::path& path : {folder / "missing/quillbay", folder / "plain/quillbay"})
        EXPECT_THROW((ManagedGateway{path.string(), "1", "v20"}.prepare()), std::system_error) << path;
}

TEST(ManagedGateway, SuggestedPath) {
    TempFolder t;
    // The folders hold, in turn, a file without execute permission, a folder with the name of the
    // tool, a proper script, a link to a script, and a second proper script that should lose to an
    // earlier one.
    writeScript(t / "a/quillbay", "exit 0\n", fs::perms::owner_read | fs::perms::owner_write);
    mkdir(t / "b/quillbay");
    writeScript(t / "c/quillbay", "exit 0\n");
    writeScript(t / "real", "exit 0\n");
    mkdir(t / "d");
    fs::create_symlink(t / "real", t / "d/quillbay");
    writeScript(t / "e/quillbay", "exit 0\n");
    const ManagedGateway shipped{"/opt/quillbay/share/quillbay/Gateway/quillbay", "1", "v20"};

    struct Case {
        const char* label;
        std::optional<std::string> remembered;
        GatewaySearch search;
        std::string expected;
    };
    // A remembered value wins as soon as it is present, even if empty, missing on disk or ending
    // in a blank, and comes back unchanged. The shipped tool is next, then the first folder with
    // an executable file. For a link the result is the path of the link itself.
    const Case cases[] = {
        {"remembered path, unchanged", "/some/where/quillbay ", {shipped, {t / "c"}}, "/some/where/quillbay "},
        {"remembered empty path wins over the shipped tool", "", {shipped, {t / "c"}}, ""},
        {"remembered path that no longer exists", "/gone/quillbay", {std::nullopt, {t / "c"}}, "/gone/quillbay"},
        {"shipped tool", std::nullopt, {shipped, {t / "c"}}, shipped.path},
        {"first executable: non-executable and folder skipped",
         std::nullopt,
         {std::nullopt, {t / "a", t / "missing", t / "b", t / "c", t / "e"}},
         (t / "c/quillbay").string()},
        {"an installed link is followed",
         std::nullopt,
         {std::nullopt, {t / "d", t / "e"}},
         (t / "d/quillbay").string()},
        {"nothing found", std::nullopt, {std::nullopt, {t / "a", t / "b"}}, ""},
    };
    Library library(t / "home", t / "user");
    for (const auto& c : cases) EXPECT_EQ(library.suggestedGatewayPath(c.remembered, c.search), c.expected) << c.label;
}

TEST(ManagedGateway, SettingKey) {
    // These keys are spelled out because a value stored under one is not found again if the text
    // changes.
    EXPECT_EQ(gatewaySettingKey(Agent::claude), "gatewayCLI.claude");
    EXPECT_EQ(gatewaySettingKey(Agent::codex), "gatewayCLI.codex");
}

class GatewayDigest : public ::testing::Test {
protected:
    // Members are built in the order written: home needs t, and library needs home. They are
    // destroyed in reverse, so the folder goes last.
    TempFolder t;
    fs::path home = t / "home";
    Library library{home, t / "user"};

    // The library folder has to be there for the cases that link to it.
    void SetUp() override { mkdir(home / "library/skills"); }

    std::string failure(const std::string& path) {
        return failureOf([&] { library.gatewayDigest(path); });
    }
};

TEST_F(GatewayDigest, RefusesPathsOutsideTheRules) {
    const std::string root = t.path().string();
    // A valid tool at this path means that the cases with "..", a trailing slash or a NUL are
    // refused for their form and not because the file is missing.
    writeScript(t / "bin/quillbay", "exit 0\n");
    writeScript(t / "bin/Quillbay", "exit 0\n");
    writeScript(t / "bin/quillbay.sh", "exit 0\n");
    writeScript(t / "bi\nn/quillbay", "exit 0\n");
    writeScript(t / "bi\u2028n/quillbay", "exit 0\n");
    writeScript(home / "library/quillbay", "exit 0\n");
    writeScript(home / "library/skills/tool/quillbay", "exit 0\n");
    // Where letter case counts, this is a different folder from library, yet it is still treated
    // as the library.
    writeScript(home / "LIBRARY/quillbay", "exit 0\n");
    fs::create_symlink(home / "library", t / "shortcut");
    mkdir(home / "library/tools");
    // Reached through shortcut, this link has neither a path that reads as inside the library nor
    // a target in it. Only resolving the folder that holds the link reveals the library.
    fs::create_symlink(t / "bin/quillbay", home / "library/tools/quillbay");
    mkdir(t / "into");
    // The reverse case: the link lies outside and the file it leads to lies inside, so the target
    // has to be resolved as well.
    fs::create_symlink(home / "library/skills/tool/quillbay", t / "into/quillbay");
    writeScript(t / "plain/quillbay", "exit 0\n", fs::perms::owner_read | fs::perms::owner_write);
    mkdir(t / "loop");
    // The link points to itself, so resolving it fails; that must give the usual text and not a
    // filesystem error.
    fs::create_symlink(t / "loop/quillbay", t / "loop/quillbay");

    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"relative", "bin/quillbay"},
        {"dot-dot component", root + "/bin/../bin/quillbay"},
        {"line feed", root + "/bi\nn/quillbay"},
        {"line separator", root + "/bi\u2028n/quillbay"},
        {"NUL", root + "/bin/quillbay" + std::string(1, '\0')},
        {"other case in the name", root + "/bin/Quillbay"},
        {"other name", root + "/bin/quillbay.sh"},
        {"trailing slash after a file", root + "/bin/quillbay/"},
        {"inside the library", home.string() + "/library/quillbay"},
        {"deep inside the library", home.string() + "/library/skills/tool/quillbay"},
        {"inside the library, other letter case", home.string() + "/LIBRARY/quillbay"},
        {"inside the library through a linked folder", root + "/shortcut/quillbay"},
        {"a link into the library", root + "/into/quillbay"},
        {"a link kept in the library, reached through a linked folder", root + "/shortcut/tools/quillbay"},
        {"missing", root + "/none/quillbay"},
        {"not executable", root + "/plain/quillbay"},
        {"a link loop", root + "/loop/quillbay"},
    };
    for (const auto& [label, path] : cases) EXPECT_EQ(failure(path), outsideLibrary) << label;
}

TEST_F(GatewayDigest, LibraryThatIsALinkIsSeenResolved) {
    fs::path other{t / "other"};
    Library linked(other, t / "user");
    mkdir(t / "real-library");
    mkdir(other);
    // The library folder is itself a link here, so the path tested below never mentions the home.
    // Comparing it with the unresolved library folder would let it pass.
    fs::create_symlink(t / "real-library", other / "library");
    writeScript(t / "real-library/quillbay", "exit 0\n");
    EXPECT_EQ(failureOf([&] { linked.gatewayDigest((t / "real-library/quillbay").string()); }), outsideLibrary);
}

TEST_F(GatewayDigest, AFolderNamedQuillbayIsNotAFile) {
    mkdir(t / "dir/quillbay");
    // The path obeys the rules on name and place, so it gets as far as the check of the file type,
    // which has its own text with the path in it.
    EXPECT_EQ(failure((t / "dir/quillbay").string()), "Arquivo inválido ou link em " + (t / "dir/quillbay").string());
}

TEST_F(GatewayDigest, DigestsTheFileThePathLeadsTo) {
    writeScript(t / "bin/quillbay", "echo direct\n");
    // The target has another name on purpose: the name rule applies to the path that is given, not
    // to the file it leads to.
    writeScript(t / "real/gateway-tool", "echo linked\n");
    mkdir(t / "links");
    fs::create_symlink(t / "real/gateway-tool", t / "links/quillbay");
    mkdir(t / "binlink");
    fs::create_symlink(t / "bin", t / "binlink/bin");

    // Doubled slashes and a "." component are accepted, unlike "..", and a linked folder on the
    // way is followed.
    const std::pair<std::string, fs::path> cases[] = {
        {(t / "bin/quillbay").string(), t / "bin/quillbay"},
        {t.path().string() + "//bin/./quillbay", t / "bin/quillbay"},
        {(t / "binlink/bin/quillbay").string(), t / "bin/quillbay"},
        {(t / "links/quillbay").string(), t / "real/gateway-tool"},
    };
    for (const auto& [path, file] : cases) EXPECT_EQ(library.gatewayDigest(path), sha256sum(file)) << path;
    // The two scripts must differ, or the cases above would pass even if the wrong file had been
    // hashed.
    EXPECT_NE(sha256sum(t / "bin/quillbay"), sha256sum(t / "real/gateway-tool"));
}
