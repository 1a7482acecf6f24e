#include "core/support/Process.h"

#include "core/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace quillbay;
using namespace std::chrono_literals;
using quillbay::testing::quoted;
using quillbay::testing::readText;
using quillbay::testing::TempFolder;
using quillbay::testing::writeText;

namespace {

class ProcessTest : public ::testing::Test {
protected:
    TempFolder temp;

    // /bin/sh running a script written into the private folder.
    Process shell(const std::string& body, std::vector<std::string> extra = {}) {
        // The counter gives each script a name of its own, so a test can hold several processes at
        // once without one script overwriting another.
        auto path = temp / ("script" + std::to_string(++scripts_) + ".sh");
        writeText(path, body + "\n");
        Process process;
        process.program = "/bin/sh";
        process.arguments = {path.string()};
        // These follow the script's path, so the script sees them as $1, $2 and so on.
        process.arguments.insert(process.arguments.end(), extra.begin(), extra.end());
        // PATH is the one variable passed on; the shell needs it to find tools such as sleep and
        // head.
        process.environment = {{"PATH", "/usr/bin:/bin"}};
        return process;
    }

    // The scripts write the pid with echo; std::stol stops at the line break and throws if there
    // is no number.
    pid_t pidIn(const std::string& name) { return static_cast<pid_t>(std::stol(readText(temp / name))); }

    // Signal 0 delivers nothing and only asks whether the pid exists. A child that has ended but
    // was not waited for still exists, so true also means that it has been reaped.
    static bool gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

    // The steady clock keeps the measured time right even if the system's time is changed during a
    // test.
    static double seconds(std::chrono::steady_clock::time_point since) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
    }

private:
    int scripts_ = 0;
};

}  // namespace

TEST_F(ProcessTest, ReportsExitStatusOrEndingSignal) {
    struct Case {
        std::string body;
        std::optional<int> status, signal;
    };
    for (const Case& c : std::vector<Case>{
             {"exit 0", 0, {}},
             {"exit 3", 3, {}},
             {"exit 255", 255, {}},
             {"kill -KILL $$", {}, SIGKILL},
             {"kill -TERM $$", {}, SIGTERM},
         }) {
        ProcessResult result = shell(c.body).run();
        EXPECT_EQ(result.exitStatus, c.status) << c.body;
        EXPECT_EQ(result.exitSignal, c.signal) << c.body;
        EXPECT_EQ(result.succeeded(), c.status == 0) << c.body;
        EXPECT_FALSE(result.timedOut) << c.body;
    }
}

TEST_F(ProcessTest, CapturesOutputApartMergedOrDiscarded) {
    struct Case {
        Sink out, err;
        std::string output, errorOutput;
    };
    for (const Case& c : std::vector<Case>{
             {Sink::capture, Sink::capture, "a\nc\n", "b\n"},
             {Sink::capture, Sink::output, "a\nb\nc\n", ""},
             {Sink::capture, Sink::discard, "a\nc\n", ""},
             {Sink::discard, Sink::capture, "", "b\n"},
             {Sink::discard, Sink::output, "", ""},
         }) {
        Process process = shell("echo a; echo b >&2; echo c");
        process.standardOutput = c.out;
        process.standardError = c.err;
        ProcessResult result = process.run();
        EXPECT_EQ(result.output, c.output);
        EXPECT_EQ(result.errorOutput, c.errorOutput);
        EXPECT_EQ(result.exitStatus, 0);
    }
    Process wrong = shell("true");
    wrong.standardOutput = Sink::output;
    EXPECT_THROW(wrong.run(), std::invalid_argument);
}

