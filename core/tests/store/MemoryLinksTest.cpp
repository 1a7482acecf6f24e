/*
 * Checks how link names are read out of a memory's text and how stored links are followed in both
 * directions. A table of texts drives the scanner by itself. The later tests fill the link lists
 * by hand, so a failure there lies in the lookup and not in the scanning. Order is part of every
 * list expectation here, since whole vectors are compared: links come in order of first
 * appearance, backlinks in the order of the items given.
 */
#include "core/store/MemoryLinks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillbay;

namespace {

// One text for the scanner; `what` is printed on failure, because the texts alone are hard to tell
// apart.
struct LinkCase {
    const char* what;
    std::string text;
    std::vector<std::string> links;
};

// The two sides of the length limit: 64 characters are accepted, 65 are skipped. Both must stay
// above the table, whose initializer joins them into a text; globals of one file are initialized
// from top to bottom.
const std::string name64(64, 'a');
const std::string name65(65, 'a');

// Hidden links are mostly spelled [[no]] and expected ones [[yes]], so a wrong result shows which
// side failed. In "``x`[[no]]``[[yes]]" the double run opens, the single backtick inside cannot
// close it, and the next double run does, which hides [[no]]. In the case of other line breaks
// each doubled break makes a blank line, so the backtick left open before [[crlf]] finds no
// partner after it.
const std::vector<LinkCase> linkCases = {
    {"no brackets", "plain [text] with `code`", {}},
    {"first appearance, once each", "[[b]] then [[a-1]] and [[b]] again [[c_2]]", {"b", "a-1", "c_2"}},
    {"invalid names skipped, scan goes on",
     "[[Upper]] [[" + name65 + "]] [[a--b]] [[-a]] [[a-]] [[_a]] [[constructor]] [[" + name64 + "]] [[ok]]",
     {name64, "ok"}},
    {"triple bracket keeps the inner link", "[[[x]]", {"x"}},
    {"link split by a line break", "[[ab\ncd]] [[one]]", {"one"}},
    {"link on the next line of a paragraph", "first line\n[[second]]", {"second"}},
    {"escaped bracket", "\\[[no]] [[yes]]", {"yes"}},
    {"escaped backslash lets the link count", "\\\\[[yes]]", {"yes"}},
    {"escaped backtick opens no span", "\\`[[yes]]`", {"yes"}},
    {"code span hides a link", "a `[[no]]` b [[yes]]", {"yes"}},
    {"double run without partner is text", "``[[yes]]`", {"yes"}},
    {"run pairs only with the same length", "``x`[[no]]``[[yes]]", {"yes"}},
    {"code span across lines of a paragraph", "a `b\n[[no]]` c\n[[yes]]", {"yes"}},
    {"unmatched backtick stops at a blank line", "a `b\n\n[[yes]] c`", {"yes"}},
    {"white-space line ends a paragraph", "a `b\n \t \n[[yes]] c`", {"yes"}},
    {"fence with info word hides links", "```swift\n[[no]]\n```\n[[yes]]", {"yes"}},
    {"longer closing run closes", "```\n[[no]]\n````\n[[yes]]", {"yes"}},
    {"shorter run does not close", "````\n```\n[[no]]\n````\n[[yes]]", {"yes"}},
    {"tildes do not close a backtick fence", "```\n~~~\n[[no]]\n```\n[[yes]]", {"yes"}},
    {"tilde fence may carry backticks in its info", "~~~ a`b\n[[no]]\n~~~\n[[yes]]", {"yes"}},
    {"closing line with info does not close", "```\n``` x\n[[no]]\n```\n[[yes]]", {"yes"}},
    {"three leading spaces still open a fence", "   ```\n[[no]]\n```\n[[yes]]", {"yes"}},
    {"four leading spaces open no fence", "    ```\n[[yes]]\n```\n[[no]]", {"yes"}},
    {"backtick in the info opens no fence", "``` a`b\n[[yes]]", {"yes"}},
    {"two backticks open no fence", "``\n[[yes]]", {"yes"}},
    {"unclosed fence hides the rest", "[[before]]\n```\n[[no]]\n\n[[never]]", {"before"}},
    {"paragraph right before a fence", "text [[before]]\n```\n[[no]]\n```", {"before"}},
    {"the fence line itself is not scanned", "```[[no]]\n```\n[[yes]]", {"yes"}},
    {"other line breaks split lines", "a `b\r\n\r\n[[crlf]]`\u2028\u2028[[ls]]`\v\v[[vt]]", {"crlf", "ls", "vt"}},
    {"order across paragraphs", "[[b]]\n\n[[a]]\n\n```\n[[c]]\n```\n[[a]] [[c]]", {"b", "a", "c"}},
};

}  // namespace

TEST(MemoryLinks, ExtractsLinksOutsideCode) {
    for (const auto& c : linkCases) EXPECT_EQ(memoryLinks(c.text), c.links) << c.what;
}

