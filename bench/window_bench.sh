#!/usr/bin/env bash
# The main window's start and search keystrokes over 10,000 memories, offscreen, Release build.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLBAY_BENCH=ON > /dev/null
cmake --build build-bench --target window_bench
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} build-bench/bench/window_bench "$@"
