// Start-up time of an MCP stdio server: from spawning it to reading its first reply line to "initialize".
// Native, so the harness's own spawn and pipe cost stays small next to the program's start-up.
// Usage: startup_bench <runs> <program> [args...]   (program: an absolute path; the environment is passed on)
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int warmUpRuns = 3;  // fill the page cache before measuring
constexpr auto patience = std::chrono::seconds(5);

// The request the node harness sends, byte for byte.
constexpr std::string_view initialize =
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18",)"
    R"("capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})"
    "\n";

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "startup_bench: %s\n", what.c_str());
    std::exit(1);
}

[[noreturn]] void failErrno(const std::string& what) { fail(what + ": " + std::strerror(errno)); }

int remainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for the child until the deadline; false when it is still alive.
bool reaped(pid_t pid, Clock::time_point deadline) {
    const timespec pause{0, 200'000};
    for (;;) {
        int status = 0;
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return true;
        if (done < 0 && errno != EINTR) failErrno("waitpid");
        if (Clock::now() >= deadline) return false;
        ::nanosleep(&pause, nullptr);
    }
}

void stop(pid_t pid) {
    if (reaped(pid, Clock::now() + patience)) return;
    ::kill(pid, SIGTERM);
    if (reaped(pid, Clock::now() + patience)) return;
    ::kill(pid, SIGKILL);  // it ignored SIGTERM: don't leave it behind
    reaped(pid, Clock::time_point::max());
}

void writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            failErrno("writing the request");
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Everything up to the first '\n', or nothing on end of output or time-out.
std::string firstLine(int fd, Clock::time_point deadline, std::string& why) {
    std::string line;
    char buffer[4096];
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        int polled = ::poll(&ready, 1, remainingMs(deadline));
        if (polled < 0) {
            if (errno == EINTR) continue;
            failErrno("poll");
        }
        if (polled == 0) {
            why = "no reply line within 5 s";
            return {};
        }
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            failErrno("reading the reply");
        }
        if (got == 0) {
            why = "the program closed its output before a whole reply line";
            return {};
        }
        line.append(buffer, static_cast<std::size_t>(got));
        if (auto end = line.find('\n'); end != std::string::npos) {
            line.resize(end);
            return line;
        }
    }
}

// An initialize result, or the request echoed back (the /bin/cat floor).
bool answered(std::string_view line) {
    std::string_view request = initialize.substr(0, initialize.size() - 1);
    return line == request || line.find("\"result\"") != std::string_view::npos;
}

double oneRun(const std::vector<char*>& argv) {
    int input[2], output[2];
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) failErrno("pipe2");

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    const Clock::time_point began = Clock::now();
    pid_t pid = 0;
    int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    if (spawned != 0) fail(std::string("cannot start ") + argv[0] + ": " + std::strerror(spawned));

    writeAll(input[1], initialize);
    std::string why;
    std::string line = firstLine(output[0], began + patience, why);
    const Clock::time_point replied = Clock::now();

    ::close(input[1]);
    ::close(output[0]);  // later output has nowhere to go, so a chatty child cannot block on a full pipe
    stop(pid);
    if (!why.empty()) fail(std::string(argv[0]) + ": " + why);
    if (!answered(line)) fail(std::string(argv[0]) + ": no initialize result: " + line);
    return std::chrono::duration<double, std::milli>(replied - began).count();
}

double median(std::vector<double> sorted) {
    std::sort(sorted.begin(), sorted.end());
    std::size_t mid = sorted.size() / 2;
    return sorted.size() % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) fail("usage: startup_bench <runs> <program> [args...]");
    char* end = nullptr;
    long runs = std::strtol(argv[1], &end, 10);
    if (*argv[1] == '\0' || *end != '\0' || runs < 1 || runs > 100000)
        fail("runs must be a whole number from 1 to 100000");
    if (argv[2][0] != '/') fail("the program must be given by its absolute path");
    ::signal(SIGPIPE, SIG_IGN);  // a child that exits early shows as a failed write, not a dead harness

    std::vector<char*> command(argv + 2, argv + argc);
    command.push_back(nullptr);
    for (int i = 0; i < warmUpRuns; ++i) oneRun(command);
    std::vector<double> times;
    for (long i = 0; i < runs; ++i) times.push_back(oneRun(command));

    std::printf("median %.2f ms  (min %.2f ms, max %.2f ms, %ld runs)\n", median(times),
                *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()), runs);
    return 0;
}
