/*
 * Feeds GitHubSource strings as a user might paste them and checks the repository, requested skill
 * names and address it derives. Accepted text is read back through the accessors, while refused
 * text goes through failureOf and its sentence is compared whole.
 */
#include "core/store/GitHubSource.h"
#include "core/store/Kind.h"

#include "core/tests/LibraryTestSupport.h"

#include <gtest/gtest.h>

using namespace quillbay;
using namespace quillbay::testing;

namespace {
const std::string usage = "Use autor/repositório, um link do GitHub ou npx skills add autor/repositório.";
}

TEST(GitHubSource, ReadsEveryFormOfAReference) {
    const std::string references[] = {
        "owner/name",
        "owner/name.git",
        "owner/name/",
        "https://github.com/owner/name",
        "https://github.com/owner/name/",
        "https://github.com/owner/name.git",
        "https://github.com/owner/name.git/",
    };
    const std::string prefixes[] = {"", "skills add ", "npx skills add ", "bunx skills add ", "npx "};
    for (const std::string& prefix : prefixes)
        for (const std::string& reference : references) {
            // U+2028 is a line separator that takes three bytes in UTF-8, so trimming byte by byte
            // for ASCII white space would leave it attached to the reference.
            std::string input = " \n\t" + prefix + reference + "\u2028 \r\n";
            GitHubSource source(input);
            EXPECT_EQ(source.repository(), "owner/name") << input;
            EXPECT_TRUE(source.requested().empty()) << input;
            EXPECT_EQ(source.address(), "https://github.com/owner/name.git");
        }
    // Only one ".git" and one "/" are dropped; names may hold dots, underscores and dashes.
    EXPECT_EQ(GitHubSource("a-1/x.git.git").repository(), "a-1/x.git");
    EXPECT_EQ(GitHubSource("A9/_.x-y_").repository(), "A9/_.x-y_");
    EXPECT_EQ(GitHubSource("o/n\u00a0").repository(), "o/n") << "any Unicode white space separates words";
}

TEST(GitHubSource, CollectsRequestedSkillsAndIgnoresInstallFlags) {
    // Both --skill and -s take the word after them, while the install flags are dropped wherever
    // they stand, even between two skill options.
    GitHubSource source("npx skills add owner/name --skill first-one -g -y -s second --global --yes");
    EXPECT_EQ(source.repository(), "owner/name");
    EXPECT_EQ(source.requested(), (std::set<std::string>{"first-one", "second"}));
    EXPECT_EQ(GitHubSource("o/n -s a -s a").requested(), (std::set<std::string>{"a"}));
}

TEST(GitHubSource, RefusesUnusableText) {
    // Leftover words are refused, not skipped: in "o/n -s a b" the option takes "a" and "b" has no
    // place. Scheme and host must match in lower case.
    const std::string inputs[] = {
        "",
        "   \n ",
        "npx",
        "skills add",
        "npx skills add",
        "bunx",
        "o/n --skill",
        "o/n -s",
        "o/n extra",
        "o/n --force",
        "o/n -s a b",
        "owner",
        "o/n/tree/main",
        "https://github.com/o/n/tree/main",
        "o/.",
        "o/..",
        "o/../",
        "-o/n",
        "_o/n",
        "o_x/n",
        "o/n$",
        "o/n;rm",
        "http://github.com/o/n",
        "https://GitHub.com/o/n",
        "HTTPS://github.com/o/n",
        "https://gitlab.com/o/n",
        "https://github.com.evil/o/n",
        "git@github.com:o/n.git",
        "skills owner/name",
        "add o/n",
        "o/n\xff",
        "ö/n",
        "o/ñ",
    };
    for (const std::string& input : inputs) {
        // The braces matter: GitHubSource(input); as a statement would declare a new variable
        // called input instead of parsing the text.
        EXPECT_EQ(failureOf([&] { GitHubSource{input}; }), usage) << input;
    }
    // A name beginning with "-" keeps its shape: it can only reach Git after "--", inside the address.
    EXPECT_EQ(GitHubSource("o/-").address(), "https://github.com/o/-.git");
}

TEST(GitHubSource, RequestedNamesMustBeValidSkillNames) {
    for (const std::string name : {"Upper", "under_score", "synced", "a--"}) {
        std::string expected = failureOf([&] { validateName(name, Kind::skills); });
        // Were the expected sentence empty, the comparison below could pass without any refusal
        // having taken place.
        ASSERT_FALSE(expected.empty()) << name;
        EXPECT_EQ(failureOf([&] { GitHubSource("o/n --skill " + name); }), expected) << name;
    }
}
