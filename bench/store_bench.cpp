// Listing memories, reading a SKILL.md with a huge header and digesting a large skill tree, with sha256sum over the same files as the yardstick.
#include "core/library/Library.h"
#include "core/store/ContextIndex.h"
#include "core/store/ItemCache.h"
#include "core/store/SkillDocument.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

using namespace quillbay;

namespace {

fs::path scratch() {
    static fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "quillbay-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return fs::path(pattern);
    }();
    return folder;
}

std::string filler(std::size_t size, std::mt19937& random) {
    static const char words[] = "abcdefghijklmnopqrstuvwxyz      ";
    std::string text(size, ' ');
    for (char& c : text) c = words[random() % (sizeof words - 1)];
    return text;
}

Library& memoryLibrary() {
    static Library library = [] {
        Library lib(scratch() / "home", scratch());
        lib.initialize();
        std::mt19937 random(7);
        for (int i = 0; i < 10000; ++i) {
            std::ofstream out(lib.root() / "memories" / ("memory-" + std::to_string(i) + ".md"));
            out << "# Memory " << i << "\n\n" << filler(1000, random) << " [[memory-" << (i + 1) % 10000 << "]]\n";
        }
        return lib;
    }();
    return library;
}

const fs::path& skillTree() {
    static fs::path tree = [] {
        fs::path root = scratch() / "tree";
        std::mt19937 random(11);
        // 50 MB: a few large files and many small ones.
        for (int i = 0; i < 40; ++i) {
            fs::create_directories(root / ("dir" + std::to_string(i % 8)));
            std::ofstream(root / ("dir" + std::to_string(i % 8)) / ("big-" + std::to_string(i) + ".bin"))
                << filler(1200 * 1024, random);
        }
        for (int i = 0; i < 2000; ++i)
            std::ofstream(root / ("small-" + std::to_string(i) + ".txt")) << filler(1024, random);
        return root;
    }();
    return tree;
}

void ItemsOverTenThousandMemories(benchmark::State& state) {
    Library& library = memoryLibrary();
    const Kind kinds[] = {Kind::memories};
    for (auto _ : state) benchmark::DoNotOptimize(library.items(kinds));
}
BENCHMARK(ItemsOverTenThousandMemories)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void WarmSearchOverTenThousandMemories(benchmark::State& state) {
    Library& library = memoryLibrary();
    const Kind kinds[] = {Kind::memories};
    ContextIndex index;
    index.search(library.items(kinds), "warm up", 0);
    for (auto _ : state) benchmark::DoNotOptimize(index.search(library.items(kinds), "fhahiw ddoqzl", 0));
}
BENCHMARK(WarmSearchOverTenThousandMemories)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The library on a clock 10 s ahead: the freshly written files count as older than the cache's 2 s window, as a
// real library's are.
const Library& afterTheWindow() {
    static const Library library = [] {
        Host host;
        host.now = [] { return std::chrono::system_clock::now() + std::chrono::seconds(10); };
        return Library(memoryLibrary().home(), scratch(), host);
    }();
    return library;
}

// The same as the server runs it: shared snapshots from the item cache of a long-lived process.
void CachedWarmSearchOverTenThousandMemories(benchmark::State& state) {
    const Library& library = afterTheWindow();
    const Kind kinds[] = {Kind::memories};
    ItemCache cache;
    ContextIndex index;
    index.searchSnapshot(library.snapshot(kinds, cache), "warm up", 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(index.searchSnapshot(library.snapshot(kinds, cache), "fhahiw ddoqzl", 0));
}
BENCHMARK(CachedWarmSearchOverTenThousandMemories)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void CachedListingOverTenThousandMemories(benchmark::State& state) {
    const Library& library = afterTheWindow();
    const Kind kinds[] = {Kind::memories};
    ItemCache cache(state.range(0) ? ItemCache::Watch::kernel : ItemCache::Watch::none);
    library.snapshot(kinds, cache);
    for (auto _ : state) benchmark::DoNotOptimize(library.snapshot(kinds, cache));
    state.counters["reads"] = static_cast<double>(cache.reads());
}
// Without a watch every listing looks at each file (as a full look does); with one, only at what was reported.
BENCHMARK(CachedListingOverTenThousandMemories)
    ->ArgName("watch")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

void TreeDigestOverFiftyMegabytes(benchmark::State& state) {
    const fs::path& tree = skillTree();
    for (auto _ : state) benchmark::DoNotOptimize(treeDigest(tree));
}
BENCHMARK(TreeDigestOverFiftyMegabytes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A repository's SKILL.md may carry any number of header keys: reading it must stay linear.
void SkillHeaderWithManyKeys(benchmark::State& state) {
    std::string text = "---\nname: demo\ndescription: d\n";
    for (int64_t i = 0; i < state.range(0); ++i) text += "key-" + std::to_string(i) + ": value\n";
    text += "---\nbody\n";
    for (auto _ : state) benchmark::DoNotOptimize(SkillDocument(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(SkillHeaderWithManyKeys)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

double sha256sumMilliseconds(const fs::path& tree) {
    std::string command = "find '" + tree.string() + "' -type f -exec sha256sum {} + > /dev/null";
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) std::abort();
        best =
            std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("sha256sum over the same 50 MB tree (best of 5): %.1f ms\n", sha256sumMilliseconds(skillTree()));
    benchmark::Shutdown();
    fs::remove_all(scratch());
}
