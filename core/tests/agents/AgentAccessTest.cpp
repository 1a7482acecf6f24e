/*
 * Covers the rules an agent's settings must meet on their own, before any JSON or file is
 * involved. Validation throws a Failure with one of two messages, the first for names of skills
 * and servers, the second for tool names and cache duration, and the name checks come before the
 * cache check. Equality matters too, because drafts are compared with their originals to detect
 * changes.
 */
#include "core/agents/AgentAccess.h"

#include "core/support/Failure.h"

#include <gtest/gtest.h>

using namespace quillbay;

namespace {

const std::string nameRule = "Use até 64 letras minúsculas, números e hífens. Verifique nomes reservados.";
const std::string toolsAndCache = "Confira os nomes das ferramentas e a duração do cache.";

// Gives an empty string for valid settings, so one table can hold both accepted and refused cases.
std::string failureOf(const AgentAccess& access) {
    try {
        access.validate();
    } catch (const Failure& failure) {
        return failure.what();
    }
    return "";
}

}  // namespace

TEST(AgentAccess, DefaultsAreDirectAndOpen) {
    AgentAccess access;
    EXPECT_FALSE(access.gateway);
    EXPECT_TRUE(access.disabledSkills.empty());
    EXPECT_TRUE(access.disabledServers.empty());
    EXPECT_TRUE(access.denied.empty());
    EXPECT_EQ(access.cacheSeconds, 0);
    EXPECT_EQ(failureOf(access), "");
}

TEST(AgentAccess, ValidToolNames) {
    struct Case {
        std::string name;
        bool valid;
    };
    // The length limit is 128: that many characters pass and 129 fail. The trailing line breaks
    // are there because a pattern's end anchor may match before a final newline, which would let
    // such a name through.
    const Case cases[] = {
        {"search_memories", true},
        {"a.b-c_D9", true},
        {std::string(128, 'x'), true},
        {std::string(129, 'x'), false},
        {"", false},
        {"two words", false},
        {"a/b", false},
        {"ação", false},
        {"tool\n", false},
        {"tool\r\n", false},
    };
    for (const auto& c : cases) EXPECT_EQ(AgentAccess::validTool(c.name), c.valid) << c.name;
}

TEST(AgentAccess, ValidationNamesTheFirstFault) {
    struct Case {
        const char* label;
        AgentAccess access;
        std::string message;
    };
    // Applies one change to default settings, so a row shows only what makes it differ.
    auto with = [](auto change) {
        AgentAccess a;
        change(a);
        return a;
    };
    // The first five rows expect no message. quillbay may have single tools denied but may not be
    // disabled as a server.
    const Case cases[] = {
        {"quillbay may be a denied key", with([](AgentAccess& a) { a.denied["quillbay"] = {"save_memory"}; }), ""},
        {"an empty tool list", with([](AgentAccess& a) { a.denied["github"] = {}; }), ""},
        {"cache 60", with([](AgentAccess& a) { a.cacheSeconds = 60; }), ""},
        {"cache 300", with([](AgentAccess& a) { a.cacheSeconds = 300; }), ""},
        {"a skill name with an underscore passes as a memory name",
         with([](AgentAccess& a) { a.disabledSkills = {"my_skill"}; }), ""},
        {"cache 120", with([](AgentAccess& a) { a.cacheSeconds = 120; }), toolsAndCache},
        {"cache -60", with([](AgentAccess& a) { a.cacheSeconds = -60; }), toolsAndCache},
        {"a bad tool", with([](AgentAccess& a) {
             // The bad name comes second, so checking only the first tool of a list would miss it.
             a.denied["github"] = {"ok", "not ok"};
         }),
         toolsAndCache},
        {"quillbay as a disabled server", with([](AgentAccess& a) { a.disabledServers = {"quillbay"}; }), nameRule},
        {"a bad denied key", with([](AgentAccess& a) { a.denied["GitHub"] = {}; }), nameRule},
        {"a bad disabled skill", with([](AgentAccess& a) { a.disabledSkills = {"-x"}; }), nameRule},
        {"constructor", with([](AgentAccess& a) { a.disabledSkills = {"constructor"}; }), nameRule},
        {"names are checked before the cache", with([](AgentAccess& a) {
             // Both values are wrong; the name message must win.
             a.cacheSeconds = 1;
             a.disabledServers = {"Bad"};
         }),
         nameRule},
    };
    for (const auto& c : cases) EXPECT_EQ(failureOf(c.access), c.message) << c.label;
}

TEST(AgentAccess, EqualityKeepsListOrder) {
    AgentAccess a, b;
    a.disabledSkills = {"alpha", "beta"};
    b.disabledSkills = {"beta", "alpha"};
    EXPECT_NE(a, b);
    b.disabledSkills = a.disabledSkills;
    EXPECT_EQ(a, b);

    // The servers are inserted in opposite order, which a map ignores; the tool lists inside
    // remain ordered, so swapping x and y below makes the two differ.
    a.denied = {{"github", {"x", "y"}}, {"quillbay", {}}};
    b.denied = {{"quillbay", {}}, {"github", {"x", "y"}}};
    EXPECT_EQ(a, b);
    b.denied["github"] = {"y", "x"};
    EXPECT_NE(a, b);

    // Copying first leaves exactly one differing field, so each comparison proves that this field
    // takes part in equality.
    b = a;
    b.cacheSeconds = 60;
    EXPECT_NE(a, b);
    b = a;
    b.gateway = true;
    EXPECT_NE(a, b);
}
