#!/usr/bin/env bash
# The longest main-thread stall while the window opens and deletes the largest items the store accepts,
# offscreen, Release build, in the reading form and then the raw file. Not part of the test run.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLBAY_BENCH=ON > /dev/null
cmake --build build-bench --target main_thread_bench
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
build-bench/bench/main_thread_bench
build-bench/bench/main_thread_bench --raw
