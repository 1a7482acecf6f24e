/*
 * Runs GatewayAuthentication against a shell script that plays the gateway tool, and checks the
 * login status or the failure text that comes back. The fixture writes the script, takes its
 * SHA-256 and gives both to the runner, so the check made before a start accepts it. The script
 * notes its arguments, folder and PATH in files and then runs the body chosen by the test. In the
 * login tests a file named opened joins the two sides: the callback writes it and the script waits
 * for it. The script has one fixed path, so a new runner replaces the script of the one before.
 */
#include "core/agents/GatewayAuthentication.h"

#include "core/support/Cancelled.h"
#include "core/support/Failure.h"
#include "core/tests/LibraryTestSupport.h"
#include "core/tests/agents/TemporaryLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <system_error>

using namespace quillbay;
using namespace std::chrono_literals;
using quillbay::testing::failureOf;
using quillbay::testing::quoted;
using quillbay::testing::readText;
using quillbay::testing::sha256sum;

namespace {

// Expected when shippedPath names the very path being run. The next text is for the same failures
// when it names another path or none.
const std::string shippedProblem = "Confira a instalação da CLI e do Node.js em Agentes → Acesso.";
const std::string externalProblem =
    "Em Agentes → Acesso, escolha Usar CLI do app ou atualize a CLI externa e o Node.js.";
// Covers three refusals made before a start: a checksum that does not match, a file that is not
// there, and an item whose body has a tokenEnv.
const std::string changedTool = "A CLI mudou ou está ausente. Revise e aplique o acesso em Agentes.";
// Expected when the authorization address is refused, and when the open callback returns false or
// throws.
const std::string unopened = "Não foi possível abrir a autorização no navegador.";
// The same address as in the body of notion(). Login hands it to the tool as an argument, so the
// two must change together.
const std::string endpoint = "https://mcp.notion.com/mcp";

// The name and the title differ in letter case, which shows that the arguments and failure texts
// use the name "notion" and not the title "Notion".
Item notion() {
    Item item{};
    item.kind = Kind::mcps;
    item.name = "notion";
    item.title = "Notion";
    item.body = R"({"type":"http","url":"https://mcp.notion.com/mcp"})";
    return item;
}

// Returns the pieces that end in a line feed, so "a\nb\n" gives a and b. Text after the last line
// feed is dropped, and an empty line stays as an empty string, which keeps an empty argument
// visible in the record.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        result.push_back(text.substr(start, end - start));
    return result;
}

}  // namespace

// A stand-in gateway tool: a shell script that records how it was started, then runs the body given.
class GatewayAuthenticationTest : public TemporaryLibrary {
protected:
    // The base class goes first because library and folder are used right after it. The user
    // folder has to exist since the tool is started in it.
    void SetUp() override {
        TemporaryLibrary::SetUp();
        std::filesystem::create_directories(library->user());
        ::mkdir((folder / "tool").c_str(), 0700);
    }

    // The tool has a folder of its own, because that folder is expected at the front of the PATH
    // the tool receives.
    std::filesystem::path tool() const { return folder / "tool" / "quillbay"; }
    std::filesystem::path record(const std::string& name) const { return folder / name; }

    // The runner for a tool running `body`, with short time limits so a stuck run cannot hold the tests.
    GatewayAuthentication runner(const std::string& body) {
        // One argument goes on each line, and quoting "$@" keeps an argument with spaces whole.
        // The line on the error stream runs in every test here, so the passing cases also show
        // that diagnostics do not spoil the answer. The body comes last and thereby sets the exit
        // status of the script.
        write(tool(), "#!/bin/sh\n"
                      "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > " +
                          quoted(record("args").string()) +
                          "\n"
                          "pwd > " +
                          quoted(record("pwd").string()) +
                          "\n"
                          "printf '%s\\n' \"$PATH\" > " +
                          quoted(record("path").string()) +
                          "\n"
                          "echo 'tool diagnostics' >&2\n" +
                          body + "\n");
        ::chmod(tool().c_str(), 0700);
        // The digest is taken once the script is in its final form. Calling runner again with
        // another body rewrites the same file, after which the checksum held by an earlier object
        // no longer fits; use one runner before making the next.
        GatewayAuthentication runner(*library, tool().string(), sha256sum(tool()));
        // The first limit is for status and the second for login.
        runner.timeLimits = {5s, 5s};
        runner.grace = 200ms;
        runner.shippedPath = [] { return std::nullopt; };  // the process-wide shipped tool stays unasked
        return runner;
    }