TEST_F(ProcessTest, PassesExactlyTheEnvironmentGiven) {
    Process env;
    env.program = "/usr/bin/env";
    env.environment = {{"B", "x y"}, {"A", "1"}, {"EMPTY", ""}};
    // The child gets the variables in name order, although they were given as B, A, EMPTY.
    EXPECT_EQ(env.run().output, "A=1\nB=x y\nEMPTY=\n");
    env.environment.clear();
    // An empty environment stays empty; the parent's does not take its place.
    EXPECT_EQ(env.run().output, "");

    quillbay::testing::ScopedEnv marker("QUILLBAY_PROCESS_TEST", "seen");
    Environment current = currentEnvironment();
    EXPECT_EQ(current.at("QUILLBAY_PROCESS_TEST"), "seen");
    setVariable(current, "PATH", "/opt/x:/usr/bin");
    env.environment = current;
    std::string expected;
    // env prints values as they are, so this text matches even when a value holds a line break.
    for (const auto& [name, value] : current) expected += name + "=" + value + "\n";
    EXPECT_EQ(env.run().output, expected);

    // A child receives each variable as NAME=value ended by a NUL, so a name with = would be split
    // in the wrong place and a NUL would cut the entry short.
    for (const std::string& name : {std::string(), std::string("A=B"), std::string("N\0L", 3)})
        EXPECT_THROW(setVariable(current, name, "v"), std::invalid_argument);
    EXPECT_THROW(setVariable(current, "V", std::string("a\0b", 3)), std::invalid_argument);
    // This goes into the map without setVariable, so run() has to check the names itself.
    env.environment = {{"A=B", "v"}};
    EXPECT_THROW(env.run(), std::invalid_argument);
}

TEST_F(ProcessTest, StandardInputIsTheNullDeviceUnlessInputIsGiven) {
    // read fails at end of file, hence "eof". $$ is the pid of the shell, so readlink reports the
    // shell's descriptor 0.
    Process reader = shell("if read line; then echo \"got $line\"; else echo eof; fi; readlink /proc/$$/fd/0");
    EXPECT_EQ(reader.run().output, "eof\n/dev/null\n");

    Process cat = shell("cat");
    cat.input = "one\ntwo";
    EXPECT_EQ(cat.run().output, "one\ntwo");
    // Empty input is valid too: cat meets end of file at once and prints nothing.
    cat.input = "";
    EXPECT_EQ(cat.run().output, "");

    // Input the child never reads: the broken pipe must not end this process.
    Process ignoring = shell("exit 4");
    // 4 << 20 is 4194304 bytes, far more than a pipe holds by default, so the input cannot all be
    // written before the child exits.
    ignoring.input = std::string(4 << 20, 'x');
    EXPECT_EQ(ignoring.run().exitStatus, 4);
}

// For tools that refuse to run unless their standard input is a terminal; their output still goes to the pipes.
TEST_F(ProcessTest, TerminalInputIsTheControllingTerminalOfTheChildsOwnSession) {
    auto openDescriptors = [] {
        std::size_t count = 0;
        for (auto it = std::filesystem::directory_iterator("/proc/self/fd");
             it != std::filesystem::directory_iterator(); ++it)
            ++count;
        return count;
    };
    const std::size_t before = openDescriptors();
    Process process = shell("[ -t 0 ] && echo terminal\n"
                            "[ -t 1 ] || echo output-pipe\n"
                            "[ -t 2 ] || echo error-pipe >&2\n"
                            // pid (comm) state ppid pgrp session tty_nr tpgid: leads its session and its terminal's
                            // foreground group
                            "set -- $(cat /proc/$$/stat)\n"
                            "[ \"$5\" = $$ ] && [ \"$6\" = $$ ] && [ \"$8\" = $$ ] && echo leader\n"
                            // more than the terminal buffers: written only because this process drains it
                            "head -c 1000000 /dev/zero > /dev/tty && echo wrote-to-terminal");
    process.terminalInput = true;
    process.timeLimit = 10s;
    ProcessResult result = process.run();
    EXPECT_EQ(result.output, "terminal\noutput-pipe\nleader\nwrote-to-terminal\n");
    EXPECT_EQ(result.errorOutput, "error-pipe\n");
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(openDescriptors(), before) << "the terminal is closed with the run";

    Process both = shell("cat");
    both.terminalInput = true;
    both.input = "x";
    EXPECT_THROW(both.run(), std::invalid_argument);
}

