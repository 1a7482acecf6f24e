#include "core/store/ServerConfig.h"
#include "core/support/Failure.h"

#include <gtest/gtest.h>

using namespace quillbay;
using json = nlohmann::json;

namespace {

const char* badServer = "Confira o JSON do MCP. Use stdio ou http, sem credenciais, e apenas nomes de variáveis.";

}  // namespace

TEST(ServerConfig, NormalisesValidDefinitions) {
    const std::pair<std::string, json> cases[] = {
        {R"({"type":"stdio","command":"  npx  "})",
         {{"type", "stdio"}, {"command", "npx"}, {"args", json::array()}, {"env", json::array()}}},
        {R"({"type":"stdio","command":"node","args":["a b","line\nbreak",""],"env":["API_KEY","_x1"]})",
         {{"type", "stdio"}, {"command", "node"}, {"args", {"a b", "line\nbreak", ""}}, {"env", {"API_KEY", "_x1"}}}},
        {R"({"type":"stdio","command":"\tuvx ","args":[],"env":[]})",
         {{"type", "stdio"}, {"command", "uvx"}, {"args", json::array()}, {"env", json::array()}}},
        {R"({"type":"http","url":"HTTPS://Example.com/mcp"})", {{"type", "http"}, {"url", "HTTPS://Example.com/mcp"}}},
        {R"({"type":"http","url":"https://x.dev/mcp","tokenEnv":"TOKEN"})",
         {{"type", "http"}, {"url", "https://x.dev/mcp"}, {"tokenEnv", "TOKEN"}}},
        {R"({"type":"http","url":"http://localhost:8080/sse"})",
         {{"type", "http"}, {"url", "http://localhost:8080/sse"}}},
        {R"({"type":"http","url":"http://[::1]:3000"})", {{"type", "http"}, {"url", "http://[::1]:3000"}}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(serverConfig(text), expected) << text;
}

TEST(ServerConfig, RefusesBrokenRulesWithOneSentence) {
    const std::string cases[] = {
        R"([])",
        R"([{"type":"stdio","command":"npx"}])",
        R"({})",
        R"({"command":"npx"})",
        R"({"type":"STDIO","command":"npx"})",
        R"({"type":"Http","url":"https://x"})",
        R"({"type":"sse","url":"https://x"})",
        R"({"type":1})",
        // local command
        R"({"type":"stdio"})",
        R"({"type":"stdio","command":5})",
        R"({"type":"stdio","command":"   "})",
        R"({"type":"stdio","command":"npx\n"})",
        R"({"type":"stdio","command":"npx\u2028"})",
        R"({"type":"stdio","command":"a\u0000b"})",
        R"({"type":"stdio","command":"npx","cwd":"/tmp"})",
        R"({"type":"stdio","command":"npx","url":"https://x"})",
        R"({"type":"stdio","command":"npx","args":"-y"})",
        R"({"type":"stdio","command":"npx","args":[1]})",
        R"({"type":"stdio","command":"npx","args":null})",
        R"({"type":"stdio","command":"npx","args":["a\u0000"]})",
        R"({"type":"stdio","command":"npx","env":{"API_KEY":"secret"}})",
        R"({"type":"stdio","command":"npx","env":["API_KEY=secret"]})",
        R"({"type":"stdio","command":"npx","env":["1KEY"]})",
        R"({"type":"stdio","command":"npx","env":["KEY\n"]})",
        R"({"type":"stdio","command":"npx","env":["KÉY"]})",
        R"({"type":"stdio","command":"npx","env":[""]})",
        R"({"type":"stdio","command":"npx","env":[7]})",
        // HTTP endpoint
        R"({"type":"http"})",
        R"({"type":"http","url":5})",
        R"({"type":"http","url":"https://user:pass@x.dev/mcp"})",
        R"({"type":"http","url":"https://user@x.dev/mcp"})",
        R"({"type":"http","url":"https://x.dev/mcp?key=1"})",
        R"({"type":"http","url":"https://x.dev/mcp?"})",
        R"({"type":"http","url":"https://x.dev/mcp#frag"})",
        R"({"type":"http","url":"https://x.dev/mcp#"})",
        R"({"type":"http","url":"ftp://x.dev/mcp"})",
        R"({"type":"http","url":"ws://x.dev/mcp"})",
        R"({"type":"http","url":"https:///mcp"})",
        R"({"type":"http","url":"https://"})",
        R"({"type":"http","url":"x.dev/mcp"})",
        R"({"type":"http","url":"https://exa mple.dev"})",
        R"({"type":"http","url":" https://x.dev"})",
        R"({"type":"http","url":"https://x.dev","headers":{"Authorization":"Bearer t"}})",
        R"({"type":"http","url":"https://x.dev","command":"npx"})",
        R"({"type":"http","url":"https://x.dev","tokenEnv":"BAD-NAME"})",
        R"({"type":"http","url":"https://x.dev","tokenEnv":"TOKEN\n"})",
        R"({"type":"http","url":"https://x.dev","tokenEnv":5})",
    };
    for (const auto& text : cases) {
        try {
            serverConfig(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const Failure& failure) {
            EXPECT_STREQ(failure.what(), badServer) << text;
        }
    }
}

TEST(ServerConfig, TextThatIsNotJsonFailsWithTheReadersError) {
    for (std::string text : {R"("npx")", "42", "true", "null", "not json", "", R"({"type":"stdio",)"})
        EXPECT_THROW(serverConfig(text), JsonSyntaxError) << text;
}

TEST(ServerConfig, FileTextIsPrettySortedAndEndsWithOneBreak) {
    json local = serverConfig(R"({"env":["TOKEN"],"command":" npx ","type":"stdio"})");
    EXPECT_EQ(serverFileText(local), "{\n"
                                     "  \"args\": [],\n"
                                     "  \"command\": \"npx\",\n"
                                     "  \"env\": [\n"
                                     "    \"TOKEN\"\n"
                                     "  ],\n"
                                     "  \"type\": \"stdio\"\n"
                                     "}\n");
    json remote = serverConfig(R"({"url":"https://x.dev/a/mcp","type":"http"})");
    EXPECT_EQ(serverFileText(remote), "{\n  \"type\": \"http\",\n  \"url\": \"https://x.dev/a/mcp\"\n}\n");
    EXPECT_EQ(serverConfig(serverFileText(local)), local);
}