    // Waits (a few seconds at most) for the test's `open` callback to have been called.
    std::string waitForOpened() const {
        // Gives up after 100 rounds of 0.05 s, about 5 s. The loop ends quietly in that case too,
        // so a body that must know whether the file came has to test for it again.
        return "i=0; while [ ! -e " + quoted(record("opened").string()) +
               " ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i+1)); done\n";
    }

    // An `open` that records the URL and lets the waiting tool go on.
    std::function<bool(const std::string&)> opener(bool answer = true) {
        // The callback holds the fixture's address and must not outlive the test, while the answer
        // is copied. The file is written even for a false answer, so the tool goes on and prints
        // its status, and a failure can then come only from the answer.
        return [this, answer](const std::string& url) {
            opened.push_back(url);
            write(record("opened"), url);
            return answer;
        };
    }

    // Addresses in the order they were passed to the callback. Tests that run several logins clear
    // it between them, along with the opened file where the tool should really wait.
    std::vector<std::string> opened;
};

TEST_F(GatewayAuthenticationTest, StatusStatesAndTheirTexts) {
    // Ties a status to the word the tool prints and to the label the user reads.
    struct Case {
        GatewayLoginStatus status;
        std::string raw;
        std::string label;
    };
    const std::vector<Case> cases{
        {GatewayLoginStatus::disconnected, "disconnected", "Sem login compartilhado"},
        {GatewayLoginStatus::connected, "connected", "Login salvo"},
        {GatewayLoginStatus::expired, "expired", "Expirado · renovação automática no próximo uso, se disponível"},
        {GatewayLoginStatus::inactive, "inactive", "Configuração alterada · entre novamente"},
    };
    for (const Case& c : cases) {
        // The word is checked in both directions, so a new status needs its text in rawValue and
        // in gatewayLoginStatus alike.
        EXPECT_EQ(rawValue(c.status), c.raw);
        EXPECT_EQ(gatewayLoginStatus(c.raw), c.status);
        EXPECT_EQ(label(c.status), c.label);
        // With and without the final line feed.
        EXPECT_EQ(runner("printf '{\"id\":\"notion\",\"status\":\"" + c.raw + "\"}\\n'").status(notion()), c.status);
        // The members are also swapped here, so their order must not matter.
        EXPECT_EQ(runner("printf '{\"status\":\"" + c.raw + "\",\"id\":\"notion\"}'").status(notion()), c.status);
    }
    // The words are matched with their letter case.
    EXPECT_EQ(gatewayLoginStatus("Connected"), std::nullopt);
}

TEST_F(GatewayAuthenticationTest, StatusRunsTheToolWithItsArgumentsFolderAndPath) {
    EXPECT_EQ(runner("printf '{\"id\":\"notion\",\"status\":\"connected\"}'").status(notion()),
              GatewayLoginStatus::connected);
    // The argument list is compared as a whole, so an extra or reordered argument fails too.
    EXPECT_EQ(lines(readText(record("args"))),
              (std::vector<std::string>{"oauth", "status", "notion", "--home", library->home().string()}));
    EXPECT_EQ(readText(record("pwd")), library->user().string() + "\n");
    const char* inherited = std::getenv("PATH");
    // An unset PATH and an empty one both fall back to /usr/bin:/bin.
    std::string rest = inherited && *inherited ? inherited : "/usr/bin:/bin";
    EXPECT_EQ(readText(record("path")),
              tool().parent_path().string() + ":/home/linuxbrew/.linuxbrew/bin:/usr/local/bin:" + rest + "\n");
}

