#include "core/store/ServerDefinition.h"
#include "core/support/Failure.h"

#include "core/tests/LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quillbay;
using quillbay::testing::failureOf;
using json = nlohmann::json;

namespace {

const char* notSimple = "Cole uma URL HTTP ou um comando simples, sem credenciais, pipes ou redirecionamentos.";
const char* notOneUrl = "Use uma única URL HTTP e, se necessário, o nome de uma variável de token.";
const char* badQuoting = "Confira as aspas e use uma única linha, sem operadores de shell.";
const char* badServer = "Confira o JSON do MCP. Use stdio ou http, sem credenciais, e apenas nomes de variáveis.";

json http(const std::string& url) { return {{"type", "http"}, {"url", url}}; }

json stdio(const std::string& command, std::vector<std::string> args, std::vector<std::string> env = {}) {
    return {{"type", "stdio"}, {"command", command}, {"args", args}, {"env", env}};
}

struct Pasted {
    std::string input;
    std::string identifier;
    std::string variables;
    std::string name;
    json config;
};

std::vector<ServerDefinition> discovered(const std::string& bytes) {
    std::vector<ServerDefinition> found = ServerDefinition::discover(bytes);
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.name() < b.name(); });
    return found;
}

}  // namespace

TEST(ServerDefinition, SlugFoldsAccentsCaseAndSymbols) {
    const std::pair<std::string, std::string> cases[] = {
        {"Serviço de Ação — Écrã", "servico-de-acao-ecra"},
        {"  --Hello__World--  ", "hello-world"},
        {"Café_Crème 2.0", "cafe-creme-2-0"},
        {"ÀÉÎÕÜ ç", "aeiou-c"},
        {"İstanbul", "istanbul"},
        // Case folding, not mere lower-casing: "ß" and the "ﬁ" ligature fold to two letters.
        {"Straße", "strasse"},
        {"STRAẞE ﬁle", "strasse-file"},
        {"MCP.Linear.App", "mcp-linear-app"},
        {std::string(70, 'a'), std::string(64, 'a')},
        // Cut at 64 first, then trimmed: the hyphen left at the cut goes.
        {std::string(63, 'a') + " b", std::string(63, 'a')},
        {"!!! @@@ ---", ""},
        {"日本語", ""},
        {"", ""},
    };
    for (const auto& [source, expected] : cases) EXPECT_EQ(ServerDefinition::slug(source), expected) << source;
}

