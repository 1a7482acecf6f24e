/*
 * Runs real shell scripts to check the output callback: it is called while the child still runs,
 * gets the whole output so far and not just the new part, and may request a stop from inside.
 */
#include "support/Process.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace quillbay;
using namespace std::chrono_literals;
using quillbay::testing::quoted;
using quillbay::testing::TempFolder;
using quillbay::testing::writeText;

namespace {

Process script(const TempFolder& temp, const std::string& body) {
    writeText(temp / "script.sh", body + "\n");
    Process process;
    process.program = "/bin/sh";
    process.arguments = {(temp / "script.sh").string()};
    process.environment = {{"PATH", "/usr/bin:/bin"}};
    // Bounds a run whose callback never does its part, so the test fails instead of waiting on the
    // child.
    process.timeLimit = 10s;
    return process;
}

} // namespace

TEST(ProcessOutputTest, TheCallerSeesOutputWhileTheChildStillRuns) {
    TempFolder temp;
    const std::string marker = (temp / "answered").string();
    // The child waits for the marker in up to 100 rounds of 0.05 s, about 5 s, and prints "second"
    // only if the file appears. The callback creates it, so "second" proves that "first" was seen
    // before the child ended.
    Process process = script(temp, "echo first\n"
                                   "i=0; while [ ! -e " + quoted(marker) + " ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i+1)); done\n"
                                   "[ -e " + quoted(marker) + " ] && echo second");
    std::vector<std::string> seen;
    process.onOutput = [&](std::string_view output) {
        seen.emplace_back(output);
        if (output == "first\n") writeText(marker, "");
    };
    ProcessResult result = process.run();
    EXPECT_EQ(result.output, "first\nsecond\n");
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "first\n");
    EXPECT_EQ(seen.back(), "first\nsecond\n");
    // Each call's text must extend that of the call before.
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_TRUE(seen[i].starts_with(seen[i - 1]));
}

TEST(ProcessOutputTest, TheCallbackCanStopTheRun) {
    TempFolder temp;
    Process process = script(temp, "echo ready; sleep 30");
    std::stop_source stopper;
    process.stop = stopper.get_token();
    process.grace = 100ms;
    process.onOutput = [&](std::string_view output) {
        if (output.find('\n') != std::string_view::npos) stopper.request_stop();
    };
    ProcessResult result = process.run();
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.output, "ready\n");
}
