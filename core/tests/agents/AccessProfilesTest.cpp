/*
 * Pins down the text format of access.json through the functions that parse, write and update it,
 * working on strings without touching any file. Parsing turns text into a map from agent name to
 * settings, writing does the reverse, and updating parses the old text, sets one agent's entry and
 * writes the result. The reader and the writer share one set of rules, so whatever is written can
 * be read back equal. Faults surface as a Failure, and for the reader it carries a single message
 * whatever the cause.
 */
#include "core/agents/AgentAccess.h"
#include "core/library/Library.h"

#include "core/support/Failure.h"

#include <gtest/gtest.h>

using namespace quillbay;

namespace {

const std::string invalid = "Preferências inválidas. Confira o arquivo access.json.";

// Builds one agent's JSON object by pasting each argument in as raw JSON, so a test can inject a
// wrong type: "1" gives a number and R"("true")" a quoted text. The defaults spell out the same
// values as a default AgentAccess.
std::string entry(std::string gateway = "false", std::string skills = "[]", std::string servers = "[]",
                  std::string denied = "{}", std::string cache = "0") {
    return R"({"gateway":)" + gateway + R"(,"disabledSkills":)" + skills + R"(,"disabledServers":)" + servers +
           R"(,"denied":)" + denied + R"(,"cacheSeconds":)" + cache + "}";
}

// Returns an empty string when the text is accepted. Only Failure is caught, so an exception of
// another type, such as one from a JSON parser, would escape and fail the test.
std::string failureOf(const std::optional<std::string>& data) {
    try {
        Library::profiles(data);
    } catch (const Failure& failure) {
        return failure.what();
    }
    return "";
}

}  // namespace

TEST(AccessProfiles, AbsentOrEmptyMeansDefaults) {
    // No value stands for a missing file and gives defaults; an existing file of zero bytes is a
    // fault, as the first row of the fault table shows.
    EXPECT_TRUE(Library::profiles(std::nullopt).empty());
    EXPECT_TRUE(Library::profiles("{}").empty());
    EXPECT_TRUE(Library::profiles(" \n{ }\n").empty());
}

TEST(AccessProfiles, ReadsBothAgents) {
    auto profiles = Library::profiles(
        R"({"codex":)" + entry() + R"(,"claude":)" +
        entry("true", R"(["beta","alpha"])", R"(["github"])", R"({"quillbay":["save_memory"],"github":[]})", "300") +
        "}");
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(profiles.at("codex"), AgentAccess());
    const AgentAccess& claude = profiles.at("claude");
    EXPECT_TRUE(claude.gateway);
    EXPECT_EQ(claude.disabledSkills, (std::vector<std::string>{"beta", "alpha"}));  // order kept
    EXPECT_EQ(claude.disabledServers, (std::vector<std::string>{"github"}));
    // The text lists quillbay before github, but denied is a map, so key order has no meaning
    // here. An empty tool list is kept as an entry.
    EXPECT_EQ(claude.denied,
              (std::map<std::string, std::vector<std::string>>{{"github", {}}, {"quillbay", {"save_memory"}}}));
    EXPECT_EQ(claude.cacheSeconds, 300);
    EXPECT_EQ(
        Library::profiles(R"({"claude":)" + entry("false", "[]", "[]", "{}", "60") + "}").at("claude").cacheSeconds,
        60);
}

