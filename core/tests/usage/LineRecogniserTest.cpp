#include "core/usage/LineRecogniser.h"
#include "core/tests/usage/UsageFixture.h"
#include "core/usage/SessionScan.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

namespace quillbay {
namespace {

using namespace testing;
using Kind = UsageEvent::Kind;

const UsageTime start = at("2026-12-12T00:00:00Z");
const UsageTime now = at("2026-12-19T12:00:00Z");
const std::string t1 = "2026-12-18T10:00:00.250Z";
const std::string t2 = "2026-12-18T11:00:00Z";

struct Expected {
    Kind kind;
    std::string name;
    std::optional<std::string> tool;
    std::optional<bool> failed;
    std::string date = t1;
};

struct Case {
    const char* what;
    Agent agent;
    std::vector<std::string> lines;
    std::vector<Expected> events;
    bool partial = false;
};

std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.what; }

const std::string skillPath = "/home/u/.codex/skills/pdf/SKILL.md";
json args(json fields) { return fields; }

std::vector<Case> cases() {
    using A = Agent;
    std::string longId(256, 'i'), tooLongId(257, 'i'), server128(128, 's'), server129(129, 's');
    json tag = json::array(
        {{{"type", "input_text"}, {"text", "<skill>\n<name>pdf</name>\n<path>" + skillPath + "</path>\nbody"}}});
    json twoTags = tag;
    twoTags.push_back(tag[0]);
    json lateTag =
        json::array({{{"type", "input_text"}, {"text", "see <skill><name>pdf</name><path>" + skillPath + "</path>"}}});
    return {
        // Codex mcp_tool_call_end outcomes.
        {"Err wins over Ok",
         A::codex,
         {toolCallEnd(t1, "c1", "github", "create_issue", json{{"Err", "x"}, {"Ok", json::object()}})},
         {{Kind::mcp, "github", "create_issue", true}}},
        {"Ok with isError true",
         A::codex,
         {toolCallEnd(t1, "c1", "github", "list", json{{"Ok", {{"isError", true}}}})},
         {{Kind::mcp, "github", "list", true}}},
        {"Ok with is_error false",
         A::codex,
         {toolCallEnd(t1, "c1", "github", "list", json{{"Ok", {{"is_error", false}}}})},
         {{Kind::mcp, "github", "list", false}}},
        {"Ok not an object",
         A::codex,
         {toolCallEnd(t1, "c1", "github", "list", json{{"Ok", 3}})},
         {{Kind::mcp, "github", "list", std::nullopt}}},
        {"no result",
         A::codex,
         {toolCallEnd(t1, "c1", "github", "list", std::nullopt)},
         {{Kind::mcp, "github", "list", std::nullopt}}},
        {"invocation missing",
         A::codex,
         {codexLine(t1, "event_msg", {{"type", "mcp_tool_call_end"}, {"call_id", "c1"}})},
         {}},
        // Codex item_completed.
        {"completed but result isError",
         A::codex,
         {codexLine(t1, "event_msg",
                    {{"type", "item_completed"},
                     {"item",
                      {{"type", "McpToolCall"},
                       {"id", "i1"},
                       {"server", "linear"},
                       {"tool", "search"},
                       {"status", "completed"},
                       {"result", {{"isError", true}}}}}})},
         {{Kind::mcp, "linear", "search", true}}},
        {"completed",
         A::codex,
         {codexLine(t1, "event_msg",
                    {{"type", "item_completed"},
                     {"item",
                      {{"type", "McpToolCall"},
                       {"id", "i1"},
                       {"server", "linear"},
                       {"tool", "search"},
                       {"status", "completed"}}}})},
         {{Kind::mcp, "linear", "search", false}}},
        {"status failed",
         A::codex,
         {codexLine(t1, "event_msg",
                    {{"type", "item_completed"},
                     {"item",
                      {{"type", "McpToolCall"},
                       {"id", "i1"},
                       {"server", "linear"},
                       {"tool", "search"},
                       {"status", "failed"}}}})},
         {{Kind::mcp, "linear", "search", true}}},
        {"no status, no flag",
         A::codex,
         {codexLine(t1, "event_msg",
                    {{"type", "item_completed"},
                     {"item", {{"type", "McpToolCall"}, {"id", "i1"}, {"server", "linear"}, {"tool", "search"}}}})},
         {{Kind::mcp, "linear", "search", std::nullopt}}},
        {"item of another type",
         A::codex,
         {codexLine(t1, "event_msg",
                    {{"type", "item_completed"},
                     {"item", {{"type", "AgentMessage"}, {"id", "i1"}, {"server", "linear"}, {"tool", "search"}}}})},
         {}},
        // Codex function calls.
        {"namespace and name",
         A::codex,
         {functionCall(t1, "f1", "create_issue", std::nullopt, "mcp__github")},
         {{Kind::mcp, "github", "create_issue", std::nullopt}}},
        {"prefixed name",
         A::codex,
         {functionCall(t1, "f1", "mcp__github__create_issue")},
         {{Kind::mcp, "github", "create_issue", std::nullopt}}},
        {"tool holding two underscores",
         A::codex,
         {functionCall(t1, "f1", "mcp__github__a__b")},
         {{Kind::mcp, "github", "a__b", std::nullopt}}},
        {"empty server", A::codex, {functionCall(t1, "f1", "mcp____tool")}, {}},
        {"no second separator", A::codex, {functionCall(t1, "f1", "mcp__github")}, {}},
        {"sed with a quoted range",
         A::codex,
         {functionCall(t1, "f1", "exec_command", args({{"cmd", "sed -n '1,200p' " + skillPath}}).dump())},
         {{Kind::read, "pdf", std::nullopt, std::nullopt}}},
        {"cat piped into head",
         A::codex,
         {functionCall(t1, "f1", "exec_command", args({{"cmd", "cat " + skillPath + " | head"}}).dump())},
         {}},
        {"shell command member",
         A::codex,
         {functionCall(t1, "f1", "shell_command", args({{"command", "head -n 20 \"" + skillPath + "\""}}).dump())},
         {{Kind::read, "pdf", std::nullopt, std::nullopt}}},
        {"cmd not a string is not replaced",
         A::codex,
         {functionCall(t1, "f1", "shell_command",
                       args({{"cmd", json::array({"cat"})}, {"command", "cat " + skillPath}}).dump())},
         {}},
        {"read_file",
         A::codex,
         {functionCall(t1, "f1", "read_file", args({{"file_path", skillPath}}).dump())},
         {{Kind::read, "pdf", std::nullopt, std::nullopt}}},
        {"arguments not JSON", A::codex, {functionCall(t1, "f1", "read_file", "{\"file_path\": \"" + skillPath)}, {}},
        {"arguments holding a number beyond 64 bits",
         A::codex,
         {functionCall(t1, "f1", "shell_command",
                       R"({"command":"cat /x/skills/pdf/SKILL.md","n":18446744073709551616})")},
         {{Kind::read, "pdf", std::nullopt, std::nullopt}}},
        {"another tool's arguments",
         A::codex,
         {functionCall(t1, "f1", "apply_patch", args({{"file_path", skillPath}}).dump())},
         {}},
        // Codex skill tags.
        {"skill tag",
         A::codex,
         {codexLine(t1, "response_item", {{"type", "message"}, {"role", "user"}, {"content", tag}})},
         {{Kind::skill, "pdf", std::nullopt, std::nullopt}}},
        {"two tags of one skill",
         A::codex,
         {codexLine(t1, "response_item", {{"type", "message"}, {"role", "user"}, {"content", twoTags}})},
         {{Kind::skill, "pdf", std::nullopt, std::nullopt}}},
        {"tag after other text",
         A::codex,
         {codexLine(t1, "response_item", {{"type", "message"}, {"role", "user"}, {"content", lateTag}})},
         {}},
        {"assistant's tag",
         A::codex,
         {codexLine(t1, "response_item", {{"type", "message"}, {"role", "assistant"}, {"content", tag}})},
         {}},
        // Gateway re-attribution.
        {"gateway call",
         A::codex,
         {functionCall(t1, "f1", "mcp__quillbay__github__create_issue")},
         {{Kind::mcp, "github", "create_issue", std::nullopt}}},
        {"gateway prefix with a capital",
         A::codex,
         {functionCall(t1, "f1", "mcp__quillbay__GitHub__create_issue")},
         {{Kind::mcp, "quillbay", "GitHub__create_issue", std::nullopt}}},
        {"own tool of the gateway",
         A::codex,
         {functionCall(t1, "f1", "mcp__quillbay__search_memories")},
         {{Kind::mcp, "quillbay", "search_memories", std::nullopt}}},
        // Outcomes completed later, and the first date kept.
        {"outcome later",
         A::codex,
         {functionCall(t1, "c1", "mcp__github__list"),
          toolCallEnd(t2, "c1", "github", "list", json{{"Ok", json::object()}})},
         {{Kind::mcp, "github", "list", false, t1}}},
        {"outcome first, sighting later",
         A::codex,
         {toolCallEnd(t1, "c1", "github", "list", json{{"Err", 1}}), functionCall(t2, "c1", "mcp__github__other")},
         {{Kind::mcp, "github", "list", true, t1}}},
        // Claude Code.
        {"skill tool",
         A::claude,
         {toolUse(t1, "u1", "Skill", {{"skill", "pdf"}})},
         {{Kind::skill, "pdf", std::nullopt, std::nullopt}}},
        {"skill without input", A::claude, {toolUse(t1, "u1", "Skill", "pdf")}, {}},
        {"mcp tool",
         A::claude,
         {toolUse(t1, "u1", "mcp__github__create_issue")},
         {{Kind::mcp, "github", "create_issue", std::nullopt}}},
        {"own file tool on SKILL.md", A::claude, {toolUse(t1, "u1", "Read", {{"file_path", skillPath}})}, {}},
        {"error result later",
         A::claude,
         {toolUse(t1, "u1", "mcp__github__list"), toolResult(t2, "u1", true)},
         {{Kind::mcp, "github", "list", true}}},
        {"result without is_error",
         A::claude,
         {toolUse(t1, "u1", "Skill", {{"skill", "pdf"}}), toolResult(t2, "u1", std::nullopt)},
         {{Kind::skill, "pdf", std::nullopt, false}}},
        {"result before its call",
         A::claude,
         {toolResult(t1, "u1", true), toolUse(t2, "u1", "mcp__github__list")},
         {{Kind::mcp, "github", "list", std::nullopt, t2}}},
        {"outcome never",
         A::claude,
         {toolUse(t1, "u1", "mcp__github__list")},
         {{Kind::mcp, "github", "list", std::nullopt}}},
        {"content holding a non-object",
         A::claude,
         {json{{"timestamp", t1},
               {"type", "assistant"},
               {"message",
                {{"content", json::array({"x", {{"type", "tool_use"}, {"id", "u1"}, {"name", "mcp__a__b"}}})}}}}
              .dump()},
         {}},
        {"Codex shape in a Claude scan", A::claude, {functionCall(t1, "f1", "mcp__github__list")}, {}},
        // The add rules.
        {"id of 256 bytes",
         A::claude,
         {toolUse(t1, longId, "mcp__github__list")},
         {{Kind::mcp, "github", "list", std::nullopt}}},
        {"id of 257 bytes", A::claude, {toolUse(t1, tooLongId, "mcp__github__list")}, {}},
        {"server of 128 bytes",
         A::claude,
         {toolUse(t1, "u1", "mcp__" + server128 + "__list")},
         {{Kind::mcp, server128, "list", std::nullopt}}},
        {"server of 129 bytes", A::claude, {toolUse(t1, "u1", "mcp__" + server129 + "__list")}, {}},
        {"name beginning with a hyphen", A::claude, {toolUse(t1, "u1", "mcp__-x__list")}, {}},
        {"name beginning with a dot", A::claude, {toolUse(t1, "u1", "Skill", {{"skill", ".pdf"}})}, {}},
        {"empty id", A::claude, {toolUse(t1, "", "mcp__github__list")}, {}},
        // Gate: JSON, timestamp and window.
        {"signal in an array", A::claude, {"[\"tool_use\"]"}, {}, true},
        {"signal in cut JSON", A::claude, {toolUse(t1, "u1", "mcp__github__list").substr(0, 60)}, {}, true},
        {"signal in bytes not UTF-8", A::claude, {"{\"type\":\"tool_use\xff\"}"}, {}, true},
        {"no signal, not JSON", A::claude, {"not json at all"}, {}, false},
        {"numbers beyond 64 bits",
         A::claude,
         {toolUse(t1, "u1", "mcp__github__list").insert(1, "\"n\":123456789012345678901234567890,")},
         {{Kind::mcp, "github", "list", std::nullopt}}},
        {"a bad number", A::claude, {toolUse(t1, "u1", "mcp__github__list").insert(1, "\"n\":01,")}, {}, true},
        {"timestamp without zone", A::claude, {toolUse("2026-12-18T10:00:00", "u1", "mcp__github__list")}, {}},
        {"timestamp not a string",
         A::claude,
         {json{{"timestamp", 1}, {"type", "assistant"}, {"note", "tool_use"}}.dump()},
         {}},
        {"exactly at start",
         A::claude,
         {toolUse("2026-12-12T00:00:00Z", "u1", "mcp__github__list")},
         {{Kind::mcp, "github", "list", std::nullopt, "2026-12-12T00:00:00Z"}}},
        {"exactly at now, as an offset",
         A::claude,
         {toolUse("2026-12-19T13:00:00+01:00", "u1", "mcp__github__list")},
         {{Kind::mcp, "github", "list", std::nullopt, "2026-12-19T12:00:00Z"}}},
        {"a moment before start", A::claude, {toolUse("2026-12-11T23:59:59.999Z", "u1", "mcp__github__list")}, {}},
        {"a moment after now", A::claude, {toolUse("2026-12-19T12:00:00.001Z", "u1", "mcp__github__list")}, {}},
        // 2611-07-09T09:34:33.959Z is 2026-12-18T10:00:00.250Z plus 2^64 nanoseconds: wrapped, it would fall in the window.
        {"a time the clock cannot hold",
         A::claude,
         {toolUse("2611-07-09T09:34:33.959Z", "u1", "mcp__github__list")},
         {}},
        {"a year after 2262", A::codex, {functionCall("4052-12-19T14:05:30.250Z", "f1", "mcp__github__list")}, {}},
    };
}

class Recognition : public ::testing::TestWithParam<Case> {};

TEST_P(Recognition, RecordsTheEventsTheLineTells) {
    const Case& c = GetParam();
    SessionScan scan(c.agent, start, now);
    for (const std::string& line : c.lines) scan.parse(line);
    const std::vector<UsageEvent>& events = scan.calls().events();
    ASSERT_EQ(events.size(), c.events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].agent, c.agent);
        EXPECT_EQ(events[i].kind, c.events[i].kind);
        EXPECT_EQ(events[i].name, c.events[i].name);
        EXPECT_EQ(events[i].tool, c.events[i].tool);
        EXPECT_EQ(events[i].failed, c.events[i].failed);
        EXPECT_EQ(events[i].date, at(c.events[i].date));
    }
    EXPECT_EQ(scan.partial(), c.partial);
}