// The item order e, a, d, c, b is not alphabetical, so a sorted result would fail. The memory "a"
// links to itself and must be missing from its own backlinks.
TEST(MemoryLinks, BacklinksSkipSelfAndKeepGivenOrder) {
    auto memory = [](std::string name, std::vector<std::string> links) {
        Item item{};
        item.kind = Kind::memories;
        item.name = std::move(name);
        item.links = std::move(links);
        return item;
    };
    std::vector<Item> items = {memory("e", {"a"}), memory("a", {"a", "b"}), memory("d", {"a"}), memory("c", {"a"}),
                               memory("b", {"a"})};

    EXPECT_EQ(backlinks("a", items), (std::vector<std::string>{"e", "d", "c", "b"}));
    // The limit counts results and not items looked at: "a" stands second and is passed over, yet
    // three names still come out.
    EXPECT_EQ(backlinks("a", items, 3), (std::vector<std::string>{"e", "d", "c"}));
    EXPECT_TRUE(backlinks("z", items).empty());

    // The map applies the same limit to each target, and "a" again loses its link to itself while
    // its link to "b" counts.
    auto map = backlinkMap(items, 3);
    EXPECT_EQ(map["a"], (std::vector<std::string>{"e", "d", "c"}));
    EXPECT_EQ(map["b"], (std::vector<std::string>{"a"}));
}

namespace {

Item linked(Kind kind, std::string name, std::vector<std::string> links) {
    Item item{};
    item.kind = kind;
    item.name = std::move(name);
    item.links = std::move(links);
    return item;
}

// A link as a row shows it: the name, then the memory it reached or "-" when none did.
std::vector<std::string> linkRows(const MemoryReferences& found) {
    std::vector<std::string> rows;
    for (const auto& link : found.links) rows.push_back(link.name + ":" + (link.memory ? link.memory->name : "-"));
    return rows;
}

// Reads through pointers into the library, so that vector must still be alive when this is called.
std::vector<std::string> sourceNames(const MemoryReferences& found) {
    std::vector<std::string> names;
    for (const Item* source : found.backlinks) names.push_back(source->name);
    return names;
}

struct ReferenceCase {
    const char* what;
    std::size_t item;  // index into the library below
    // Changes the backlinks alone: the first two cases differ in it and both still list "a:a"
    // among the links.
    SelfLink self;
    std::vector<std::string> links;
    std::vector<std::string> backlinks;
};

TEST(MemoryLinks, ReferencesResolveMemoriesKeepMissingLinksAndCountSelfOnlyWhenAsked) {
    // Positions matter, as the cases and the pointer checks below use them as indexes. The name
    // "b" stands at 0 and 6, and "a" is both a skill at 1 and a memory at 2.
    const std::vector<Item> library = {
        linked(Kind::memories, "b", {"a"}),
        linked(Kind::skills, "a", {}),  // another kind of the same name is neither target nor source
        linked(Kind::memories, "a", {"b", "a", "ausente"}),
        linked(Kind::memories, "c", {"x"}),
        linked(Kind::memories, "d", {"a", "c"}),
        linked(Kind::skills, "s", {"a"}),  // only memories link; a stray list on a skill is ignored
        linked(Kind::memories, "b", {}),   // a second memory of one name: the first one answers
        linked(Kind::memories, "lonely", {}),
    };
    // For item 2, the memory "a", the memories linking to it are at 0, 2 and 4, giving b, a, d;
    // skipping self drops the one at 2. Item 6, the second "b", still gets the backlink from "a",
    // because sources are matched by name, although a link to "b" resolves to item 0.
    const ReferenceCase cases[] = {
        {"self counted", 2, SelfLink::counted, {"b:b", "a:a", "ausente:-"}, {"b", "a", "d"}},
        {"self skipped", 2, SelfLink::skipped, {"b:b", "a:a", "ausente:-"}, {"b", "d"}},
        {"a missing link and a backlink", 3, SelfLink::counted, {"x:-"}, {"d"}},
        {"only backlinks", 6, SelfLink::counted, {}, {"a"}},
        {"only links", 4, SelfLink::counted, {"a:a", "c:c"}, {}},
        {"nothing either way", 7, SelfLink::counted, {}, {}},
        {"a skill has no references", 1, SelfLink::counted, {}, {}},
    };
    for (const auto& c : cases) {
        MemoryReferences found = memoryReferences(library[c.item], library, c.self);
        EXPECT_EQ(linkRows(found), c.links) << c.what;
        EXPECT_EQ(sourceNames(found), c.backlinks) << c.what;
        EXPECT_EQ(found.empty(), c.links.empty() && c.backlinks.empty()) << c.what;
    }

    // The pointers reach into the library given, so a row opens the very item listed.
    MemoryReferences found = memoryReferences(library[2], library, SelfLink::counted);
    // Comparing addresses tells the two memories named "b" apart, which the names in the rows
    // cannot do.
    EXPECT_EQ(found.links[0].memory, &library[0]);
    EXPECT_EQ(found.backlinks[1], &library[2]);
    // Three sources link to "a" when self is counted; the last argument cuts them to two.
    EXPECT_EQ(memoryReferences(library[2], library, SelfLink::counted, 2).backlinks.size(), 2u);
    EXPECT_TRUE(memoryReferences(library[2], {}, SelfLink::counted).backlinks.empty());
    // Targets are looked up in the list alone: with an empty one even the link of "a" to itself
    // stays unresolved.
    EXPECT_EQ(linkRows(memoryReferences(library[2], {}, SelfLink::counted)),
              (std::vector<std::string>{"b:-", "a:-", "ausente:-"}));
}

}  // namespace