TEST_F(ProcessTest, NothingIsTypedIntoTheTerminalAndItsGroupEndsWithTheChild) {
    // Waiting for a line, or flooding the terminal, the child is stopped at the time limit.
    for (const char* body : {"read line; echo \"read $?\"", "exec yes > /dev/tty"}) {
        Process waiting = shell(body);
        waiting.terminalInput = true;
        waiting.timeLimit = 300ms;
        waiting.grace = 200ms;
        auto start = std::chrono::steady_clock::now();
        ProcessResult result = waiting.run();
        EXPECT_LT(seconds(start), 5.0) << body;
        EXPECT_TRUE(result.timedOut) << body;
        EXPECT_EQ(result.exitSignal, SIGTERM) << body;
        EXPECT_EQ(result.output, "") << body;
    }

    // A background job of the child is hung up once the child, its session's leader, has exited.
    Process leaving = shell("sleep 30 < /dev/tty & echo $! > grandchild; echo left");
    leaving.workingDirectory = temp.path();
    leaving.terminalInput = true;
    leaving.timeLimit = 10s;
    ProcessResult result = leaving.run();
    EXPECT_EQ(result.output, "left\n");
    EXPECT_TRUE(result.succeeded());
    pid_t grandchild = pidIn("grandchild");
    // An orphan is reaped by whatever the system runs as its first process, in its own time.
    auto ended = [&] {
        std::string stat = readText("/proc/" + std::to_string(grandchild) + "/stat");
        return stat.empty() || stat.substr(stat.rfind(')') + 2, 1) == "Z";
    };
    for (int i = 0; i < 500 && !ended(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(ended());
    ::kill(grandchild, SIGKILL);
}

TEST_F(ProcessTest, ClosesEveryOtherDescriptor) {
    int inherited = ::open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
    int pipeEnds[2];
    ASSERT_GE(inherited, 0);
    ASSERT_EQ(::pipe(pipeEnds), 0);

    Process process;
    process.program = "/bin/sh";
    process.arguments = {"-c", "ls /proc/$$/fd"};
    process.environment = {{"PATH", "/usr/bin:/bin"}};
    ProcessResult result = process.run();
    ::close(inherited);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    EXPECT_EQ(result.output, "0\n1\n2\n");
}

TEST_F(ProcessTest, RunsInTheWorkingDirectoryGiven) {
    Process process = shell("pwd");
    process.workingDirectory = temp.path();
    EXPECT_EQ(process.run().output, temp.path().string() + "\n");

    process.workingDirectory = temp / "missing";
    try {
        // A folder that cannot be entered is reported to the caller as an exception, not as an
        // exit status of the child.
        process.run();
        ADD_FAILURE() << "a missing working folder must fail";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
    }
}

TEST_F(ProcessTest, ProgramThatCannotStartFailsDistinctly) {
    writeText(temp / "plain", "#!/bin/sh\necho never\n");  // not executable
    struct Case {
        std::string program;
        std::errc error;
    };
    for (const Case& c : std::vector<Case>{
             {(temp / "missing").string(), std::errc::no_such_file_or_directory},
             {(temp / "plain").string(), std::errc::permission_denied},
             {temp.path().string(), std::errc::permission_denied},
         }) {
        Process process;
        process.program = c.program;
        try {
            process.run();
            ADD_FAILURE() << c.program << " must not start";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code(), c.error) << c.program;
            EXPECT_NE(std::string(e.what()).find(c.program), std::string::npos) << e.what();
        }
    }
    Process relative;
    relative.program = "sh";
    EXPECT_THROW(relative.run(), std::invalid_argument);
    Process nul = shell("true", {std::string("a\0b", 3)});
    EXPECT_THROW(nul.run(), std::invalid_argument);
}

TEST_F(ProcessTest, ReadsLargeOutputOnBothStreamsFully) {
    // Each stream carries more than a pipe holds, so draining one to its end before reading the
    // other would leave the child blocked. Standard error gets 3000000 + 5 bytes. The two together
    // exceed the default limit of 4 MiB, which shows that the limit counts per stream.
    Process both = shell("head -c 3000000 /dev/zero >&2; head -c 3000001 /dev/zero; head -c 5 /dev/zero >&2");
    ProcessResult result = both.run();
    EXPECT_EQ(result.errorOutput.size(), 3000005u);
    EXPECT_EQ(result.output.size(), 3000001u);

    std::string input;
    // cat writes while it is still being fed, so the run must write input and read output in turn;
    // otherwise both sides block on full pipes. The running numbers make lost or swapped pieces
    // show up.
    for (int i = 0; input.size() < (6u << 20); ++i) input += std::to_string(i) + "\n";
    Process cat = shell("cat");
    cat.input = input;
    // The input is a little over 6 MiB, more than the default limit, so the limit is raised to 8
    // MiB.
    cat.outputLimit = 8 << 20;
    EXPECT_EQ(cat.run().output, input);
}

TEST_F(ProcessTest, AFloodOfOutputIsCutAtTheLimitAndStopsTheChild) {
    // The default keeps a few MiB; a child that writes on forever is stopped, not collected until memory runs out.
    auto start = std::chrono::steady_clock::now();
    ProcessResult flood = shell("exec yes").run();
    EXPECT_LT(seconds(start), 10.0);
    EXPECT_TRUE(flood.overflowed);
    EXPECT_FALSE(flood.succeeded());
    EXPECT_EQ(flood.output.size(), std::size_t(4) << 20);
    EXPECT_EQ(flood.output.substr(0, 4), "y\ny\n");

    struct Case {
        std::string body;
        bool overflowed;
        std::size_t kept;
        std::size_t keptApart;
    };
    for (const Case& c : std::vector<Case>{
             {"head -c 1000 /dev/zero", false, 1000, 0},
             {"head -c 1001 /dev/zero", true, 1000, 0},
             {"head -c 1001 /dev/zero >&2; sleep 5; echo late", true, 0, 1000},
             // Deaf to SIGTERM and SIGPIPE, writing on into a closed pipe: SIGKILL after the grace.
             {"exec 2>/dev/null; trap '' TERM PIPE; while :; do echo xxxxxxxxxxxxxxxxxxxxxxx || sleep 0.01; done", true,
              1000, 0},
         }) {
        Process process = shell(c.body);
        process.outputLimit = 1000;
        process.grace = 200ms;
        start = std::chrono::steady_clock::now();
        ProcessResult result = process.run();
        EXPECT_LT(seconds(start), 5.0) << c.body;
        EXPECT_EQ(result.overflowed, c.overflowed) << c.body;
        EXPECT_EQ(result.succeeded(), !c.overflowed) << c.body;
        EXPECT_EQ(result.output.size(), c.kept) << c.body;
        EXPECT_EQ(result.errorOutput.size(), c.keptApart) << c.body;
    }
}

TEST_F(ProcessTest, TimeLimitStopsTheWholeRun) {
    struct Case {
        std::string body;
        int signal;
    };
    for (const Case& c : std::vector<Case>{
             {"echo $$ > pid; echo started; sleep 30", SIGTERM},
             {"echo $$ > pid; echo started; trap '' TERM; sleep 30", SIGKILL},
         }) {
        Process process = shell(c.body);
        process.workingDirectory = temp.path();
        process.timeLimit = 300ms;
        process.grace = 200ms;
        auto start = std::chrono::steady_clock::now();
        ProcessResult result = process.run();
        EXPECT_LT(seconds(start), 5.0) << c.body;
        EXPECT_TRUE(result.timedOut);
        EXPECT_FALSE(result.succeeded());
        EXPECT_EQ(result.exitSignal, c.signal) << c.body;
        EXPECT_EQ(result.output, "started\n");
        EXPECT_TRUE(gone(pidIn("pid"))) << "the child must be reaped";
    }

    Process quick = shell("echo hi");
    quick.timeLimit = 10s;
    ProcessResult result = quick.run();
    EXPECT_FALSE(result.timedOut);
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.output, "hi\n");
}