INSTANTIATE_TEST_SUITE_P(Lines, Recognition, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (char c : std::string(info.param.what))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(LineRecogniser, SkillTagIdIsTheTimestampTextAndTheName) {
    // Two tags of one skill in lines with equal instants but different texts stay two events.
    SessionScan scan(Agent::codex, start, now);
    json tag =
        json::array({{{"type", "input_text"}, {"text", "<skill><name>pdf</name><path>/s/skills/pdf/SKILL.md</path>"}}});
    scan.parse(
        codexLine("2026-12-18T10:00:00Z", "response_item", {{"type", "message"}, {"role", "user"}, {"content", tag}}));
    scan.parse(codexLine("2026-12-18T10:00:00.000Z", "response_item",
                         {{"type", "message"}, {"role", "user"}, {"content", tag}}));
    scan.parse(
        codexLine("2026-12-18T10:00:00Z", "response_item", {{"type", "message"}, {"role", "user"}, {"content", tag}}));
    EXPECT_EQ(scan.calls().events().size(), 2u);
}

TEST(LineRecogniser, SignalsAreSearchedAsBytes) {
    EXPECT_EQ(LineRecogniser::signals().size(), 6u);
    for (std::string_view signal : LineRecogniser::signals())
        EXPECT_TRUE(LineRecogniser::hasSignal("xx" + std::string(signal) + "yy")) << signal;
    EXPECT_FALSE(LineRecogniser::hasSignal("Tool_Use skill.md MCP__"));
    // Every position around the sixteen-byte steps, against a plain search; near misses share the
    // prefilter's byte pairs ("tool_", "mcp_", "M......C", "S....." ).
    const std::string nearMisses[] = {"tool_usd", "mcp_x", "McpToolCalx", "SKILL.mx", "tool_resul"};
    for (std::size_t length = 0; length < 70; ++length) {
        for (std::string_view signal : LineRecogniser::signals()) {
            for (std::size_t at = 0; at + signal.size() <= length; ++at) {
                std::string line(length, 'x');
                line.replace(at, signal.size(), signal);
                EXPECT_TRUE(LineRecogniser::hasSignal(line)) << signal << " at " << at << " of " << length;
            }
        }
        for (const std::string& miss : nearMisses) {
            for (std::size_t at = 0; at + miss.size() <= length; ++at) {
                std::string line(length, 'x');
                line.replace(at, miss.size(), miss);
                EXPECT_FALSE(LineRecogniser::hasSignal(line)) << miss << " at " << at << " of " << length;
            }
        }
    }
}

}  // namespace
}  // namespace quillbay
