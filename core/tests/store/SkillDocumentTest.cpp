#include "core/store/SkillDocument.h"
#include "core/support/Failure.h"

#include <gtest/gtest.h>

#include <optional>

using namespace quillbay;

namespace {

const char* badHeader = "Preencha name e description no cabeçalho YAML de SKILL.md.";

struct Parsed {
    std::string name;
    std::string description;
    std::string markdown;
};

}  // namespace

TEST(SkillDocument, ReadsHeaderAndBody) {
    const std::pair<std::string, Parsed> cases[] = {
        {"---\nname: demo\ndescription: Does things\n---\n# Title\nBody\n", {"demo", "Does things", "# Title\nBody\n"}},
        {"---\r\nname: demo\r\ndescription: Does things\r\n---\r\n# Title\r\nBody\r\n",
         {"demo", "Does things", "# Title\nBody\n"}},
        {"---\nname: demo\ndescription: d\n---", {"demo", "d", ""}},
        {"---\nname: demo\ndescription: d\n---\n", {"demo", "d", ""}},
        {"---\nname: demo\ndescription: d\n---\nno final break", {"demo", "d", "no final break"}},
        {"---\nname: a\ndescription: d\n---\nintro\n---\nmore\n---\n", {"a", "d", "intro\n---\nmore\n---\n"}},
        {"---\nname: a\ndescription: '  spaced  '\n---\n", {"a", "  spaced  ", ""}},
        {"---\nname: a\ndescription: d\nlicense: MIT\nmetadata:\n  tags: [x, y]\n---\nb", {"a", "d", "b"}},
        {"---\nname: Not A Valid Name!\ndescription: d\n---\n", {"Not A Valid Name!", "d", ""}},
        {"---\nname: a\ndescription: >\n  folded\n  text\n---\n",
         {"a", "folded text", ""}},  // the header ends before the closing line's break
        // The first "---" after the opening closes nothing: a later line closes a header that opens with "---".
        {"---\n---\nname: a\ndescription: d\n---\nbody", {"a", "d", "body"}},
    };
    for (const auto& [text, expected] : cases) {
        SkillDocument document(text);
        EXPECT_EQ(document.name(), expected.name) << text;
        EXPECT_EQ(document.description(), expected.description) << text;
        EXPECT_EQ(document.markdown(), expected.markdown) << text;
    }
}

TEST(SkillDocument, RefusesABadHeaderWithOneSentence) {
    const std::string cases[] = {
        "",
        "---",
        "# No header\n",
        "\n---\nname: a\ndescription: d\n---\n",    // blank first line
        " ---\nname: a\ndescription: d\n---\n",     // space before the hyphens
        "---\nname: a\ndescription: d\n",           // no closing line
        "---\n---\n",                               // empty header
        "---\n---\nbody\n",                         // closing line at once, nothing closes later
        "---\nname: a\ndescription: '   '\n---\n",  // blank description
        "---\nname: a\ndescription: \"\\n\\t\"\n---\n",
        "---\nname: a\ndescription:\n---\n",
        "---\ndescription: d\n---\n",             // no name
        "---\nname: a\n---\n",                    // no description
        "---\nname: [a]\ndescription: d\n---\n",  // name is no text
        "---\nname: a\ndescription: {x: y}\n---\n",
        "---\njust text\n---\n",                       // not a mapping
        "---\nname: [\n---\n",                         // not YAML
        "---\nname: &n a\ndescription: *n\n---\n",     // alias
        "---\nname: a\ndescription: d\n--- \nbody\n",  // closing line with a trailing space
    };
    for (const auto& text : cases) {
        try {
            SkillDocument document(text);
            ADD_FAILURE() << "parsed: " << text;
        } catch (const Failure& failure) {
            EXPECT_STREQ(failure.what(), badHeader) << text;
        }
    }
}
