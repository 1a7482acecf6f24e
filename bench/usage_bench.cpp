// The session scan over generated logs of both agents, beside cat over the same files and the usage
// reporter ccusage over the same Claude Code files, in one run. Warm cache: every file is read once
// before timing. Peak memory is each program's own maximum resident set, run alone in a fresh
// process. Usage: usage_bench <ccusage binary or -> [megabytes or "long"...]   (default long 100 500);
// "long" is 16 files of four 2,000,000-byte lines (128 MB).
#include "core/library/Library.h"
#include "core/support/Process.h"
#include "core/usage/UsageReport.h"

#include "bench/SessionLogs.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

// Walked by spawnedPeakMiB up to its null terminator, so that a measured program inherits this
// process's variables.
extern char** environ;

namespace fs = std::filesystem;
using namespace quillbay;
using Steady = std::chrono::steady_clock;
using session_logs::generate;

namespace {

// A run of `program` with these arguments and this environment, the rest as Process has it.
Process command(const fs::path& program, std::vector<std::string> arguments, Environment environment) {
    Process process;
    process.program = program;
    process.arguments = std::move(arguments);
    process.environment = std::move(environment);
    return process;
}

double seconds(Steady::duration d) { return std::chrono::duration<double>(d).count(); }

template <typename Body>
double best(int runs, Body body) {
    // Larger than any real timing, so the first run always replaces it. The minimum is kept
    // because other load on the machine can only add time to a run.
    double fastest = 1e300;
    for (int i = 0; i < runs; ++i) {
        auto begin = Steady::now();
        body();
        fastest = std::min(fastest, seconds(Steady::now() - begin));
    }
    return fastest;
}

std::uint64_t bytesOf(const std::vector<fs::path>& files) {
    std::uint64_t total = 0;
    for (const fs::path& f : files) total += fs::file_size(f);
    return total;
}

// The largest resident set of `program` run once with its output discarded, in MiB. Measured from a
// small process of its own: a child inherits the high-water mark of the process that starts it.
double spawnedPeakMiB(const std::string& program, const std::vector<std::string>& arguments,
                      std::vector<std::string> environment = {}) {
    // posix_spawn wants non-const pointers, hence the casts. The array only borrows the strings'
    // storage, so `program` and `arguments` must stay unchanged until the spawn returns.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    // `environment` is taken by value so that data() yields the mutable pointers envp needs,
    // without touching the caller's strings.
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only descriptor 1 is redirected, and only in the child; its error messages still reach this
    // process's stderr.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    // Returns the error number itself and doesn't search PATH, so `program` must be a usable path.
    int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return -1;
    int status = 0;
    struct rusage usage {};
    // wait4 reports the usage of this one child as it reaps it. An exit by signal or with a
    // non-zero status gives -1, so a failed program's memory is never taken for a result.
    if (::wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    // Linux gives ru_maxrss in KiB: 204800 becomes 200.0 MiB.
    return usage.ru_maxrss / 1024.0;
}

// The link names the running binary whatever argv[0] or the working directory is, so the benchmark
// can start itself again in its --peak and --once modes.
std::string self() { return fs::read_symlink("/proc/self/exe").string(); }

double peakMiB(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment = {}) {
    // The number of variables goes first so that main can tell them from the program that follows.
    // For ccusage the arguments become: --peak 1 CLAUDE_CONFIG_DIR=... <ccusage> claude daily
    // --offline --json.
    Process measure = command(self(), {"--peak", std::to_string(environment.size())}, currentEnvironment());
    for (const std::string& e : environment) measure.arguments.push_back(e);
    measure.arguments.push_back(program);
    for (const std::string& a : arguments) measure.arguments.push_back(a);
    ProcessResult result = measure.run();
    // stod stops at the newline after the number. A failed measurement arrives as "-1.0", so it
    // reads the same as no output at all.
    return result.output.empty() ? -1 : std::stod(result.output);
}

ProcessResult cat(const std::vector<fs::path>& files) {
    Process process = command("/bin/cat", {}, {});
    for (const fs::path& f : files) process.arguments.push_back(f.string());
    process.standardOutput = Sink::discard;
    return process.run();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--scan") {  // for a profiler: scans a kept home again and again
        Library library(fs::path(argv[2]) / ".quillbay", argv[2]);
        for (int i = 0; i < 20; ++i) library.usage(30, std::nullopt, std::chrono::system_clock::now(), {});
        return 0;
    }
    // With n = 1, argv[3] is the variable, argv[4] the program and its arguments start at argv[5];
    // with n = 0 the program is argv[3].
    if (argc > 3 && std::string(argv[1]) == "--peak") {  // --peak <n> <n variables> <program> <arguments>
        std::size_t n = std::stoul(argv[2]);
        std::vector<std::string> environment(argv + 3, argv + 3 + n);
        std::printf("%.1f\n",
                    spawnedPeakMiB(argv[3 + n], std::vector<std::string>(argv + 4 + n, argv + argc), environment));
        return 0;
    }
    // A fresh process keeps the log generation and the repeated timed scans of the main run out of
    // the peak.
    if (argc == 3 && std::string(argv[1]) == "--once") {  // one scan, for its peak memory
        Library library(fs::path(argv[2]) / ".quillbay", argv[2]);
        library.usage(30, std::nullopt, std::chrono::system_clock::now(), {});
        return 0;
    }
    std::string ccusage = argc > 1 ? argv[1] : "-";
    std::vector<std::string> sizes;
    for (int i = 2; i < argc; ++i) sizes.push_back(argv[i]);
    if (sizes.empty()) sizes = {"long", "100", "500"};

    for (const std::string& set : sizes) {
        std::string pattern = (fs::temp_directory_path() / "quillbay-usage-bench-XXXXXX").string();
        // mkdtemp writes the unique name over the X's in place, so `pattern` names the real folder
        // only after this call.
        if (!::mkdtemp(pattern.data())) return 1;
        fs::path home = pattern;
        std::vector<fs::path> claudeFiles;
        bool longLines = set == "long";
        std::vector<fs::path> files =
            longLines ? session_logs::generateLongLines(home) : generate(home, std::stoull(set), claudeFiles);
        // The long-line set comes back as one list, so the Claude Code timings cover the same
        // files as the full ones.
        if (longLines) claudeFiles = files;
        std::string megabytes = longLines ? "long-line set," : set + " MB:";
        double all = double(bytesOf(files));
        cat(files);  // warm the page cache

        Library library(home / ".quillbay", home);
        // One instant for all the timed scans, so the 30-day window can't shift between runs.
        auto now = std::chrono::system_clock::now();
        UsageReport report;
        double catTime = best(5, [&] { cat(files); });
        double scanTime = best(5, [&] { report = library.usage(30, std::nullopt, now, {}); });
        UsageReport claudeReport;
        double claudeCat = best(5, [&] { cat(claudeFiles); });
        double claudeScan = best(5, [&] { claudeReport = library.usage(30, Agent::claude, now, {}); });

        std::printf("%s %zu files (%.0f MB), %zu events, files %d, partial %s\n", megabytes.c_str(), files.size(),
                    all / 1e6, report.events.size(), report.files, report.partial ? "true" : "false");
        std::printf("  cat, both agents (best of 5)          %8.3f s  %6.2f GB/s\n", catTime, all / catTime / 1e9);
        // For 500 MB, a scan of 0.25 s is 2.00 GB/s; with cat at 0.05 s it shows 20% of cat.
        // Nearer 100% means nearer to plain reading.
        std::printf("  Library.usage(30, none) (best of 5)   %8.3f s  %6.2f GB/s  %.0f%% of cat\n", scanTime,
                    all / scanTime / 1e9, 100 * catTime / scanTime);
        std::printf("  cat, Claude Code files                %8.3f s\n", claudeCat);
        std::printf("  Library.usage(30, claude)             %8.3f s\n", claudeScan);
        std::vector<std::string> paths;
        for (const fs::path& f : files) paths.push_back(f.string());
        double scanPeak = 1e300;
        // A failed run returns -1, which wins the minimum, so a failure shows as -1.0 instead of
        // hiding behind the good runs.
        for (int i = 0; i < 3; ++i) scanPeak = std::min(scanPeak, peakMiB(self(), {"--once", home.string()}));
        std::printf("  peak memory: the scan (least of 3)    %8.1f MiB; cat %.1f MiB\n", scanPeak,
                    peakMiB("/bin/cat", paths));
        if (ccusage != "-") {
            std::printf("  peak memory: ccusage claude daily     %8.1f MiB\n",
                        peakMiB(ccusage, {"claude", "daily", "--offline", "--json"},
                                {"CLAUDE_CONFIG_DIR=" + (home / ".claude").string()}));
            Process process = command(ccusage, {"claude", "daily", "--offline", "--json"}, currentEnvironment());
            setVariable(process.environment, "CLAUDE_CONFIG_DIR", (home / ".claude").string());
            ProcessResult result;
            // `result` keeps the last of the three runs. The ratio below divides by claudeScan,
            // not scanTime, because ccusage is pointed at the Claude Code files only.
            double ccusageTime = best(3, [&] { result = process.run(); });
            std::printf(
                "  ccusage claude daily --offline --json %8.3f s  (%.1f times the scan; exit %d, %zu bytes out)\n",
                ccusageTime, ccusageTime / claudeScan, result.exitStatus.value_or(-1), result.output.size());
        }
        // Shows each set's figures before the next set is generated, even when stdout is a pipe or
        // a file.
        std::fflush(stdout);
        // A kept folder can be passed to --scan or --once as the home.
        if (std::getenv("USAGE_BENCH_KEEP")) std::printf("  kept in %s\n", home.c_str());
        else fs::remove_all(home);
    }
}