TEST_F(GatewayAuthenticationTest, AnswersThatAreNotOneStatusForThisServerGiveTheGenericText) {
    // A status counts when the output is a single object with exactly id and status, the id is the
    // one asked for, the status is known and the tool exits with 0. The bodies break these one at
    // a time; some print a perfect answer and then exit with 1 or add a second object. The object
    // is 36 bytes long, so 65,501 blanks make 65,537, one more than is read.
    const std::vector<std::string> bodies{
        "printf '{\"id\":\"linear\",\"status\":\"connected\"}'",
        "printf '{\"id\":\"notion\",\"status\":\"unknown\"}'",
        "printf '{\"id\":\"notion\"}'",
        "printf '{\"id\":\"notion\",\"status\":\"connected\",\"n\":1}'",
        "printf '{\"id\":\"notion\",\"status\":\"connected\"}'; exit 1",
        "printf 'checking notion\\n{\"id\":\"notion\",\"status\":\"connected\"}\\n'",
        "printf '{\"id\":\"notion\",\"status\":\"connected\"}\\n{\"id\":\"notion\",\"status\":\"connected\"}\\n'",
        "printf '[\"notion\",\"connected\"]'",
        "printf '\"connected\"'",
        "true",
        "kill -9 $$",
        // 65,537 bytes that would decode.
        "printf '{\"id\":\"notion\",\"status\":\"connected\"}'; head -c 65501 /dev/zero | tr '\\0' ' '",
    };
    for (const std::string& body : bodies)
        EXPECT_EQ(failureOf([&] { runner(body).status(notion()); }), externalProblem) << body;

    // 65,536 bytes are still read.
    EXPECT_EQ(runner("printf '{\"id\":\"notion\",\"status\":\"connected\"}'; head -c 65500 /dev/zero | tr '\\0' ' '")
                  .status(notion()),
              GatewayLoginStatus::connected);

    // The application's own tool points to its installation instead.
    GatewayAuthentication shipped = runner("exit 1");
    // The function reads the path when called, so it matches the tool being run; the assignment
    // below names another path and brings the external text back.
    shipped.shippedPath = [&] { return std::optional<std::string>(shipped.path); };
    EXPECT_EQ(failureOf([&] { shipped.status(notion()); }), shippedProblem);
    shipped.shippedPath = [] { return std::optional<std::string>("/elsewhere/quillbay"); };
    EXPECT_EQ(failureOf([&] { shipped.status(notion()); }), externalProblem);
}

TEST_F(GatewayAuthenticationTest, AStopRequestEndsALoginAtOnce) {
    GatewayAuthentication hanging = runner("sleep 30");
    hanging.timeLimits = {10s, 10s};  // a stop that went unheard ends as a Failure instead
    // The stop is requested before login begins, so the test needs no second thread and no timing.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(hanging.login(
                     notion(), [](const std::string&) { return true; }, stop.get_token()),
                 Cancelled);
}

TEST_F(GatewayAuthenticationTest, ErrorCodesWinOverTheExitStatus) {
    // With exit status 0 the run looks like a success and with 3 like a plain failure; the printed
    // code has to decide in both. Two of the texts also carry the name of the server.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"approval", "O acesso mudou. Revise e aplique o servidor em Agentes."},
        {"issuer", "Emissor diferente. Confira a origem e use quillbay oauth login ID ORIGEM no Terminal."},
        {"timeout", "Tempo esgotado. Tente novamente e autorize em até três minutos."},
        {"token", "O servidor retornou uma credencial incompatível. Confira o provedor OAuth."},
        {"exchange", "Falha ao trocar o código de autorização. Inicie outro login em notion."},
        {"storage", "Não foi possível salvar o login. Confira o acesso do agente e as permissões da pasta local."},
        {"denied", "Autorização recusada ou retorno inválido. Confira o consentimento."},
        {"network",
         "Não foi possível concluir o login em notion. Confira a conexão e a configuração OAuth do servidor."},
    };
    for (const auto& [code, message] : cases)
        for (const std::string exit : {"0", "3"})
            EXPECT_EQ(failureOf([&, &code = code] {
                          runner("printf '{\"error\":\"" + code + "\"}\\n'; exit " + exit).status(notion());
                      }),
                      message)
                << code << " " << exit;
}