TEST_F(ProcessTest, DescendantHoldingThePipeDoesNotHoldTheCaller) {
    // The child exits at once; a background job keeps standard output open.
    Process background = shell("sleep 30 & echo $! > grandchild; echo started");
    background.workingDirectory = temp.path();
    auto start = std::chrono::steady_clock::now();
    ProcessResult result = background.run();
    EXPECT_LT(seconds(start), 5.0);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output, "started\n");
    pid_t grandchild = pidIn("grandchild");
    EXPECT_FALSE(gone(grandchild)) << "a finished run leaves its background jobs alone";
    ::kill(grandchild, SIGKILL);

    // A descendant outside the group, which no signal reaches, still cannot keep reading past the time limit.
    Process escaped = shell("setsid sleep 30 & echo $! > grandchild; trap '' TERM; sleep 30");
    escaped.workingDirectory = temp.path();
    escaped.timeLimit = 300ms;
    escaped.grace = 200ms;
    start = std::chrono::steady_clock::now();
    result = escaped.run();
    EXPECT_LT(seconds(start), 5.0);
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.exitSignal, SIGKILL);
    ::kill(pidIn("grandchild"), SIGKILL);
}

TEST_F(ProcessTest, StopRequestEndsTheRun) {
    std::stop_source source;
    Process process = shell("sleep 30");
    process.stop = source.get_token();
    // The thread is declared after the source, so on leaving the test it is joined before the
    // source it uses is destroyed.
    std::jthread stopper([&] {
        std::this_thread::sleep_for(100ms);
        source.request_stop();
    });
    auto start = std::chrono::steady_clock::now();
    ProcessResult result = process.run();
    EXPECT_LT(seconds(start), 5.0);
    EXPECT_TRUE(result.cancelled);
    // The flags tell the two causes apart: a requested stop sets cancelled and leaves timedOut
    // unset.
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitSignal, SIGTERM);
}

