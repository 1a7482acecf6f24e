// The session scan over generated logs of both agents, beside cat over the same files and the usage
// reporter ccusage over the same Claude Code files, in one run. Warm cache: every file is read once
// before timing. Usage: usage_bench <ccusage binary or -> [megabytes...]   (default 100 500)
#include "library/Library.h"
#include "support/Process.h"
#include "usage/UsageReport.h"

#include "SessionLogs.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace quillbay;
using Steady = std::chrono::steady_clock;
using session_logs::generate;

namespace {

// For each size, main generates logs in a temporary home, reads them once, then times cat and
// Library.usage over the same files, first for both agents and then for Claude's files alone. The
// cat times are the baseline, and the byte totals from bytesOf turn times into throughput. The
// external reporter joins in unless its argument is "-". With --scan the program only repeats the
// scan over an existing home and prints no figures.
double seconds(Steady::duration d) { return std::chrono::duration<double>(d).count(); }

// Keeps the minimum, since other load on the machine can only add time. The body runs every time,
// so a result it assigns to a captured variable is the last run's, not the fastest one's.
template <typename Body>
double best(int runs, Body body) {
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

// One process takes all the files, so the time holds a single spawn, and the discarded output
// leaves mainly the cost of reading.
ProcessResult cat(const std::vector<fs::path>& files) {
    Process process{"/bin/cat", {}, {}};
    for (const fs::path& f : files) process.arguments.push_back(f.string());
    process.standardOutput = Sink::discard;
    return process.run();
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--scan") {  // for a profiler: scans a kept home again and again
        Library library(fs::path(argv[2]) / ".quillbay", argv[2]);
        for (int i = 0; i < 20; ++i) library.usage(30, std::nullopt, std::chrono::system_clock::now(), {});
        return 0;
    }
    std::string ccusage = argc > 1 ? argv[1] : "-";
    std::vector<std::uint64_t> sizes;
    for (int i = 2; i < argc; ++i) sizes.push_back(std::stoull(argv[i]));
    if (sizes.empty()) sizes = {100, 500};

    for (std::uint64_t megabytes : sizes) {
        std::string pattern = (fs::temp_directory_path() / "quillbay-usage-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return 1;
        fs::path home = pattern;
        std::vector<fs::path> claudeFiles;
        std::vector<fs::path> files = generate(home, megabytes, claudeFiles);
        double all = double(bytesOf(files)), claude = double(bytesOf(claudeFiles));
        cat(files);  // warm the page cache

        Library library(home / ".quillbay", home);
        // Taken once, so that all the scans of this size get the same moment and do the same work.
        auto now = std::chrono::system_clock::now();
        UsageReport report;
        double catTime = best(5, [&] { cat(files); });
        double scanTime = best(5, [&] { report = library.usage(30, std::nullopt, now, {}); });
        UsageReport claudeReport;
        double claudeCat = best(5, [&] { cat(claudeFiles); });
        double claudeScan = best(5, [&] { claudeReport = library.usage(30, Agent::claude, now, {}); });

        std::printf("%llu MB: %zu files (%.0f MB), %zu events, files %d, partial %s\n", (unsigned long long)megabytes,
                    files.size(), all / 1e6, report.events.size(), report.files, report.partial ? "true" : "false");
        std::printf("  cat, both agents (best of 5)          %8.3f s  %6.2f GB/s\n", catTime, all / catTime / 1e9);
        // The percentage is scan speed relative to cat: 0.05 s for cat and 0.20 s for the scan
        // print 25%, and 500 MB in 0.20 s is 2.50 GB/s.
        std::printf("  Library.usage(30, none) (best of 5)   %8.3f s  %6.2f GB/s  %.0f%% of cat\n", scanTime,
                    all / scanTime / 1e9, 100 * catTime / scanTime);
        std::printf("  cat, Claude Code files                %8.3f s\n", claudeCat);
        std::printf("  Library.usage(30, claude)             %8.3f s\n", claudeScan);
        if (ccusage != "-") {
            Process process{ccusage, {"claude", "daily", "--offline", "--json"}, currentEnvironment()};
            // Points the reporter at the generated logs instead of the user's own.
            setVariable(process.environment, "CLAUDE_CONFIG_DIR", (home / ".claude").string());
            ProcessResult result;
            double ccusageTime = best(3, [&] { result = process.run(); });
            // The ratio uses claudeScan because the reporter reads only the Claude files: 1.2 s
            // against 0.1 s prints 12.0. An exit of -1 means there was no exit status.
            std::printf("  ccusage claude daily --offline --json %8.3f s  (%.1f times the scan; exit %d, %zu bytes out)\n",
                        ccusageTime, ccusageTime / claudeScan, result.exitStatus.value_or(-1), result.output.size());
        }
        // Shows this size's figures before the next, possibly long, round begins, even when stdout
        // is a pipe.
        std::fflush(stdout);
        if (std::getenv("USAGE_BENCH_KEEP")) std::printf("  kept in %s\n", home.c_str());
        else fs::remove_all(home);
    }
}
