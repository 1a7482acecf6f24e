#include "core/agents/ManagedBlock.h"
#include "core/support/Failure.h"
#include "core/tests/agents/EditorFixtures.h"

using namespace quillbay;
using namespace quillbay::testing;

namespace {

// Each case: markers ("markdown" or "toml"), optional text (absent: a missing file), old
// and content; then expected and block, or the failure sentence.
class ManagedBlockCase : public ::testing::TestWithParam<std::string> {
protected:
    std::optional<std::string> file(const std::string& name) { return caseFile("section", GetParam(), name); }
};

}  // namespace

TEST_P(ManagedBlockCase, MatchesGoldenFiles) {
    auto markers = file("markers");
    ASSERT_TRUE(markers == "markdown" || markers == "toml");
    std::string text = file("text").value_or("");
    auto old = file("old");
    auto content = file("content");
    auto call = [&] {
        return section(text, old ? std::optional<std::string_view>(*old) : std::nullopt,
                       content ? std::optional<std::string_view>(*content) : std::nullopt, markers == "markdown");
    };

    if (auto failure = file("failure")) {
        try {
            call();
            FAIL() << "expected the block message";
        } catch (const Failure& error) {
            EXPECT_EQ(error.what(), *failure);
        }
        return;
    }
    Section result = call();
    EXPECT_EQ(result.text, file("expected").value());
    EXPECT_EQ(result.block, file("block").value());
    // The recorded block is what a later call finds in the text.
    if (!result.block.empty()) {
        EXPECT_NE(result.text.find(result.block), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Editors, ManagedBlockCase, ::testing::ValuesIn(editorCases("section")), caseTestName);

// Connecting, reconnecting with other content and disconnecting gives the user's file back.
TEST(ManagedBlock, RoundTripRestoresTheUserText) {
    for (std::string original : {"", "Notas\n", "Notas\n\nMais notas\n", "Linha\r\n"}) {
        for (bool markdown : {true, false}) {
            Section connected = section(original, std::nullopt, "primeira versão", markdown);
            Section again = section(connected.text, connected.block, "segunda\nversão", markdown);
            Section removed = section(again.text, again.block, std::nullopt, markdown);
            EXPECT_EQ(removed.text, original) << original;
            EXPECT_EQ(removed.block, "");
        }
    }
}
