/*
 * Checks link extraction and backlink lookup for memories through two tests. The first feeds texts
 * from a table to the extractor and compares whole lists, so a surplus link or a wrong order fails
 * as surely as a lost one. The second builds a few items by hand, with their links already filled
 * in, and asks the single lookup and the map over all items for the same answers.
 */
#include "store/MemoryLinks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillbay;

namespace {

// `what` is printed when the row fails. `links` is the complete expected result in order of first
// appearance, not a subset.
struct LinkCase {
    const char* what;
    std::string text;
    std::vector<std::string> links;
};

// The two sides of the length limit: 64 characters are accepted, 65 are not. Both must stay above
// the table, whose initializer reads them.
const std::string name64(64, 'a');
const std::string name65(65, 'a');

// In most rows a link called `no` sits where it must be ignored and a later `yes` shows that
// scanning resumes. In "``x`[[no]]``[[yes]]" the double run opens a span, the single backtick does
// not match its length, and the next double run closes it, hiding `no`. With four leading spaces
// the first run opens no fence, so the run on the third line becomes the opener and hides what
// follows.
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

} // namespace

TEST(MemoryLinks, ExtractsLinksOutsideCode) {
    for (const auto& c : linkCases) EXPECT_EQ(memoryLinks(c.text), c.links) << c.what;
}

TEST(MemoryLinks, BacklinksSkipSelfAndKeepGivenOrder) {
    // The links are set directly, so this test does not depend on the extractor.
    auto memory = [](std::string name, std::vector<std::string> links) {
        Item item{};
        item.kind = Kind::memories;
        item.name = std::move(name);
        item.links = std::move(links);
        return item;
    };
    // The order e, a, d, c, b is not alphabetical, so a sorted result would show. Item `a` links
    // to itself and must be missing from its own backlinks.
    std::vector<Item> items = {memory("e", {"a"}), memory("a", {"a", "b"}), memory("d", {"a"}),
                               memory("c", {"a"}), memory("b", {"a"})};

    EXPECT_EQ(backlinks("a", items), (std::vector<std::string>{"e", "d", "c", "b"}));
    // The limit keeps the first matches: of e, d, c, b the last one drops out.
    EXPECT_EQ(backlinks("a", items, 3), (std::vector<std::string>{"e", "d", "c"}));
    EXPECT_TRUE(backlinks("z", items).empty());

    auto map = backlinkMap(items, 3);
    EXPECT_EQ(map["a"], (std::vector<std::string>{"e", "d", "c"}));
    EXPECT_EQ(map["b"], (std::vector<std::string>{"a"}));
}