TEST(ServerDefinition, PastedTextGivesNameAndConfiguration) {
    const Pasted cases[] = {
        // HTTP URLs, named after the host
        {"https://mcp.linear.app/sse", "", "", "linear", http("https://mcp.linear.app/sse")},
        {"https://www.api.example.co/mcp", "", "", "example", http("https://www.api.example.co/mcp")},
        {"http://localhost:8080/mcp", "", "", "localhost", http("http://localhost:8080/mcp")},
        {"https://mcp.example", "", "", "mcp-example", http("https://mcp.example")},
        {"HTTPS://Docs.Example.COM/mcp", "", "", "example", http("HTTPS://Docs.Example.COM/mcp")},
        {"https://x.dev/mcp",
         "",
         " GITHUB_TOKEN ",
         "x",
         {{"type", "http"}, {"url", "https://x.dev/mcp"}, {"tokenEnv", "GITHUB_TOKEN"}}},
        {"  https://x.dev/mcp \n", "  Meu Servidor! ", "", "Meu Servidor!", http("https://x.dev/mcp")},
        // agent command lines
        {"claude mcp add --transport http linear https://mcp.linear.app/mcp", "", "", "linear",
         http("https://mcp.linear.app/mcp")},
        {"codex mcp add Figma --url https://mcp.figma.com/mcp", "", "", "figma", http("https://mcp.figma.com/mcp")},
        {"claude mcp add fs -- npx -y @modelcontextprotocol/server-filesystem /tmp", "", "", "fs",
         stdio("npx", {"-y", "@modelcontextprotocol/server-filesystem", "/tmp"})},
        {"claude mcp add --transport stdio Memória npx -y @scope/mcp", "mine", "", "mine",
         stdio("npx", {"-y", "@scope/mcp"})},
        {"codex mcp add docs uvx docs-server", "", "DOCS_TOKEN", "docs", stdio("uvx", {"docs-server"}, {"DOCS_TOKEN"})},
        // package runners
        {"npx -y @upstash/context7-mcp@latest", "", "", "context7-mcp",
         stdio("npx", {"-y", "@upstash/context7-mcp@latest"})},
        // words that only look like credentials
        {"npx -y @acme/authorization-mcp --scope bearer-tokens", "", "", "authorization-mcp",
         stdio("npx", {"-y", "@acme/authorization-mcp", "--scope", "bearer-tokens"})},
        {"npx -y @sentry/mcp", "", "", "sentry", stdio("npx", {"-y", "@sentry/mcp"})},
        {"bunx @sentry/mcp@1.0", "", "", "sentry", stdio("bunx", {"@sentry/mcp@1.0"})},
        {"npx -y @a/b/mcp", "", "", "mcp", stdio("npx", {"-y", "@a/b/mcp"})},
        {"uvx mcp-server-fetch", "", "", "mcp-server-fetch", stdio("uvx", {"mcp-server-fetch"})},
        {"python3 -m weather_server", "", "", "weather-server", stdio("python3", {"-m", "weather_server"})},
        {"/opt/node/bin/npx -y pkg", "", "", "pkg", stdio("/opt/node/bin/npx", {"-y", "pkg"})},
        // plain commands, named after the program
        {"/usr/local/bin/My_Server --port 3000", "", "", "my-server",
         stdio("/usr/local/bin/My_Server", {"--port", "3000"})},
        {"docker run -i --rm ghcr.io/github/github-mcp-server", "", "", "docker",
         stdio("docker", {"run", "-i", "--rm", "ghcr.io/github/github-mcp-server"})},
        // variables: commas, white space or both
        {"server", "", "A_TOKEN, B_KEY  C", "server", stdio("server", {}, {"A_TOKEN", "B_KEY", "C"})},
        {"server", "", "A_TOKEN,B_KEY,,C", "server", stdio("server", {}, {"A_TOKEN", "B_KEY", "C"})},
        {"server", "", "\tA_TOKEN\nB_KEY C ", "server", stdio("server", {}, {"A_TOKEN", "B_KEY", "C"})},
        // a name typed by the user is kept as typed, even when it could not be installed
        {"npx -y pkg", " Not Valid! ", "", "Not Valid!", stdio("npx", {"-y", "pkg"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        ServerDefinition definition(c.input, c.identifier, c.variables);
        EXPECT_EQ(definition.name(), c.name);
        EXPECT_EQ(json::parse(definition.json()), c.config);
    }
}

TEST(ServerDefinition, QuotingAndEscapesMakeArguments) {
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {R"(node "/path with spaces/index.js" 'a|b;c&d' "" '' x\ y)",
         {"/path with spaces/index.js", "a|b;c&d", "", "", "x y"}},
        {R"(node "it's" 'say "hi"' a"b"'c'd \$HOME "\$ \" \\" 'back\slash')",
         {"it's", "say \"hi\"", "abcd", "$HOME", "$ \" \\", "back\\slash"}},
        {"node  \t a   b ", {"a", "b"}},
        {R"(node "<>`$|;&")", {"<>`$|;&"}},
        // A shell character carrying a combining mark is one ordinary character.
        {"node a$\u0301", {"a$\u0301"}},
    };
    for (const auto& [input, args] : cases)
        EXPECT_EQ(json::parse(ServerDefinition(input, "n", "").json())["args"], json(args)) << input;
}

TEST(ServerDefinition, FileTextAndSummary) {
    ServerDefinition local("npx -y \"@scope/server fs\" /tmp", "", "ROOT");
    EXPECT_EQ(local.name(), "server-fs");
    EXPECT_EQ(local.json(), "{\n"
                            "  \"args\": [\n"
                            "    \"-y\",\n"
                            "    \"@scope/server fs\",\n"
                            "    \"/tmp\"\n"
                            "  ],\n"
                            "  \"command\": \"npx\",\n"
                            "  \"env\": [\n"
                            "    \"ROOT\"\n"
                            "  ],\n"
                            "  \"type\": \"stdio\"\n"
                            "}\n");
    EXPECT_EQ(local.summary(), "npx -y @scope/server fs /tmp");

    ServerDefinition remote("https://mcp.example.com/a/mcp", "", "TOKEN");
    EXPECT_EQ(remote.json(), "{\n"
                             "  \"tokenEnv\": \"TOKEN\",\n"
                             "  \"type\": \"http\",\n"
                             "  \"url\": \"https://mcp.example.com/a/mcp\"\n"
                             "}\n");
    EXPECT_EQ(remote.summary(), "https://mcp.example.com/a/mcp");
    EXPECT_EQ(ServerDefinition("my-server", "", "").summary(), "my-server");
}

TEST(ServerDefinition, PastedTextRefusals) {
    const std::pair<std::string, const char*> cases[] = {
        // not a simple command
        {"", notSimple},
        {"   ", notSimple},
        {"--help", notSimple},
        {"claude mcp add --scope user linear https://mcp.linear.app/mcp", notSimple},
        {"codex mcp add linear", notSimple},
        {"claude mcp add --transport http linear", notSimple},
        {"claude mcp add name --", notSimple},
        {"claude mcp add name -- --verbose", notSimple},
        {"API_KEY=secret npx pkg", notSimple},
        {"npx pkg --env=FOO", notSimple},
        {"npx pkg --api-key abc", notSimple},
        {"npx pkg --API_KEY abc", notSimple},
        {"npx pkg -apikey abc", notSimple},
        {"npx pkg -Token abc", notSimple},
        {"npx pkg --password p", notSimple},
        {"npx pkg --secret s", notSimple},
        {"npx pkg --header X", notSimple},
        {"npx pkg --Authorization x", notSimple},
        {"npx pkg -e --env", notSimple},
        {"npx pkg --bearer-token t", notSimple},
        // an HTTP authorization header or a bearer token in the arguments
        {"npx -y pkg -H 'Authorization: Bearer x'", notSimple},
        {"npx -y pkg -H \"authorization:basic eDp5\"", notSimple},
        {"npx -y pkg -H Proxy-Authorization : x", notSimple},
        {"npx -y pkg --auth 'Bearer abc'", notSimple},
        {"npx -y pkg --auth bearer abc", notSimple},
        {"npx -y pkg -H 'X-Token: BEARER\tabc'", notSimple},
        {"npx -y", notSimple},
        {"npx", notSimple},
        {"/usr/bin/uvx --offline", notSimple},
        // not one HTTP URL
        {"https://x.dev/mcp extra", notOneUrl},
        {"claude mcp add --transport http x https://a.dev/mcp extra", notOneUrl},
        {"https://", notOneUrl},
        {"https://%zz/mcp", notOneUrl},
        {"https://x.dev/a b", notOneUrl},
        // shell syntax, quoting and line breaks
        {"npx pkg | cat", badQuoting},
        {"npx pkg;ls", badQuoting},
        {"npx pkg & x", badQuoting},
        {"npx pkg > out", badQuoting},
        {"npx pkg < in", badQuoting},
        {"npx `id`", badQuoting},
        {"npx $HOME", badQuoting},
        {"https://x.dev/mcp?a=1&b=2", badQuoting},
        {"npx 'unterminated", badQuoting},
        {"npx \"open", badQuoting},
        {"npx pkg\\", badQuoting},
        {"npx a\nb", badQuoting},
        {"npx a\r\nb", badQuoting},
        {"npx a\u2028b", badQuoting},
        {"npx 'a\nb'", badQuoting},
        {"npx \"a\\\nb\"", badQuoting},
        {std::string("npx a\0b", 7), badQuoting},
        // the server definition's own rules
        {"https://x.dev/mcp?key=1", badServer},
        {"https://user:pw@x.dev/mcp", badServer},
        {"ftp://x.dev/mcp", badServer},
    };
    for (const auto& [input, message] : cases)
        EXPECT_EQ(failureOf([&input = input] { ServerDefinition(input, "", ""); }), message) << input;

    const std::tuple<std::string, std::string, const char*> withVariables[] = {
        {"https://x.dev/mcp", "A B", notOneUrl},
        {"https://x.dev/mcp", "A,B", notOneUrl},
        {"https://x.dev/mcp", "BAD-NAME", badServer},
        {"npx pkg", "GOOD, BAD-NAME", badServer},
        {"npx pkg", "1ST", badServer},
    };
    for (const auto& [input, variables, message] : withVariables)
        EXPECT_EQ(failureOf([&input = input, &variables = variables] { ServerDefinition(input, "", variables); }),
                  message)
            << variables;
}

TEST(ServerDefinition, DiscoversAcceptableMembersOfAServerMap) {
    auto found = discovered(R"({"mcpServers": {
        "GitHub Server": {"command": "npx", "args": ["-y", "@x/gh"], "env": ["GH_TOKEN"]},
        "remote": {"url": "https://x.dev/mcp"},
        "typed": {"type": "http", "url": "https://y.dev/mcp", "tokenEnv": "Y_TOKEN"},
        "values": {"command": "npx", "env": {"A": "b"}},
        "headers": {"url": "https://x.dev/mcp", "headers": {"Authorization": "Bearer t"}},
        "folder": {"command": "node", "cwd": "/tmp"},
        "sse": {"type": "sse", "url": "https://x.dev/sse"},
        "list": [1],
        "quillbay": {"command": "x"},
        "!!!": {"command": "x"}
    }})");
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].name(), "github-server");
    EXPECT_EQ(json::parse(found[0].json()), stdio("npx", {"-y", "@x/gh"}, {"GH_TOKEN"}));
    EXPECT_EQ(found[1].name(), "remote");
    EXPECT_EQ(json::parse(found[1].json()), http("https://x.dev/mcp"));
    EXPECT_EQ(found[2].name(), "typed");

    auto servers = discovered(R"({"servers": {"fs": {"type": "stdio", "command": "npx"}}})");
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(json::parse(servers[0].json()), stdio("npx", {}));

    // A map without acceptable members ends the reading, whatever else the file holds.
    EXPECT_TRUE(discovered(R"({"mcpServers": {"bad": 1},
        "name": "x/y", "remotes": [{"type": "streamable-http", "url": "https://y.dev/mcp"}]})")
                    .empty());
    // "mcpServers" wins over "servers" even when it holds nothing.
    EXPECT_TRUE(discovered(R"({"mcpServers": {}, "servers": {"fs": {"command": "npx"}}})").empty());
}