TEST_F(GatewayAuthenticationTest, AnItemWithoutEndpointOrAChangedToolIsRefusedBeforeStarting) {
    GatewayAuthentication good = runner("printf '{\"id\":\"notion\",\"status\":\"connected\"}'");

    // The tool itself is intact here; the tokenEnv member alone causes the refusal.
    Item tokened = notion();
    tokened.body = R"({"type":"http","url":"https://mcp.notion.com/mcp","tokenEnv":"NOTION_TOKEN"})";
    EXPECT_EQ(failureOf([&] { good.status(tokened); }), changedTool);

    GatewayAuthentication changed = good;
    changed.checksum = std::string(64, '0');
    EXPECT_EQ(failureOf([&] { changed.status(notion()); }), changedTool);

    GatewayAuthentication missing = good;
    missing.path = (folder / "none" / "quillbay").string();
    EXPECT_EQ(failureOf([&] { missing.login(notion(), opener()); }), changedTool);
    // The script writes this file before anything else, so its absence proves that none of the
    // three refusals started the tool. It has to be checked before the script is replaced below.
    EXPECT_FALSE(std::filesystem::exists(record("args")));
    EXPECT_TRUE(opened.empty());

    // A tool that passes the check but cannot be started: the platform's error.
    write(tool(), "#!/nonexistent/interpreter\n");
    GatewayAuthentication unstartable = good;
    // The new digest gets the file past the check, so the error comes from the start itself.
    unstartable.checksum = sha256sum(tool());
    EXPECT_THROW(unstartable.status(notion()), std::system_error);
}

TEST_F(GatewayAuthenticationTest, LoginOpensTheAuthorizationWhileTheToolWaits) {
    // The status is printed only if the callback wrote its file while the script was running. A
    // login that waited for the tool to end before opening the address would get no status.
    GatewayAuthentication authentication = runner(
        "printf '{\"authorize\":\"https://auth.example.com/authorize?client=q&state=1\"}\\n'\n" + waitForOpened() +
        "[ -e " + quoted(record("opened").string()) + " ] && printf '{\"id\":\"notion\",\"status\":\"connected\"}\\n'");
    EXPECT_EQ(authentication.login(notion(), opener()), GatewayLoginStatus::connected);
    EXPECT_EQ(opened, std::vector<std::string>{"https://auth.example.com/authorize?client=q&state=1"});
    EXPECT_EQ(lines(readText(record("args"))),
              (std::vector<std::string>{"oauth", "login-app", "notion", endpoint, "--home", library->home().string()}));
}

TEST_F(GatewayAuthenticationTest, LoginAuthorizationAddresses) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"https://auth.example.com/a", true},          {"http://127.0.0.1:8123/callback", true},
        {"http://[::1]:8123/callback", true},          {"http://localhost:8123/callback", false},
        {"http://127.0.0.2/callback", false},          {"https://user@auth.example.com/a", false},
        {"https://:secret@auth.example.com/a", false}, {"https:///a", false},
        {"ftp://auth.example.com/a", false},           {"auth.example.com/a", false},
        {"https://auth example.com", false},
    };
    for (const auto& [url, accepted] : cases) {
        opened.clear();
        // A file left by the previous address would release the tool before this login had opened
        // anything.
        std::filesystem::remove(record("opened"));
        GatewayAuthentication authentication =
            runner("printf '{\"authorize\":\"" + url + "\"}\\n'\n" + waitForOpened() +
                   "printf '{\"id\":\"notion\",\"status\":\"expired\"}'");
        if (accepted) {
            // The tool ends with expired, so login has to return what was printed and not a fixed
            // connected.
            EXPECT_EQ(authentication.login(notion(), opener()), GatewayLoginStatus::expired) << url;
            EXPECT_EQ(opened, std::vector<std::string>{url});
        } else {
            EXPECT_EQ(failureOf([&] { authentication.login(notion(), opener()); }), unopened) << url;
            EXPECT_TRUE(opened.empty()) << url;
        }
    }
}

