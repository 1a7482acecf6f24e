#!/usr/bin/env bash
# The usage page analysing generated session logs (500 MB by default), offscreen, in a release build.
# Run by hand, not part of the test run. Usage: bench/usage_page_bench.sh [megabytes]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${QUILLBAY_BENCH_BUILD:-build-bench}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLBAY_BENCH=ON > /dev/null
cmake --build "$build" --target usage_page_bench > /dev/null
"$build/bench/usage_page_bench" "$@"