TEST(ServerDefinition, DiscoversOneDefinitionOfARegistryDescription) {
    const std::pair<std::string, std::optional<std::pair<std::string, json>>> cases[] = {
        // the first usable remote wins over packages
        {R"({"name": "app.linear/Linear", "remotes": [
            {"type": "sse", "url": "https://mcp.linear.app/sse"},
            {"type": "streamable-http", "url": "https://mcp.linear.app/mcp", "headers": []},
            {"type": "streamable-http", "url": "http://mcp.linear.app/mcp"},
            {"type": "streamable-http", "url": "https://mcp.linear.app/mcp?x=1"},
            {"type": "streamable-http", "url": "https://mcp.linear.app/mcp"}],
            "packages": [{"registryType": "npm", "identifier": "linear", "transport": {"type": "stdio"}}]})",
         std::pair{"linear", http("https://mcp.linear.app/mcp")}},
        // a placeholder in the remote falls back to the packages
        {R"({"name": "io.github.acme/Weather Tool",
            "remotes": [{"type": "streamable-http", "url": "https://{tenant}.acme.dev/mcp"}],
            "packages": [
              {"registryType": "npm", "identifier": "@acme/weather", "version": "1.2.3", "transport": {"type": "stdio"},
               "environmentVariables": [{"name": "KEY"}]},
              {"registryType": "npm", "identifier": "@acme/weather", "version": "1.2.3", "transport": {"type": "stdio"},
               "runtimeArguments": []},
              {"registryType": "npm", "identifier": "@acme/weather", "version": "1.2.3", "transport": {"type": "stdio"}}]})",
         std::pair{"weather-tool", stdio("npx", {"-y", "@acme/weather@1.2.3"})}},
        {R"({"name": "fetch", "packages": [
              {"registryType": "pypi", "identifier": "mcp-server-fetch", "version": "2025.1", "transport": {"type": "stdio"}}]})",
         std::pair{"fetch", stdio("uvx", {"mcp-server-fetch==2025.1"})}},
        // a version that is not text is ignored; a remotes list holding a non-object counts as none
        {R"({"name": "a/b", "remotes": [5, {"type": "streamable-http", "url": "https://b.dev/mcp"}],
            "packages": [{"registryType": "npm", "identifier": "b", "version": 3, "transport": {"type": "stdio"}}]})",
         std::pair{"b", stdio("npx", {"-y", "b"})}},
        // packages passed over one by one
        {R"({"name": "c", "packages": [
              {"registryType": "npm", "identifier": "c", "transport": {"type": "streamable-http"}},
              {"registryType": "npm", "identifier": "c", "transport": "stdio"},
              {"registryType": "npm", "identifier": "c", "transport": {"type": "stdio"}, "runtimeHint": "node"},
              {"registryType": "npm", "identifier": "c", "transport": {"type": "stdio"}, "packageArguments": []},
              {"registryType": "oci", "identifier": "c", "transport": {"type": "stdio"}},
              {"registryType": "npm", "identifier": "../c", "transport": {"type": "stdio"}},
              {"registryType": "npm", "identifier": "c\n", "transport": {"type": "stdio"}},
              {"registryType": "npm", "identifier": "c", "version": "1 .0", "transport": {"type": "stdio"}},
              {"registryType": "npm", "identifier": "c", "version": "", "transport": {"type": "stdio"}},
              {"registryType": "pypi", "identifier": "c-py", "transport": {"type": "stdio"}}]})",
         std::pair{"c", stdio("uvx", {"c-py"})}},
        // no usable name
        {R"({"name": "quillbay", "packages": [{"registryType": "npm", "identifier": "q", "transport": {"type": "stdio"}}]})",
         std::nullopt},
        {R"({"name": "///", "packages": [{"registryType": "npm", "identifier": "q", "transport": {"type": "stdio"}}]})",
         std::nullopt},
        {R"({"name": 7, "packages": [{"registryType": "npm", "identifier": "q", "transport": {"type": "stdio"}}]})",
         std::nullopt},
        // a "mcpServers" value that is not an object sends the reading to the registry form
        {R"({"mcpServers": [], "name": "d", "packages": [{"registryType": "npm", "identifier": "d", "transport": {"type": "stdio"}}]})",
         std::pair{"d", stdio("npx", {"-y", "d"})}},
        {R"({"name": "e", "remotes": [], "packages": []})", std::nullopt},
    };
    for (const auto& [bytes, expected] : cases) {
        SCOPED_TRACE(bytes);
        auto found = ServerDefinition::discover(bytes);
        if (!expected) {
            EXPECT_TRUE(found.empty());
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].name(), expected->first);
        EXPECT_EQ(json::parse(found[0].json()), expected->second);
    }
}

TEST(ServerDefinition, DiscoverIgnoresWhatIsNotAJsonObject) {
    for (const std::string& bytes :
         std::vector<std::string>{"not json", "", "[{\"mcpServers\": {}}]", "\"x\"", "42", "{\"name\": \"x\"",
                                  std::string("{\"name\": \"\xff\"}"), std::string(600, '[') + std::string(600, ']')})
        EXPECT_TRUE(ServerDefinition::discover(bytes).empty()) << bytes;
}