TEST_F(GatewayAuthenticationTest, LoginFailures) {
    // The browser did not open it; a callback that throws counts the same.
    GatewayAuthentication authentication =
        runner("printf '{\"authorize\":\"https://auth.example.com/a\"}\\n'\n" + waitForOpened() +
               "printf '{\"id\":\"notion\",\"status\":\"connected\"}'");
    EXPECT_EQ(failureOf([&] { authentication.login(notion(), opener(false)); }), unopened);
    // This callback writes no file, but the one from the run above is still there, so the tool
    // does not wait.
    EXPECT_EQ(failureOf([&] {
                  authentication.login(notion(), [](const std::string&) -> bool { throw std::runtime_error("no"); });
              }),
              unopened);
    // An int is not a std::exception, so catching that type alone would let it through.
    EXPECT_EQ(failureOf([&] { authentication.login(notion(), [](const std::string&) -> bool { throw 42; }); }),
              unopened);

    // A log line first: the browser never opens and the run ends with the generic text.
    opened.clear();
    EXPECT_EQ(failureOf([&] {
                  runner("printf 'starting\\n{\"authorize\":\"https://auth.example.com/a\"}\\n"
                         "{\"id\":\"notion\",\"status\":\"connected\"}'")
                      .login(notion(), opener());
              }),
              externalProblem);
    EXPECT_TRUE(opened.empty());

    // A final status without any authorization, or an authorization never ended by a line feed.
    EXPECT_EQ(failureOf([&] {
                  runner("printf '{\"id\":\"notion\",\"status\":\"connected\"}\\n'").login(notion(), opener());
              }),
              externalProblem);
    // Without the line feed the line is not complete, so the address is not opened even though the
    // object is whole.
    EXPECT_EQ(
        failureOf([&] { runner("printf '{\"authorize\":\"https://auth.example.com/a\"}'").login(notion(), opener()); }),
        externalProblem);
    EXPECT_TRUE(opened.empty());

    // After opening, the error object decides.
    std::filesystem::remove(record("opened"));
    EXPECT_EQ(failureOf([&] {
                  runner("printf '{\"authorize\":\"https://auth.example.com/a\"}\\n'\n" + waitForOpened() +
                         "printf '{\"error\":\"exchange\"}\\n'; exit 2")
                      .login(notion(), opener());
              }),
              "Falha ao trocar o código de autorização. Inicie outro login em notion.");
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(GatewayAuthenticationTest, ARunStoppedByItsTimeLimitIsJudgedOnWhatItPrinted) {
    // Half an object is printed before the limit of 300 ms, so there is nothing to decode.
    GatewayAuthentication stuck = runner("printf '{\"id\":\"notion\",'; sleep 30");
    stuck.timeLimits = {300ms, 5s};
    EXPECT_EQ(failureOf([&] { stuck.status(notion()); }), externalProblem);

    // A complete status is still refused: the run did not end by itself.
    GatewayAuthentication finished = runner("printf '{\"id\":\"notion\",\"status\":\"connected\"}'; sleep 30");
    finished.timeLimits = {300ms, 5s};
    EXPECT_EQ(failureOf([&] { finished.status(notion()); }), externalProblem);

    // The login has its own limit, and an error printed before the stop still names its cause.
    GatewayAuthentication waiting =
        runner("printf '{\"authorize\":\"https://auth.example.com/a\"}\\n{\"error\":\"timeout\"}'; sleep 30");
    // The limits are reversed against the two runs above: if login used the status limit, it would
    // wait 5 s.
    waiting.timeLimits = {5s, 300ms};
    EXPECT_EQ(failureOf([&] { waiting.login(notion(), opener()); }),
              "Tempo esgotado. Tente novamente e autorize em até três minutos.");
    // The limit for login is 270 s, longer than the three minutes named in the timeout text.
    EXPECT_EQ(GatewayAuthentication::standardLimits, (GatewayAuthentication::TimeLimits{15s, 270s}));
}