// A quick child could otherwise end before the stop is seen, and the run would pass for a success.
TEST_F(ProcessTest, StopRequestedBeforehandStartsNothing) {
    std::stop_source source;
    source.request_stop();
    // The file is the one trace the script leaves, so its absence shows that the script never ran.
    Process process = shell("touch \"$1\"", {(temp / "ran").string()});
    process.stop = source.get_token();
    ProcessResult result = process.run();
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.succeeded());
    EXPECT_FALSE(std::filesystem::exists(temp / "ran"));
}

TEST_F(ProcessTest, RunsFromSeveralThreadsAtOnce) {
    Process process = shell("printf %s \"$1\"; printf %s \"$1\" >&2", {});
    // Each thread writes to its own slot, so no lock is needed.
    std::vector<std::string> failures(8);
    {
        // Leaving the inner block joins the threads, so the messages are complete when they are
        // compared.
        std::vector<std::jthread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&, t] {
                for (int run = 0; run < 5; ++run) {
                    // The shared process is only read; each run works on a copy with its own word
                    // as $1. Output that strayed between runs would show up as a foreign or
                    // missing word.
                    Process mine = process;
                    std::string word = "thread" + std::to_string(t) + "run" + std::to_string(run);
                    mine.arguments.push_back(word);
                    ProcessResult result = mine.run();
                    if (result.output != word || result.errorOutput != word || result.exitStatus != 0)
                        failures[t] += word + " got " + result.output + "/" + result.errorOutput + "; ";
                }
            });
    }
    for (const std::string& failure : failures) EXPECT_EQ(failure, "");
}

TEST_F(ProcessTest, TheCallerSeesOutputWhileTheChildStillRuns) {
    const std::string marker = (temp / "answered").string();
    Process process = shell("echo first\n"
                            "i=0; while [ ! -e " +
                            quoted(marker) +
                            " ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i+1)); done\n"
                            "[ -e " +
                            quoted(marker) + " ] && echo second");
    process.timeLimit = 10s;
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
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_TRUE(seen[i].starts_with(seen[i - 1]));
}

TEST_F(ProcessTest, TheOutputCallbackCanStopTheRun) {
    Process process = shell("echo ready; sleep 30");
    process.timeLimit = 10s;
    std::stop_source stopper;
    process.stop = stopper.get_token();
    process.grace = 100ms;
    process.onOutput = [&](std::string_view output) {
        // Waiting for the line break makes sure that "ready" is complete before the stop; text
        // already seen by the callback stays in the result.
        if (output.find('\n') != std::string_view::npos) stopper.request_stop();
    };
    ProcessResult result = process.run();
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.output, "ready\n");
}
