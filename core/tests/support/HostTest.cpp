/*
 * Checks that a host built from a given environment and clock answers from those, and that the
 * temporary folder follows the environment's variables or is refused with a filesystem error.
 */
#include "support/Host.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace quillbay;
using namespace quillbay::testing;

TEST(Host, AFixedHostAnswersFromItsOwnEnvironmentAndClock) {
    const auto at = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));
    Host host = Host::with({{"A", "1"}, {"EMPTY", ""}}, at);
    EXPECT_EQ(host.variable("A"), "1");
    EXPECT_EQ(host.variable("EMPTY"), "");
    EXPECT_EQ(host.variable("PATH"), std::nullopt);
    EXPECT_EQ(host.now(), at);
    EXPECT_EQ(Host().environment(), currentEnvironment());
}

TEST(Host, TemporaryFolderFollowsTheVariablesInTheirOrder) {
    TempFolder temp;
    fs::create_directories(temp / "a");
    fs::create_directories(temp / "b");
    writeText(temp / "file", "");
    struct Case {
        Environment environment;
        std::optional<fs::path> folder;  // none: refused
    };
    // The first variable that is set decides, even when its value is unusable: an empty TMPDIR is
    // refused, not passed over for TMP. TEMP wins over TEMPDIR, and with none of them set the
    // answer is /tmp.
    for (const Case& c : std::vector<Case>{
             {{}, "/tmp"},
             {{{"TMPDIR", (temp / "a").string()}, {"TMP", (temp / "b").string()}}, temp / "a"},
             {{{"TEMPDIR", (temp / "a").string()}, {"TEMP", (temp / "b").string()}}, temp / "b"},
             {{{"TMPDIR", (temp / "file").string()}}, std::nullopt},
             {{{"TMPDIR", ""}, {"TMP", (temp / "b").string()}}, std::nullopt},
         }) {
        Host host = Host::with(c.environment);
        if (c.folder) EXPECT_EQ(host.temporaryFolder(), *c.folder);
        else EXPECT_THROW(host.temporaryFolder(), fs::filesystem_error);
    }
}
