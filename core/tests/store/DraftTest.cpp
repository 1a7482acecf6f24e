/*
 * Checks how a draft is started from a dropped or typed text, from a saved item, or from nothing.
 * One table drives the first part: each row gives a kind, a file name and an optional source, and
 * the name, title and body that must come out. The remaining tests fix the templates that blank
 * drafts start with, and the copying and comparison of drafts.
 */
#include "core/store/Draft.h"

#include <gtest/gtest.h>

namespace quillbay {
namespace {

struct InitCase {
    const char* label;
    Kind kind;
    std::string fileName;
    // Absent and empty differ: without a source a server gets the http template as its body, while
    // an empty source leaves the body empty.
    std::optional<std::string> source;
    std::string name;
    std::string title;
    std::string body;
};

// The label of a row becomes part of the test's name, so it has to be unique and made of letters
// and digits.
class DraftInit : public ::testing::TestWithParam<InitCase> {};

TEST_P(DraftInit, BuildsNameTitleAndBody) {
    const InitCase& c = GetParam();
    Draft draft = Draft::init(c.kind, c.fileName, c.source);
    EXPECT_EQ(draft.kind, c.kind);
    // A draft started this way was never saved, so it carries no version, whatever its kind.
    EXPECT_FALSE(draft.version.has_value());
    EXPECT_EQ(draft.name, c.name);
    EXPECT_EQ(draft.title, c.title);
    EXPECT_EQ(draft.body, c.body);
}

const std::string http(httpServerTemplate);
const std::string skill(skillTemplate);

// For a memory, "# " opens a title only when a line break follows: "# Título" alone stays in the
// body and the file name gives the title. A combining accent after the blank makes one character
// with it, so that line is no title either. With a title the body is trimmed at both ends; without
// one it is kept as it came.
INSTANTIATE_TEST_SUITE_P(
    Cases, DraftInit,
    ::testing::Values(
        InitCase{"blankMemory", Kind::memories, "", std::nullopt, "", "", ""},
        InitCase{"blankSkill", Kind::skills, "", std::nullopt, "", "", skill},
        InitCase{"blankServer", Kind::mcps, "", std::nullopt, "", "", http},
        InitCase{"titleLine", Kind::memories, "Minha nota", "# Título\n\nTexto\n", "minha-nota", "Título", "Texto"},
        InitCase{"noLineBreak", Kind::memories, "Minha nota", "# Título", "minha-nota", "Minha nota", "# Título"},
        InitCase{"noBlankAfterHash", Kind::memories, "Minha nota", "#Título\nTexto", "minha-nota", "Minha nota",
                 "#Título\nTexto"},
        InitCase{"crlfIsOneBreak", Kind::memories, "n", "# A\r\nB", "n", "A", "B"},
        InitCase{"titleUntrimmed", Kind::memories, "n", "#  A \nB", "n", " A ", "B"},
        InitCase{"emptyTitleLine", Kind::memories, "n", "# \nCorpo", "n", "", "Corpo"},
        InitCase{"bodyTrimmedBothEnds", Kind::memories, "n", "# T\n \t\n corpo \u2028\n", "n", "T", "corpo"},
        InitCase{"lineSeparatorBreaks", Kind::memories, "n", "# T\u2028B", "n", "T", "B"},
        InitCase{"nextLineBreaks", Kind::memories, "n", "# T\u0085B", "n", "T", "B"},
        InitCase{"verticalTabBreaks", Kind::memories, "n", "# T\vB", "n", "T", "B"},
        InitCase{"formFeedBreaks", Kind::memories, "n", "# T\fB", "n", "T", "B"},
        InitCase{"bareCarriageReturn", Kind::memories, "n", "# T\rB", "n", "T", "B"},
        InitCase{"combiningMarkOnBlank", Kind::memories, "n", "# \u0301T\nB", "n", "n", "# \u0301T\nB"},
        InitCase{"noTitleKeepsText", Kind::memories, "Notas de Reunião", "  texto\n", "notas-de-reuniao",
                 "Notas de Reunião", "  texto\n"},
        InitCase{"decisao", Kind::memories, "decisao", "# Decisão\nTexto", "decisao", "Decisão", "Texto"},
        InitCase{"skillIgnoresSource", Kind::skills, "PDF Tools", "---\nname: x\n---\n", "pdf-tools", "PDF Tools",
                 skill},
        InitCase{"serverKeepsSource", Kind::mcps, "server", " {\"type\": \"stdio\"} \n", "server", "server",
                 " {\"type\": \"stdio\"} \n"},
        InitCase{"serverEmptySource", Kind::mcps, "x", "", "x", "x", ""},
        InitCase{"invalidUtf8Replaced", Kind::memories, "a\xff", "# T\xfe\nB", "a", "T\uFFFD", "B"}),
    [](const ::testing::TestParamInfo<InitCase>& info) { return std::string(info.param.label); });

TEST(DraftTemplates, AreTheEditorsTextsByteForByte) {
    EXPECT_EQ(skillTemplate, "---\nname: \ndescription: \n---\n\n");
    EXPECT_EQ(skillTemplate.size(), 30u);
    EXPECT_EQ(stdioServerTemplate,
              "{\n  \"type\": \"stdio\",\n  \"command\": \"\",\n  \"args\": [],\n  \"env\": []\n}");
    EXPECT_EQ(stdioServerTemplate.size(), 65u);

    const std::string_view head = "{\n  \"type\": \"http\",\n  \"url\": \"https://";
    const std::string_view tail = "/mcp\",\n  \"tokenEnv\": \"MEU_TOKEN\"\n}";
    // Both ends must be there before the host is cut out between them, or the lengths would not
    // fit.
    ASSERT_TRUE(httpServerTemplate.starts_with(head));
    ASSERT_TRUE(httpServerTemplate.ends_with(tail));
    std::string_view host =
        httpServerTemplate.substr(head.size(), httpServerTemplate.size() - head.size() - tail.size());
    EXPECT_FALSE(host.empty());
    // The host's text is left open; it just may not hold a character that would end it or break
    // the JSON string around it.
    EXPECT_EQ(host.find_first_of("/\"\n "), std::string_view::npos);

    ASSERT_EQ(serverTemplates.size(), 2u);
    EXPECT_EQ(serverTemplates[0], httpServerTemplate);
    EXPECT_EQ(serverTemplates[1], stdioServerTemplate);
}

TEST(Draft, EditingCopiesTheItemFieldByFieldAndEqualityCoversEveryField) {
    Item item{Kind::mcps, "srv", "srv", "{}", "summary", "abc", {}, {}};
    Draft draft = Draft::editing(item);
    // The item's version "abc" comes along, which sets a draft of a saved item apart from a new
    // one. The summary has no place in a draft.
    EXPECT_EQ(draft, (Draft{Kind::mcps, std::string("abc"), "srv", "srv", "{}"}));

    Draft unsaved = draft;
    unsaved.version.reset();
    EXPECT_NE(draft, unsaved);  // an absent version equals only an absent version
    Draft retitled = draft;
    retitled.title = "x";
    EXPECT_NE(draft, retitled);
    Draft otherKind = draft;
    otherKind.kind = Kind::skills;
    EXPECT_NE(draft, otherKind);
}

}  // namespace
}  // namespace quillbay