TEST(AccessProfiles, EveryFaultGivesTheOneMessage) {
    // A bare member without outer braces, so that rows can join it to a second agent.
    const std::string valid = R"("codex":)" + entry();
    // Each row breaks one rule. The truncated row cuts the entry after 20 characters, inside its
    // second key. The value 60.0 is refused although it equals 60, because only integers count,
    // and 9223372036854775808 is one more than a signed 64-bit integer can hold, so it must not
    // wrap into something acceptable. In the last row the codex entry is valid, but the claude
    // cache of 1 still makes the whole text fail.
    const std::pair<const char*, std::string> cases[] = {
        {"empty file", ""},
        {"not JSON", "gateway: true"},
        {"truncated", R"({"claude":)" + entry().substr(0, 20)},
        {"a bare value", "true"},
        {"null", "null"},
        {"an array", "[]"},
        {"an agent that is not an object", R"({"claude":1})"},
        {"an agent that is null", R"({"claude":null})"},
        {"unknown agent", "{" + valid + R"(,"gemini":)" + entry() + "}"},
        {"agent name in another case", R"({"Claude":)" + entry() + "}"},
        {"missing cacheSeconds",
         R"({"claude":{"gateway":false,"disabledSkills":[],"disabledServers":[],"denied":{}}})"},
        {"a sixth key",
         R"({"claude":{"gateway":false,"disabledSkills":[],"disabledServers":[],"denied":{},"cacheSeconds":0,"x":1}})"},
        {"gateway as text", R"({"claude":)" + entry(R"("true")") + "}"},
        {"gateway as a number", R"({"claude":)" + entry("1") + "}"},
        {"skills not a list", R"({"claude":)" + entry("false", R"("alpha")") + "}"},
        {"a skill that is not text", R"({"claude":)" + entry("false", "[1]") + "}"},
        {"servers null", R"({"claude":)" + entry("false", "[]", "null") + "}"},
        {"denied as a list", R"({"claude":)" + entry("false", "[]", "[]", "[]") + "}"},
        {"denied tools as text", R"({"claude":)" + entry("false", "[]", "[]", R"({"github":"x"})") + "}"},
        {"cache as a fraction", R"({"claude":)" + entry("false", "[]", "[]", "{}", "60.0") + "}"},
        {"cache as text", R"({"claude":)" + entry("false", "[]", "[]", "{}", R"("60")") + "}"},
        {"cache 120", R"({"claude":)" + entry("false", "[]", "[]", "{}", "120") + "}"},
        {"cache beyond 64 bits", R"({"claude":)" + entry("false", "[]", "[]", "{}", "9223372036854775808") + "}"},
        {"quillbay as a disabled server", R"({"claude":)" + entry("false", "[]", R"(["quillbay"])") + "}"},
        {"a bad skill name", R"({"claude":)" + entry("false", R"(["My Skill"])") + "}"},
        {"a bad denied key", R"({"claude":)" + entry("false", "[]", "[]", R"({"Git Hub":[]})") + "}"},
        {"a bad tool name", R"({"claude":)" + entry("false", "[]", "[]", R"({"github":["a b"]})") + "}"},
        {"invalid UTF-8", R"({"claude":)" + entry("false", "[\"\xff\"]") + "}"},
        {"a valid agent beside a faulty one",
         "{" + valid + R"(,"claude":)" + entry("false", "[]", "[]", "{}", "1") + "}"},
    };
    // The label tells which row failed, since the expected message is the same for all of them.
    for (const auto& [label, data] : cases) EXPECT_EQ(failureOf(data), invalid) << label;
}

TEST(AccessProfiles, WritesSortedPrettyTextWithoutFinalBreak) {
    AgentAccess claude;
    claude.gateway = true;
    claude.disabledServers = {"zeta", "alpha"};
    claude.denied = {{"quillbay", {}}, {"github", {"create_issue"}}};
    claude.cacheSeconds = 60;
    // Object keys come out sorted at every level, while lists keep the caller's order: zeta stays
    // before alpha. The text ends at the closing brace.
    const std::string expected = R"({
  "claude": {
    "cacheSeconds": 60,
    "denied": {
      "github": [
        "create_issue"
      ],
      "quillbay": []
    },
    "disabledServers": [
      "zeta",
      "alpha"
    ],
    "disabledSkills": [],
    "gateway": true
  },
  "codex": {
    "cacheSeconds": 0,
    "denied": {},
    "disabledServers": [],
    "disabledSkills": [],
    "gateway": false
  }
})";
    // Given with codex first; the map orders the agents by name, so claude is written first.
    std::map<std::string, AgentAccess> profiles{{"codex", AgentAccess()}, {"claude", claude}};
    std::string text = Library::profilesData(profiles);
    EXPECT_EQ(text, expected);
    EXPECT_EQ(Library::profiles(text), profiles);
    EXPECT_EQ(Library::profilesData({}), "{}");
}

TEST(AccessProfiles, WriterRefusesWhatTheReaderWouldRefuse) {
    AgentAccess bad;
    bad.cacheSeconds = 120;
    // Writing checks the values and the agent names before any text is returned, so a caller
    // cannot store a file that later fails to load.
    EXPECT_THROW(Library::profilesData({{"claude", bad}}), Failure);
    EXPECT_THROW(Library::profilesData({{"gemini", AgentAccess()}}), Failure);
}

TEST(AccessProfiles, UpdateCarriesOtherAgentsOver) {
    AgentAccess codex;
    codex.disabledSkills = {"beta"};
    std::string before = Library::profilesData({{"codex", codex}});
    AgentAccess claude;
    claude.gateway = true;
    // The old text has only codex; the result holds that entry unchanged next to the new claude
    // one.
    auto after = Library::profiles(Library::updatedProfiles(before, Agent::claude, claude));
    EXPECT_EQ(after, (std::map<std::string, AgentAccess>{{"claude", claude}, {"codex", codex}}));
    // Without an earlier file the update starts from an empty map.
    EXPECT_EQ(Library::profiles(Library::updatedProfiles(std::nullopt, Agent::codex, codex)),
              (std::map<std::string, AgentAccess>{{"codex", codex}}));
    try {
        // Unreadable old text must throw instead of being replaced, since overwriting it would
        // lose the other agents' entries.
        Library::updatedProfiles(std::string("{broken"), Agent::claude, claude);
        ADD_FAILURE() << "a faulty file must not be repaired";
    } catch (const Failure& failure) {
        EXPECT_EQ(std::string(failure.what()), invalid);
    }
}
