// Time from starting the application to its window's first painted frame, on an empty library.
// Usage: first_frame_bench <runs> <probe program>
// The probe is the application with a first-paint report (first_frame_probe); each run gets a fresh
// library home and settings folder. QT_QPA_PLATFORM and DISPLAY pass through (offscreen when unset).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts the probe program repeatedly and prints the median, best and worst time to its first
// frame. runOnce() notes the clock, spawns the probe with its standard output on a pipe, and
// subtracts the noted time from the one the probe prints. main() makes one uncounted run, then the
// counted ones, and at the end removes the scratch folder they shared.
extern char** environ;

namespace {

// CLOCK_MONOTONIC is shared by all processes of the system, so a reading taken here can be
// compared with one printed by the probe.
long long nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

double runOnce(const char* probe, const std::string& scratch) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        // Inherited values are left out so that each name occurs once; with two entries the probe
        // could pick up the old one.
        if (entry.rfind("QUILLBAY_HOME=", 0) == 0 || entry.rfind("XDG_CONFIG_HOME=", 0) == 0) continue;
        env.push_back(entry);
    }
    env.push_back("QUILLBAY_HOME=" + scratch + "/home");
    env.push_back("XDG_CONFIG_HOME=" + scratch + "/config");
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY")) env.push_back("QT_QPA_PLATFORM=offscreen");
    // These pointers lead into the strings of env, so env must stay unchanged until the spawn.
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) std::exit(1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);  // O_WRONLY
    char* argv[] = {const_cast<char*>(probe), nullptr};
    // Read before the spawn, so creating the process and loading the program count too.
    long long start = nowNs();
    pid_t pid;
    if (posix_spawn(&pid, probe, &actions, nullptr, argv, envp.data()) != 0) {
        std::perror("posix_spawn");
        std::exit(1);
    }
    // read() reports the end only once no write end is open, so the parent's own copy has to be
    // closed first.
    close(out[1]);
    std::string text;
    char buffer[64];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    if (text.empty()) {
        std::fprintf(stderr, "the probe reported no frame (status %d)\n", status);
        std::exit(1);
    }
    // From nanoseconds to milliseconds: a start of 5,000,000,000 and a report of 5,182,000,000
    // give 182.0.
    return (std::stoll(text) - start) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <runs> <probe>\n", argv[0]);
        return 64;
    }
    // atoi() gives 0 for text that is no number; at least one run keeps the list of times from
    // being empty below.
    int runs = std::max(1, std::atoi(argv[1]));
    char pattern[] = "/tmp/quillbay-first-frame-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    std::string scratch = pattern;
    runOnce(argv[2], scratch + "/warm");  // fill the page cache
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) times.push_back(runOnce(argv[2], scratch + "/run" + std::to_string(i)));
    std::sort(times.begin(), times.end());
    // With an even number of runs the median is the upper middle one: index 2 of 4.
    std::printf("first frame after start, %d runs: median %.1f ms, best %.1f ms, worst %.1f ms\n", runs,
                times[times.size() / 2], times.front(), times.back());
    pid_t pid;
    char* rm[] = {const_cast<char*>("/bin/rm"), const_cast<char*>("-rf"), const_cast<char*>("--"), scratch.data(),
                  nullptr};
    if (posix_spawn(&pid, "/bin/rm", nullptr, nullptr, rm, environ) == 0) waitpid(pid, nullptr, 0);
    return 0;
}
